// G2 and G3: the words of an arc checked, its target and centre computed, and
// the plane geometry worked out in program coordinates (machine coordinates
// for G53). MoveExec_ArcEmit.cpp then sends it as one arc record or as
// straight segments.
//
// A program whose first move is an arc starts it where the machine stands:
// no rapid is made to program zero of the arc's axes first, which would move
// the machine (Z included, for a helix) where the program never asked.
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "core/Axis.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/moves/ArcPath.h"
#include "interpreter/exec/moves/ArcRequest.h"
#include "interpreter/state/InterpSettings.h"
#include <cmath>
#include <cstdarg>

namespace Interpreter
{
namespace
{
bool Given(double v) { return AxisVec::IsSetValue(v); }

/// The modal plane as 0 XY, 1 YZ, 2 ZX (any other value is YZ).
int PlaneOf(const ModalState& m) { return m.plane == 0 ? 0 : (m.plane == 2 ? 2 : 1); }

const char* const planeNames[3] = { "XY", "YZ", "ZX" };
const char* const centreLetters[3] = { "I", "J", "K" };

Point3 ToPlane(const AxisVec& v, int plane)
{
    Point3 p{ v.X(), v.Y(), v.Z() };
    return p.PermuteXYZ(plane);
}
}

int MoveExec::Cmd_MoveArc(int line, int code, bool clockwise, const AxisVec& words, const Point3& centre,
                             double polarAngle, double polarDistance, double R, int turns, bool machine, double F)
{
    ArcRequest arc;
    arc.line = line;
    arc.code = code;
    arc.clockwise = clockwise;
    arc.words = words;
    arc.centre = centre;
    arc.polarAngle = polarAngle;
    arc.polarDistance = polarDistance;
    arc.R = R;
    arc.turns = turns;
    arc.machine = machine;
    arc.F = F;
    return MoveArc(arc);
}

int MoveExec::ArcFail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int rc = errors.SetErrorV(1, "Cmd_MoveArc", true, format, args);
    va_end(args);
    return rc;
}

int MoveExec::MoveArc(const ArcRequest& arc)
{
    InterpState& st = state;
    if (arc.code >= 0) st.modal.motionMode = arc.code;
    if (st.MoveCount == 0) st.firstMoveArc = true;
    if (!Given(arc.F) && st.modal.feedMode == 1) return ArcFail("Inverse time move without %s word is not valid", "F");
    if (const int rc = CheckArcWords(arc)) return rc;

    ArcPath path;
    path.plane = PlaneOf(st.modal);
    const bool segmented = SegmentsArc(arc.machine);
    // The arc is worked out before the program transformation, which may
    // bend it into a curve that is no arc; a transformed arc is segmented.
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, arc.words, arc.polarAngle,
                                                arc.polarDistance, path.machineTarget, path.workTarget, arc.machine,
                                                false, -1, -1))
        return Pass("Cmd_MoveArc", rc);
    path.transformedTarget = path.machineTarget;
    if (segmented && !arc.machine)
    {
        AxisVec work;
        if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, arc.words, arc.polarAngle,
                                                    arc.polarDistance, path.transformedTarget, work, false, true,
                                                    -1, -1))
            return Pass("Cmd_MoveArc", rc);
    }
    path.start = arc.machine ? st.MachinePosition : st.WorkPosition;
    path.end = arc.machine ? path.machineTarget : path.workTarget;

    ArcGeometry& g = path.geometry;
    g.start = ToPlane(path.start, path.plane);
    g.end = ToPlane(path.end, path.plane);
    g.clockwise = arc.clockwise;
    g.turns = arc.turns < 1 ? 1 : arc.turns;
    if (const int rc = ArcCentre(arc, path)) return rc;
    if (const char* message = g.Finish()) return ArcFail("%s", message);
    return segmented ? EmitArcSegments(arc, path) : EmitArcRecord(arc, path);
}

