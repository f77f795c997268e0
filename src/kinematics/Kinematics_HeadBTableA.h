#pragma once
// Rotary head B with rotary table A. Its transformations are not defined yet: both refuse every position,
// so a machine set up with it never moves on a made-up mapping.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsRefusing.h"

class Kinematics_HeadBTableA : public KinematicsRefusing<1210>
{
};
