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

    constexpr double DegToRad(double degrees) { return degrees * MathUtil::Pi / 180.0; }
    constexpr double RadToDeg(double radians) { return radians * 180.0 / MathUtil::Pi; }
}
