#include "core/ArcStepper.h"
#include <cmath>

int ArcStepper::Begin(const AxisVec& s, const Point3& c, const Point3& a, double totalAngle, double radius,
                      double tolerance, const AxisVec& inc)
{
    start = s;
    increment = inc;
    centre = c;
    axis = a;
    angle = totalAngle;
    done = 0;
    steps = 1;
    if (radius > tolerance && totalAngle != 0.0)
    {
        const double stepAngle = std::acos(1.0 - tolerance / radius);
        const double count = std::ceil(std::fabs(totalAngle) / stepAngle);
        // A tolerance of 0 gives a step angle of 0; NaN and huge counts are capped too.
        if (!(count <= static_cast<double>(MaxSteps)))
            steps = MaxSteps;
        else if (count >= 1.0)
            steps = static_cast<int>(count);
    }
    return steps;
}

bool ArcStepper::Next(AxisVec& out)
{
    if (done >= steps) return false;
    ++done;
    const double share = done == steps ? 1.0 : static_cast<double>(done) / steps;
    const double reached = done == steps ? angle : angle * share;

    const Point3 offset{ start.axis[0] - centre.x + increment.axis[0] * share,
                         start.axis[1] - centre.y + increment.axis[1] * share,
                         start.axis[2] - centre.z + increment.axis[2] * share };
    Matrix4 rotation;
    axis.RotationMatrix(rotation, reached);
    Point3 turned;
    Point3::Transform(offset, rotation, turned);
    out.axis[0] = turned.x + centre.x;
    out.axis[1] = turned.y + centre.y;
    out.axis[2] = turned.z + centre.z;
    for (int i = 3; i < AxisVec::Count; ++i) out.axis[i] = start.axis[i] + increment.axis[i] * share;
    return true;
}
