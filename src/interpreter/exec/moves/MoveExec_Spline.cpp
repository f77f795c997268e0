// G5 (cubic), G5.1 (quadratic) and the NURBS block G5.2 .. G5.3. None of them
// reaches the planner as a curve: the control points are collected in the
// state's control list, in the active plane's two axes (millimetres, program
// coordinates; machine coordinates with G53), and the segmenter samples the
// curve in 4n equal parameter steps (n control points), joining each pair of
// samples by two tangent-continuous arcs that go out through the arc and
// line handlers.
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"
#include "interpreter/exec/moves/SplineBiarcEmitter.h"
#include <cmath>

namespace Interpreter
{
namespace
{
constexpr double minimumWeight = 0.1;

// The plane's word letters: its two axes, and the offset words of the first
// and second control offsets (as x, y of a Point3 read in that order).
struct PlaneWords
{
    int axisIndex;          // PermuteXYZ argument that brings the plane's axes first
    const char* axes[2];
    const char* both;       // the two axis letters, for a line without either
    int first[2];           // indexes into I J K
    int second[2];          // indexes into P Q R
    const char* firstLetters[2];
    const char* secondLetters[2];
};

const PlaneWords planeWords[3] = {
    { 0, { "X", "Y" }, "X, Y", { 0, 1 }, { 0, 1 }, { "I", "J" }, { "P", "Q" } },
    { 1, { "Y", "Z" }, "Y, Z", { 1, 2 }, { 1, 2 }, { "J", "K" }, { "Q", "R" } },
    { 2, { "Z", "X" }, "Z, X", { 2, 0 }, { 2, 0 }, { "K", "I" }, { "R", "P" } },
};

// The modal plane (0 XY, 2 ZX, any other YZ) as an index into planeWords.
const PlaneWords* PlaneOf(const ModalState& modal)
{
    switch (modal.plane)
    {
        case 0: return &planeWords[0];
        case 1: return &planeWords[1];
        case 2: return &planeWords[2];
        default: return nullptr;
    }
}

Point3 InPlane(const AxisVec& p, const PlaneWords& plane)
{
    AxisVec q = p;
    q.PermuteXYZ(plane.axisIndex);
    return Point3{ q.X(), q.Y(), 0.0 };
}

double Get(const Point3& p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

void Add(NurbsCurve& curve, double x, double y, double weight)
{
    Point3& p = curve.AddPoint();
    p = Point3{ x, y, weight };
}
}

int MoveExec::RunSplineSegmenter(int line, bool machine)
{
    NurbsCurve& curve = state.spline;
    if (curve.IsEmpty()) return 0;
    const std::vector<int> knots = curve.BuildKnots();
    const int n = curve.GetCount();
    const double range = n - curve.GetOrder() + 1;
    SplineBiarcEmitter biarcs(*this, handlers, state.modal, errors, line, machine);
    Point3 p0 = curve.Point(knots, 0.0), t0 = curve.Tangent(knots, 0.0);
    const int steps = 4 * n;
    for (int i = 1; i <= steps; ++i)
    {
        const double u = i * range / steps;
        const Point3 p1 = curve.Point(knots, u), t1 = curve.Tangent(knots, u);
        if (const int rc = biarcs.FitBiarc(p0, t0, p1, t1, 1.0)) return rc;
        p0 = p1;
        t0 = t1;
    }
    return 0;
}

// Start and target of a G5 or G5.1 in plane coordinates.
int MoveExec::SplineEnds(const AxisVec& words, bool machine, const char* name, Point3& start, Point3& target)
{
    InterpState& st = state;
    const PlaneWords& plane = *PlaneOf(st.modal);
    AxisVec machineTarget, workTarget;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, AxisVec::Nan(),
                                                       AxisVec::Nan(), machineTarget, workTarget, machine, true, -1,
                                                       -1))
        return Pass(name, rc);
    start = InPlane(machine ? st.MachinePosition : st.WorkPosition, plane);
    target = InPlane(machine ? machineTarget : workTarget, plane);
    return 0;
}

int MoveExec::Cmd_MoveCubicSpline(int line, const AxisVec& words, const Point3& ijk, const Point3& pqr,
                                     bool machine)
{
    InterpState& st = state;
    st.modal.motionMode = 50;
    const PlaneWords* plane = PlaneOf(st.modal);
    if (plane == nullptr) return errors.SetError(1, "Cmd_MoveCubicSpline", true, "Unexpected");
    auto missing = [this](const char* letter) {
        return errors.SetError(1, "Cmd_MoveCubicSpline", true, "Spline move without %s value is not valid", letter);
    };
    double second[2], first[2];
    for (int k = 0; k < 2; ++k)
    {
        second[k] = Get(pqr, plane->second[k]);
        if (!AxisVec::IsSetValue(second[k])) return missing(plane->secondLetters[k]);
        second[k] = lookup.FromProgramUnits(second[k]);
    }
    const bool has[2] = { AxisVec::IsSetValue(Get(ijk, plane->first[0])),
                          AxisVec::IsSetValue(Get(ijk, plane->first[1])) };
    if (has[0] != has[1]) return missing(plane->firstLetters[has[0] ? 1 : 0]);
    for (int k = 0; k < 2; ++k)
        first[k] = has[0] ? lookup.FromProgramUnits(Get(ijk, plane->first[k])) : Get(st.spline.cubicOffset, k);

    NurbsCurve& curve = st.spline;
    curve.Clear();
    Point3 start, target;
    if (const int rc = SplineEnds(words, machine, "Cmd_MoveCubicSpline", start, target)) return rc;
    Add(curve, start.x, start.y, 1.0);
    Add(curve, start.x + first[0], start.y + first[1], 1.0);
    Add(curve, target.x + second[0], target.y + second[1], 1.0);
    Add(curve, target.x, target.y, 1.0);
    // The next G5 without a first offset continues with the same tangent.
    curve.cubicOffset = Point3{ -second[0], -second[1], 0.0 };
    curve.SetOrder(4);
    return Pass("Cmd_MoveCubicSpline", RunSplineSegmenter(line, machine));
}

