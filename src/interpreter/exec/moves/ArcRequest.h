#pragma once
// The arguments of one arc move (those of Cmd_MoveArc) as the arc handler
// passes them between its steps.

#include "core/AxisVec.h"
#include "core/Point3.h"

struct ArcRequest
{
    int line = -1;
    int code = -1;              // 20 or 30; -1 leaves the modal motion code
    bool clockwise = false;
    AxisVec words{};            // program units; unset where not given
    Point3 centre{};            // I, J, K in program units; unset where not given
    double polarAngle = AxisVec::Nan();
    double polarDistance = AxisVec::Nan();
    double R = AxisVec::Nan();  // program units
    int turns = 1;
    bool machine = false;       // G53: words and geometry in machine coordinates
    double F = AxisVec::Nan();
};
