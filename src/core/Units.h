#pragma once
// The conversions every layer needs, written once: millimetres and inches,
// degrees and radians. The expressions are the ones the program has always
// evaluated (a length divided by 25.4 to show it in inches, an angle times pi
// over 180), so that every printed number stays what it was.

#include "core/MathUtil.h"

namespace Units
{
    /// Millimetres in an inch.
    constexpr double MmPerInch = 25.4;

    /// The values of the settings field `units` and of the modal G20/G21
    /// state: lengths shown and written in millimetres or in inches.
    constexpr int Millimetres = 0;
    constexpr int Inches = 1;
    constexpr bool IsInch(int units) { return units == Inches; }

    constexpr double MmToInch(double mm) { return mm / MmPerInch; }
    constexpr double InchToMm(double inch) { return inch * MmPerInch; }
    /// A length in millimetres as shown or written (inches when `inch`), and back.
    constexpr double ToShown(double mm, bool inch) { return inch ? mm / MmPerInch : mm; }
    constexpr double FromShown(double shown, bool inch) { return inch ? shown * MmPerInch : shown; }

    /// Millimetres in the length unit of a surface speed (feet per minute in
    /// inches, metres per minute in millimetres).
    constexpr double MmPerSurfaceUnit(bool inch) { return inch ? 304.8 : 1000.0; }

    constexpr double DegToRad(double degrees) { return degrees * MathUtil::Pi / 180.0; }
    constexpr double RadToDeg(double radians) { return radians * 180.0 / MathUtil::Pi; }
    /// The same in single precision, for the 3D view's rotations.
    constexpr float RadToDegF(float radians) { return radians * 180.0f / MathUtil::PiF; }
    /// Radians in a degree and degrees in a radian, as scales (shown value =
    /// stored value x scale). A value times one of them can differ in the last
    /// bit from DegToRad or RadToDeg of it: each place keeps the one it uses.
    constexpr double RadPerDeg = DegToRad(1.0);
    constexpr double DegPerRad = RadToDeg(1.0);
}