int MoveExec::Cmd_MoveQuadraticSpline(int line, const AxisVec& words, const Point3& ijk, bool machine)
{
    InterpState& st = state;
    st.modal.motionMode = 51;
    const PlaneWords* plane = PlaneOf(st.modal);
    if (plane == nullptr) return errors.SetError(1, "Cmd_MoveQuadraticSpline", true, "Unexpected");
    double offset[2];
    for (int k = 0; k < 2; ++k)
    {
        offset[k] = Get(ijk, plane->first[k]);
        if (!AxisVec::IsSetValue(offset[k]))
            return errors.SetError(1, "Cmd_MoveQuadraticSpline", true, "Spline move without %s value is not valid",
                                   plane->firstLetters[k]);
        offset[k] = lookup.FromProgramUnits(offset[k]);
    }
    NurbsCurve& curve = st.spline;
    curve.Clear();
    Point3 start, target;
    if (const int rc = SplineEnds(words, machine, "Cmd_MoveQuadraticSpline", start, target)) return rc;
    Add(curve, start.x, start.y, 1.0);
    Add(curve, start.x + offset[0], start.y + offset[1], 1.0);
    Add(curve, target.x, target.y, 1.0);
    curve.SetOrder(3);
    const int rc = RunSplineSegmenter(line, machine);
    if (rc == 0) curve.Clear();
    return Pass("Cmd_MoveQuadraticSpline", rc);
}

int MoveExec::Cmd_MoveNURBSSplineAdd(int line, const AxisVec& words, double P, double L, bool machine)
{
    (void)line;
    InterpState& st = state;
    NurbsCurve& curve = st.spline;
    if (st.modal.motionMode != 52)
    {
        curve.Clear();
        st.modal.motionMode = 52;
    }
    const PlaneWords* plane = PlaneOf(st.modal);
    if (plane == nullptr) return errors.SetError(1, "Cmd_MoveNURBSSplineAdd", true, "Unexpected");
    auto fail = [this](const char* format, const char* letters) {
        return errors.SetError(1, "Cmd_MoveNURBSSplineAdd", true, format, letters);
    };
    const char* missing = "Spline move without %s value is not valid";
    AxisVec planeWords = words;
    planeWords.PermuteXYZ(plane->axisIndex);
    const bool has[2] = { AxisVec::IsSetValue(planeWords.X()), AxisVec::IsSetValue(planeWords.Y()) };
    if (has[0] != has[1]) return fail(missing, plane->axes[has[0] ? 1 : 0]);
    const bool coordinates = has[0];
    const bool weightOk = AxisVec::IsSetValue(P) && P >= minimumWeight;
    if (!weightOk && (coordinates || !curve.IsEmpty()))
        return fail("Spline move with negative or zero weight is not valid", "");
    if (!coordinates && weightOk && !curve.IsEmpty()) return fail(missing, plane->both);

    if (curve.IsEmpty())
    {
        AxisVec here = st.MachinePosition;
        if (!machine) lookup.MachineToWork(st.MachinePosition, here, true);
        const Point3 start = InPlane(here, *plane);
        Add(curve, start.x, start.y, !coordinates && weightOk ? P : 1.0);
        curve.SetOrder(3);
    }
    if (AxisVec::IsSetValue(L) && L > 2.999999) curve.SetOrder(LineExecWords::RoundToInt(L));
    if (!coordinates) return 0;
    AxisVec machineTarget, workTarget;
    if (const int rc = lookup.ComputeMoveTarget(st.MachinePosition, st.WorkPosition, words, AxisVec::Nan(),
                                                       AxisVec::Nan(), machineTarget, workTarget, machine, true, -1,
                                                       -1))
        return Pass("Cmd_MoveNURBSSplineAdd", rc);
    const Point3 point = InPlane(machine ? machineTarget : workTarget, *plane);
    Add(curve, point.x, point.y, P);
    return 0;
}

int MoveExec::Cmd_MoveNURBSSpline(int line, bool machine)
{
    InterpState& st = state;
    NurbsCurve& curve = st.spline;
    if (st.modal.motionMode != 52)
        return errors.SetError(1, "Cmd_MoveNURBSSpline", true, "Cannot use G5.3 without G5.2 first");
    if (curve.GetCount() < curve.GetOrder())
        return errors.SetError(1, "Cmd_MoveNURBSSpline", true,
                               "Spline move number of control points must be at least equal to the order");
    const int rc = RunSplineSegmenter(line, machine);
    if (rc == 0) curve.Clear();
    return Pass("Cmd_MoveNURBSSpline", rc);
}
}
