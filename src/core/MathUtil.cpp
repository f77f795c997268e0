/*
 * Turns plane vectors into angles, converts lengths to and from a fixed-point integer, and draws
 * random numbers. The angle functions settle NaN and the axes first, so the division that follows
 * has finite-sign, nonzero operands. Only the random source keeps state, its one-time seeding
 * flag.
 */
#include "core/MathUtil.h"
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace MathUtil
{
double AngleOf(double x, double y)
{
    // Tested first because a NaN y with negative x would otherwise come back as NaN.
    if (std::isnan(x) || std::isnan(y)) return 0.0;
    if (x == 0.0)
    {
        if (y > 0.0) return 1.5707963267948966;
        if (y < 0.0) return 4.71238898038469;
        return 0.0;
    }
    if (y == 0.0) return x > 0.0 ? 0.0 : Pi;
    // The arctangent covers only the right half-plane, so half a turn is added: (-1, 1) gives
    // -0.785 + 3.142 = 2.356.
    if (x < 0.0) return std::atan(y / x) + Pi;
    if (y > 0.0) return std::atan(y / x);
    // A direction a hair below the x axis rounds up to 2 pi: that is angle 0.
    const double a = std::atan(y / x) + TwoPi;
    return a < TwoPi ? a : 0.0;
}

double AngleOf(const double* xy)
{
    return AngleOf(xy[0], xy[1]);
}

float AngleOfF(float x, float y)
{
    if (std::isnan(x) || std::isnan(y)) return 0.0f;
    if (x == 0.0f)
    {
        if (y > 0.0f) return 1.5707964f;
        if (y < 0.0f) return 4.712389f;
        return 0.0f;
    }
    if (y == 0.0f) return x > 0.0f ? 0.0f : PiF;
    if (x < 0.0f) return std::atan(y / x) + PiF;
    if (y > 0.0f) return std::atan(y / x);
    const float a = std::atan(y / x) + TwoPiF;
    return a < TwoPiF ? a : 0.0f;
}

int64_t ToFixed6(double millimetres)
{
    // An overflow here becomes infinity, which the range checks below clamp.
    const double v = millimetres * 1000000.0;
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or beyond it has no int64 form.
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return (int64_t)v;   // conversion truncates toward zero
}

double FromFixed6(int64_t fixed)
{
    // Beyond 2^53 the cast rounds, so large values may not round-trip.
    return (double)fixed / 1000000.0;
}

int Random()
{
    static std::once_flag seeded;
    // Concurrent first callers wait here until seeding finishes.
    std::call_once(seeded, [] { std::srand((unsigned)std::time(nullptr)); });
    return std::rand();
}
}
