// G12 and G13: full circles about the current point, the radius vector I, J
// giving the size and the side where the cut begins. With P the circle grows
// ring by ring from the start radius Q by P until it reaches the full radius.
// Without the H lead-in each ring is reached by a straight line from the
// centre side; with it, the tool moves between rings on half circles so that
// it never stops its turn.
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/ErrorRecorder.h"
#include <cmath>

namespace Interpreter
{
namespace
{
// More rings than this are refused before the first move (a tiny P would
// flood the planner or never end).
constexpr double maxRings = 10000.0;

struct Vec2
{
    double x, y;
};
Vec2 operator+(Vec2 a, Vec2 b) { return { a.x + b.x, a.y + b.y }; }
Vec2 operator-(Vec2 a, Vec2 b) { return { a.x - b.x, a.y - b.y }; }
Vec2 operator*(double k, Vec2 a) { return { k * a.x, k * a.y }; }

int CheckCircleWords(const InterpState& state, ErrorRecorder& errors, bool clockwise, double I, double J, double P,
                     double Q)
{
    const ModalState& modal = state.modal;
    auto fail = [&errors](const char* format, const char* a, const char* b = "") {
        return errors.SetError(1, "Cmd_MoveCircle", true, format, a, b);
    };
    const char* zero = "Circle with zero value %s is invalid";
    const char* negative = "Spiral pocket with negative value %s is invalid";
    if (modal.feedMode != 0)
        return fail("Feed mode %s in not valid with %s", modal.feedMode == 1 ? "G93" : "G95", clockwise ? "G12" : "G13");
    if (modal.plane != 0) return fail("Circle is invalid in %s plane", modal.plane == 2 ? "ZX" : "YZ");
    if (modal.toolCompMode != 0) return fail("Circle is invalid with tool compensation", "");
    if (I == 0.0 && J == 0.0) return fail(zero, "I, J");
    const bool hasP = AxisVec::IsSetValue(P), hasQ = AxisVec::IsSetValue(Q);
    if (hasP)
    {
        if (P == 0.0) return fail(zero, "P");
        if (P < 0.0) return fail(negative, "P");
        if (!hasQ) return fail(zero, "Q");
        if (Q < 0.0) return fail(negative, "Q");
        if (std::hypot(I, J) / P > maxRings) return fail("Cycle value %s is out of range", "P");
    }
    else if (hasQ)
        return fail(zero, "P");
    return 0;
}
}

int CycleExec::Cmd_MoveCircle(int line, bool clockwise, double I, double J, double P, double Q, bool leadIn,
                                bool machine)
{
    state.modal.motionMode = clockwise ? 120 : 130;
    if (const int rc = CheckCircleWords(state, errors, clockwise, I, J, P, Q)) return rc;

    const AxisVec here = CurrentProgramPosition(machine);
    const Vec2 C{ here.X(), here.Y() };
    const Vec2 full{ I, J };
    const double Rf = std::hypot(I, J);
    if (Q == 0.0) Q = P;
    // fmin keeps k at 1 when there is no Q (one circle at the full radius).
    auto fraction = [&]() { return std::fmin(Q / Rf, 1.0); };
    double k = fraction();
    Vec2 v = k * full;
    Vec2 at = C;

    auto line_ = [&](Vec2 to) {
        at = to;
        return CycleMoveXY(line, false, to.x, to.y, AxisVec::Nan(), machine);
    };
    auto arc = [&](Vec2 to, Vec2 centre) {
        const double s[2] = { at.x, at.y }, e[2] = { to.x, to.y }, c[2] = { centre.x, centre.y };
        at = to;
        return CycleArcXY(line, clockwise, s, e, c, machine);
    };
    auto pass = [&](int rc) { return Pass("Cmd_MoveCircle", rc); };

    if (!leadIn)
    {
        for (;;)
        {
            if (const int rc = line_(C + v)) return pass(rc);
            if (const int rc = arc(C + v, C)) return pass(rc);
            if (k >= 1.0 || !AxisVec::IsSetValue(Q)) break;
            Q += P;
            k = fraction();
            v = k * full;
        }
        return pass(line_(C));
    }

    if (const int rc = arc(C + v, C + 0.5 * v)) return pass(rc);
    for (;;)
    {
        Q += P;
        k = fraction();
        const Vec2 d = k * full - v;
        v = v + d;
        if (const int rc = arc(C - v + 0.5 * d, C - 0.25 * d)) return pass(rc);
        if (const int rc = arc(C + v, C + 0.25 * d)) return pass(rc);
        if (!AxisVec::IsSetValue(Q)) break;
        if (k >= 1.0)
        {
            if (const int rc = arc(C + v, C)) return pass(rc);
            break;
        }
    }
    return pass(arc(C, C + 0.5 * v));
}
}
