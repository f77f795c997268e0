#include "interpreter/geometry/BiarcEmitter.h"

int BiarcEmitter::FitBiarc(const Point3& p0, const Point3& t0, const Point3& p1, const Point3& t1, double ratio)
{
    const BiarcFit fit = Biarc::Fit(p0, t0, p1, t1, ratio);
    if (fit.error != nullptr) return Fail(fit.error);
    for (int i = 0; i < fit.count; ++i)
    {
        const int rc = Emit(fit.arcs[i]);
        if (rc != 0) return rc;
    }
    return 0;
}

int BiarcEmitter::ArcFromTangent(const Point3& p0, const Point3& p1, const Point3& t)
{
    return Emit(Biarc::FromTangent(p0, p1, t));
}

int BiarcEmitter::Emit(const BiarcArc& arc)
{
    AxisVec target;
    target.SetAllNaN();
    target.axis[0] = ToProgramUnits(arc.end.x);
    target.axis[1] = ToProgramUnits(arc.end.y);
    target.PermuteXYZ(plane);
    if (arc.isLine) return MoveLine(target);

    // In the incremental mode the offset is converted like every other word:
    // the arc handler reads I, J, K in program units, so an offset left in
    // millimetres would be 25.4 times too large in inch mode.
    const Point3& c = incrementalCentre ? arc.centreOffset : arc.centre;
    Point3 centre{ ToProgramUnits(c.x), ToProgramUnits(c.y), Point3::Nan() };
    centre.PermuteXYZ(plane);
    return MoveArc(target, centre, arc.clockwise);
}
