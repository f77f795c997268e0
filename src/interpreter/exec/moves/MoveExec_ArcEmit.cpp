// An arc that the arc handler has worked out leaves as one MoveArc record, or
// as straight segments when the machine does not move it on a circle in an
// axis plane (program transformation, unequal scale, warp, the setting
// "arcInterpolation").
//
// The arc record's angles are measured in the machine's own plane axes, from
// the first towards the second, as the planner reads them: the centre plus
// the radius turned by an angle must be the point the machine passes, so an
// arc that a rotation (G68, a turned coordinate system) has turned carries
// its turned angles.
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/exec/moves/ArcPath.h"
#include "interpreter/exec/moves/ArcRequest.h"
#include "interpreter/geometry/ArcSegmenter.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Interpreter
{
namespace
{
/// The unit vector of plane axis k (0 first, 1 second, 2 normal) in X, Y, Z.
Point3 PlaneUnit(int plane, int k)
{
    Point3 p{ 0.0, 0.0, 0.0 };
    p.Ref(k) = 1.0;
    return p.PermuteXYZ(-plane);
}
}

int MoveExec::EmitArcRecord(const ArcRequest& arc, const ArcPath& path)
{
    InterpState& st = state;
    const ArcGeometry& g = path.geometry;
    AxisVec centre = path.FromPlane(g.centre);
    if (!arc.machine) lookup.WorkToMachine(centre, centre, false);
    const AxisVec& start = st.MachinePosition;
    const AxisVec& end = path.machineTarget;
    int u, v, w;
    ArcPath::Axes(path.plane, u, v, w);

    MotionCmd::Data record;
    record.type = MotionCmd::MoveArc;
    record.line = arc.line;
    MotionCmd::Data::MovePayload& m = record.move;
    std::memcpy(m.startPosition, start.axis, sizeof(m.startPosition));
    std::memcpy(m.position, end.axis, sizeof(m.position));
    m.plane = -path.plane;
    const double su = start.axis[u] - centre.axis[u], sv = start.axis[v] - centre.axis[v];
    m.radius = std::hypot(su, sv);
    m.angleStart = std::atan2(sv, su);
    m.angleEnd = m.angleStart + (g.endAngle - g.startAngle);
    m.angle = g.sweep;
    for (int k = 0; k < 3; ++k)
    {
        m.helixOffset[k] = 0.0;
        m.center[k] = centre.axis[k];
        m.planeNormal[k] = 0.0;
    }
    m.helixOffset[w] = end.axis[w] - start.axis[w];
    m.planeNormal[w] = 1.0;
    m.arcLength = std::hypot(m.angle * m.radius, m.helixOffset[w]);
    ComputeMoveGeometry(record);
    if (const int rc = emitter.MotionCmd_MoveLineSetSpeed(record, arc.F)) return Pass("Cmd_MoveArc", rc);
    if (const int rc = emitter.MotionCmd_Process(record)) return Pass("Cmd_MoveArc", rc);
    return Pass("Cmd_MoveArc", UpdatePositionsAfterMove(end, end, path.workTarget));
}

// How much the way from program to machine coordinates stretches the arc's
// plane: the chord tolerance holds in machine space.
double MoveExec::ArcStretch(const ArcPath& path, bool machine) const
{
    if (machine) return 1.0;
    const AxisVec o = path.FromPlane(path.geometry.centre);
    AxisVec mo;
    lookup.WorkToMachine(o, mo, true);
    double stretch = 0.0;
    for (int k = 0; k < 2; ++k)
    {
        AxisVec p = o, mp;
        p.AddPoint(PlaneUnit(path.plane, k));
        lookup.WorkToMachine(p, mp, true);
        const double d = std::sqrt((mp.X() - mo.X()) * (mp.X() - mo.X()) + (mp.Y() - mo.Y()) * (mp.Y() - mo.Y())
                                   + (mp.Z() - mo.Z()) * (mp.Z() - mo.Z()));
        stretch = std::max(stretch, d);
    }
    return std::isfinite(stretch) && stretch > 0.0 ? stretch : 1.0;
}

int MoveExec::EmitArcSegments(const ArcRequest& arc, const ArcPath& path)
{
    InterpState& st = state;
    const ArcGeometry& g = path.geometry;
    const InterpSettings& s = InterpSettings::Current();
    const double radius = g.startRadius * ArcStretch(path, arc.machine);
    const double asked = setup.machineMode ? s.curveTolerance : s.displayResolution;
    // A tolerance of 0 (the settings allow it) would ask for endless pieces.
    const double tolerance = ArcWalk::UsedTolerance(asked, ArcSegmenter::minTolerance);
    if (radius > tolerance
        && ArcWalk::WantedPieces(g.sweep, radius, tolerance) > static_cast<double>(ArcSegmenter::maxPieces))
        return ArcFail("Arc would be cut into more than %d segments", ArcSegmenter::maxPieces);

    Point3 helix{ 0.0, 0.0, g.end.z - g.start.z };
    helix.PermuteXYZ(-path.plane);
    ArcSegmenter segmenter;
    const int n = segmenter.Setup(path.start, path.end, Point3::FromDoubles(path.FromPlane(g.centre).axis), helix,
                                  PlaneUnit(path.plane, 2), g.sweep, radius, tolerance);
    if (n < 1)
        return Pass("Cmd_MoveArc", Cmd_MoveLine(arc.line, arc.code, arc.words, arc.machine, arc.polarAngle,
                                                 arc.polarDistance, AxisVec::Nan(), arc.F));
    AxisVec point, machine, work;
    for (int last = 0; last == 0;)
    {
        last = segmenter.Next(point);
        if (arc.machine)
        {
            machine = last ? path.machineTarget : point;
            if (last) work = path.workTarget;
            else lookup.MachineToWork(machine, work, true);
        }
        else
        {
            work = last ? path.workTarget : point;
            if (last) machine = path.transformedTarget;
            else lookup.WorkToMachine(work, machine, true);
        }
        const AxisVec end = WarpCorrected(machine);
        if (const int rc = emitter.MotionCmd_MoveLine(arc.line, st.PlannedPosition, end, AxisVec::Nan(), arc.F * n))
            return Pass("Cmd_MoveArc", rc);
        if (const int rc = UpdatePositionsAfterMove(end, machine, work)) return Pass("Cmd_MoveArc", rc);
    }
    return 0;
}
}
