// G12.1 and G13.1: a round pocket of radius R cut with a tool of diameter D,
// pass by pass down to the total depth P in steps of K. Each pass plunges at
// the centre with the plunge feed E, spirals out on half circles growing by
// the step-over I until the tool's edge reaches the wall, circles the wall
// (H times at the final depth) and returns to the centre on a half circle.
// The half circles alternate between a centre at C and one shifted by half
// the growth, so that every arc starts and ends at the same distance from
// its own centre.
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"
#include <algorithm>
#include <cmath>

namespace Interpreter
{
namespace
{
using V = CannedCycleState;

// More passes, spiral turns or both together than these are refused before
// the first move (tiny K or I would flood the planner or never end).
constexpr double maxPasses = 10000.0;
constexpr double maxArcs = 1000000.0;

struct PocketWords
{
    double R, D, P, I, K, E;
    int H;
    int passes;
};

int CheckPocketWords(const InterpState& state, ErrorRecorder& errors, bool clockwise, const double* values,
                     PocketWords& w)
{
    const ModalState& modal = state.modal;
    auto fail = [&errors](const char* format, const char* a, const char* b = "") {
        return errors.SetError(1, "Cmd_CycleSpiralPocket", true, format, a, b);
    };
    const char* zero = "Spiral pocket with zero value %s is invalid";
    const char* negative = "Spiral pocket with negative value %s is invalid";
    const char* invalid = "Spiral pocket value %s is invalid";
    auto value = [values](int k) { return AxisVec::IsSetValue(values[k]) ? values[k] : 0.0; };
    if (modal.feedMode != 0)
        return fail("Feed mode %s in not valid with %s", modal.feedMode == 1 ? "G93" : "G95",
                    clockwise ? "G12.1" : "G13.1");
    if (modal.plane != 0) return fail("Spiral pocket is invalid in %s plane", modal.plane == 2 ? "ZX" : "YZ");
    if (modal.toolCompMode != 0) return fail("Spiral pocket is invalid with tool compensation", "");
    w.R = value(V::R);
    if (w.R == 0.0) return fail(zero, "R");
    if (w.R < 0.0) return fail(negative, "R");
    w.D = value(V::D);
    if (w.D < 0.0) return fail(negative, "D");
    if (w.D > 1.5 * w.R) return fail(invalid, "D");
    w.P = value(V::P);
    if (w.P == 0.0) return fail(zero, "P");
    w.I = AxisVec::IsSetValue(values[V::I]) ? values[V::I] : (w.D > 0.0 ? 0.4 * w.D : 0.0);
    if (w.I == 0.0) return fail(zero, "I");
    w.K = value(V::K);
    if (w.K == 0.0) return fail(zero, "K");
    w.H = AxisVec::IsSetValue(values[V::H]) ? std::max(1, LineExecWords::RoundToInt(values[V::H])) : 1;
    w.E = value(V::E);
    if (w.E == 0.0) return fail(zero, "E");
    if (w.E < 0.0) return fail(negative, "E");
    // A step-over wider than the room between the centre and the wall would
    // put the first ring outside the pocket.
    const double wall = w.R - w.D / 2.0;
    if (std::fabs(w.I) > wall) return fail(invalid, "I");
    const double passes = std::fabs(w.P) / std::fabs(w.K), turns = wall / std::fabs(w.I);
    if (passes > maxPasses) return fail("Cycle value %s is out of range", "K");
    if (turns > maxPasses || passes * turns > maxArcs || w.H > maxPasses)
        return fail("Cycle value %s is out of range", w.H > maxPasses ? "H" : "I");
    // A depth that is a whole number of steps must not leave a last pass of
    // a rounding error's depth.
    w.passes = std::max(1, static_cast<int>(std::ceil(passes * (1.0 - 1e-12))));
    return 0;
}
}

int CycleExec::Cmd_CycleSpiralPocket(int line, const CannedCycleState& cycle, bool machine)
{
    InterpState& st = state;
    const int code = cycle.code;
    if (code != 121 && code != 131) return errors.SetError(1, "Cmd_CycleSpiralPocket", true, "Unexpected");
    st.modal.motionMode = code;
    const bool clockwise = code == 121;
    const double* values = cycle.values;
    PocketWords w{};
    if (const int rc = CheckPocketWords(state, errors, clockwise, values, w)) return rc;
    auto pass = [&](int rc) { return Pass("Cmd_CycleSpiralPocket", rc); };

    const double feed = lookup.ToProgramUnits(st.modal.feedPerMinute);
    AxisVec here = CurrentProgramPosition(machine);
    // In G91 the pocket's X, Y and Z are steps from where the tool stands.
    const bool relative = st.modal.distanceMode == 1;
    double x = values[V::X], y = values[V::Y], z = values[V::Z];
    if (AxisVec::IsSetValue(x) || AxisVec::IsSetValue(y))
    {
        if (relative)
        {
            x += here.X();
            y += here.Y();
        }
        if (const int rc = CycleMoveXY(line, true, x, y, AxisVec::Nan(), machine)) return pass(rc);
        here = CurrentProgramPosition(machine);
    }
    const double z0 = here.Z();
    double top = z0;
    if (AxisVec::IsSetValue(z))
    {
        top = relative ? z0 + z : z;
        if (const int rc = CycleMoveXY(line, true, AxisVec::Nan(), AxisVec::Nan(), top, machine)) return pass(rc);
    }

    const double cx = here.X(), cy = here.Y();
    const double total = std::fabs(w.P), step = std::fabs(w.K), s = std::fabs(w.I), rw = w.R - w.D / 2.0;
    double at = 0.0;    // the tool's X offset from the centre; every arc ends on the X axis through C
    auto arc = [&](double to, double centre) {
        const double start[2] = { cx + at, cy }, end[2] = { cx + to, cy }, c[2] = { cx + centre, cy };
        at = to;
        return CycleArcXY(line, clockwise, start, end, c, machine);
    };
    for (int n = 1; n <= w.passes; ++n)
    {
        const double depth = n == w.passes ? -total : -n * step;
        int rc = CycleFeedSpeed(line, w.E);
        if (rc == 0) rc = CycleMoveXY(line, false, AxisVec::Nan(), AxisVec::Nan(), top + depth, machine);
        if (rc == 0) rc = CycleFeedSpeed(line, feed);
        if (rc == 0) rc = arc(s, s / 2.0);
        double r = s, a = s;
        while (rc == 0 && r < rw)
        {
            rc = arc(-r, at - a);
            const double growth = std::fmin(s, rw - r);
            r += growth;
            const double b = a + growth / 2.0;
            if (rc == 0) rc = arc(r, at + b);
            a = s / 2.0 + b;
        }
        const int circles = n == w.passes ? w.H : 1;
        for (int n = 0; n < circles && rc == 0; ++n) rc = arc(at, at - rw);
        if (rc == 0) rc = arc(0.0, at - rw / 2.0);
        if (rc != 0) return pass(rc);
    }
    int rc = CycleMoveXY(line, true, AxisVec::Nan(), AxisVec::Nan(), z0, machine);
    if (rc == 0) rc = CycleFeedSpeed(line, feed);
    return pass(rc);
}
}
