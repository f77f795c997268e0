#pragma once
// Dual rotary head with rotation around axis B and A. Its transformations are not defined yet: both refuse every position,
// so a machine set up with it never moves on a made-up mapping.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsRefusing.h"

class Kinematics_HeadBA : public KinematicsRefusing<1120>
{
};