int MoveExec::CheckArcWords(const ArcRequest& arc)
{
    const int plane = PlaneOf(state.modal);
    int u, v, w;
    ArcPath::Axes(plane, u, v, w);
    const bool hasR = Given(arc.R);
    const bool hasCentre = arc.centre.AnyFinite();
    if (hasCentre && hasR) return ArcFail("Arc with IJK and R at same time is not valid");
    if (!hasCentre && !hasR) return ArcFail("Arc without IJK or R is not valid");
    if (hasR)
    {
        if (!Given(arc.words.axis[u]) && !Given(arc.words.axis[v]) && !Given(arc.polarAngle)
            && !Given(arc.polarDistance))
            return ArcFail("Arc with R and without words %s or %s is not valid in %s plane", Axis::LetterText(u),
                           Axis::LetterText(v), planeNames[plane]);
        return 0;
    }
    if (Given(arc.centre.Get(w)))
        return ArcFail("Arc with %s word is invalid in %s plane", centreLetters[w], planeNames[plane]);
    if (state.modal.distanceModeIJK == 0)
        for (int k : { u, v })
            if (!Given(arc.centre.Get(k))) return ArcFail("Arc without %s is not valid in absolute mode", centreLetters[k]);
    return 0;
}

// The centre from R, or from the I, J, K words: absolute, or relative to the
// start, by the arc-centre distance mode (a missing in-plane word of the
// relative form is 0). Its normal coordinate is the end's.
int MoveExec::ArcCentre(const ArcRequest& arc, ArcPath& path)
{
    ArcGeometry& g = path.geometry;
    if (Given(arc.R))
    {
        if (const char* message = g.CentreFromRadius(lookup.FromProgramUnits(arc.R)))
            return ArcFail("%s", message);
        return 0;
    }
    const InterpState& st = state;
    AxisVec words;
    words.SetAllNaN();
    for (int k = 0; k < 3; ++k) words.axis[k] = Given(arc.centre.Get(k)) ? arc.centre.Get(k) : 0.0;
    int u, v, w;
    ArcPath::Axes(path.plane, u, v, w);
    words.axis[w] = AxisVec::Nan();
    AxisVec machine, work;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, AxisVec::Nan(),
                                                       AxisVec::Nan(), machine, work, arc.machine, false,
                                                       st.modal.distanceModeIJK, st.modal.distanceModeABC))
        return Pass("Cmd_MoveArc", rc);
    g.centre = ToPlane(arc.machine ? machine : work, path.plane);
    g.centre.z = g.end.z;
    return 0;
}

// One arc record can carry the arc only when the machine moves it on a circle
// in one of its axis planes from where the previous record ended.
bool MoveExec::SegmentsArc(bool machine) const
{
    const InterpState& st = state;
    const ModalState& m = st.modal;
    if (InterpSettings::Current().arcInterpolation != 0) return true;
    if (m.warpEnabled == 1 && transform.IsWarpActive()) return true;
    if (!machine)
    {
        if (m.transformEnabled == 1 && transform.IsNonIdentity()) return true;
        int u, v, w;
        ArcPath::Axes(PlaneOf(m), u, v, w);
        if (std::fabs(m.scaleFactor.Get(u) - m.scaleFactor.Get(v)) >= 1e-13) return true;
        // The coordinate-system rotation turns X and Y: a YZ or ZX arc leaves
        // its axis plane.
        if (PlaneOf(m) != 0 && std::fabs(m.coordSystemRotation) >= 1e-13) return true;
    }
    // The last record ended at a warp-corrected point: an arc record starts
    // at the uncorrected position, so its pieces bridge the difference.
    for (int i = 0; i < 9; ++i)
        if (st.PlannedPosition.axis[i] != st.MachinePosition.axis[i]
            && (Given(st.PlannedPosition.axis[i]) || Given(st.MachinePosition.axis[i])))
            return true;
    return false;
}
}
