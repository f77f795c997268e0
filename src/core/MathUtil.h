#pragma once
// Small numeric helpers that belong to no record: the direction angle of a
// plane vector with fixed quadrant rules, the conversion between millimetres
// and the polygon library's fixed-point unit, the exact powers of ten, and a
// clock-seeded random source.

#include <cstdint>

namespace MathUtil
{
    /// The program's pi, in double and single precision; every other angle
    /// constant is derived from these.
    constexpr double Pi = 3.141592653589793;
    constexpr double TwoPi = 2.0 * Pi;
    constexpr float PiF = 3.1415927f;
    constexpr float TwoPiF = 2.0f * PiF;

    /// 10^0 .. 10^15: every one exact in a double, so dividing an exact
    /// integer mantissa by one of them gives the correctly rounded decimal.
    inline constexpr double PowersOfTen[16] = { 1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };

    /// Direction of (x, y) in radians, in [0, 2 pi). The axis directions are
    /// exact constants; (0, 0) and any NaN give 0.
    double AngleOf(double x, double y);
    /// The same on a pointer to x, y.
    double AngleOf(const double* xy);
    /// The same in single precision.
    float AngleOfF(float x, float y);

    /// Millimetres to millionths of a millimetre, truncated toward zero. Values
    /// beyond the int64 range (and NaN) are clamped to it (NaN gives 0) rather
    /// than left undefined.
    int64_t ToFixed6(double millimetres);
    /// Millionths of a millimetre to millimetres.
    double FromFixed6(int64_t fixed);

    /// The C library's pseudo-random generator, seeded with the time in seconds
    /// on the first call; 0..RAND_MAX. Safe from any thread.
    int Random();
}
