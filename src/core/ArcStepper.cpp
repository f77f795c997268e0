#include "core/ArcStepper.h"
#include "core/Matrix4.h"

int ArcStepper::Begin(const AxisVec& s, const Point3& c, const Point3& a, double totalAngle, double radius,
                      double tolerance, const AxisVec& inc)
{
    // The last step is the whole increment turned by the whole angle; the walk
    // hands it back exactly.
    const Point3 offset{ s.axis[0] - c.x + inc.axis[0], s.axis[1] - c.y + inc.axis[1],
                         s.axis[2] - c.z + inc.axis[2] };
    Matrix4 rotation;
    a.RotationMatrix(rotation, totalAngle);
    Point3 turned;
    Point3::Transform(offset, rotation, turned);
    AxisVec end;
    end.axis[0] = turned.x + c.x;
    end.axis[1] = turned.y + c.y;
    end.axis[2] = turned.z + c.z;
    for (int i = 3; i < AxisVec::Count; ++i) end.axis[i] = s.axis[i] + inc.axis[i];

    // A tolerance of 0 stays 0 here, so it asks for endless steps and the cap decides.
    const Point3 helix{ inc.axis[0], inc.axis[1], inc.axis[2] };
    const int pieces = walk.Setup(s, end, c, helix, a, totalAngle, radius, tolerance, { 0.0, MaxSteps });
    // An arc the walk does not cut is one step: straight to the end.
    steps = pieces > 0 ? pieces : 1;
    done = 0;
    return steps;
}

bool ArcStepper::Next(AxisVec& out)
{
    if (done >= steps) return false;
    ++done;
    walk.Next(out);
    return true;
}
