#pragma once
// Dual rotary table with rotation around axis A and B. Its transformations are not defined yet: both refuse every position,
// so a machine set up with it never moves on a made-up mapping.
//
// Threads: stateless; any thread.
#include "kinematics/KinematicsRefusing.h"

class Kinematics_TableAB : public KinematicsRefusing<1020>
{
};
