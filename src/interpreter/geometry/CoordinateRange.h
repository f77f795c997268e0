#pragma once
// The largest magnitude a machine position, a move's end or centre, or an
// offset may have (millimetres, or degrees for A, B, C). It lies far beyond
// the travel of any machine and beyond what any controller counts in steps,
// and it keeps the planner's arithmetic on positions (squared lengths, cuts at
// the travel limits) finite and exact to well below a micrometre. A value
// past it comes from a mistake (an expression, an offset, a table entry), and
// is refused where it first appears rather than sent to a machine.
//
// Threads: pure; any thread.
#include <cmath>

namespace CoordinateRange
{
constexpr double Max = 1e9;

/// False for NaN and the infinities as well.
inline bool Within(double v) { return std::fabs(v) <= Max; }

/// The first of the `count` values of v (from axis 0) outside the range, or
/// -1 when all lie within. Axes whose bit in `mask` is clear are skipped.
inline int FirstOutside(const double* v, int count, unsigned mask = ~0u)
{
    for (int i = 0; i < count; ++i)
        if (((mask >> i) & 1u) != 0 && !Within(v[i])) return i;
    return -1;
}

/// As FirstOutside, but a NaN passes: a move's axis whose position is not
/// known yet (a check or preview without a machine position) is no value the
/// controller could be sent; the planner refuses to move without one.
inline int FirstOutsideKnown(const double* v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isnan(v[i]) && !Within(v[i])) return i;
    return -1;
}
}
