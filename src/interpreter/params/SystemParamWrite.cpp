/*
 * Turns a parameter slot and a number into one interpreter command. Build asks Modal first and
 * goes on to Machine only for a slot Modal does not list. The helpers differ in how they match the
 * value: rounded against a list, close to a decimal code, on or off, or any whole number. Every
 * success ends in Set, the one place that returns Built, and no state is kept between calls.
 */
#include "interpreter/params/SystemParamWrite.h"
#include "core/Axis.h"
#include "core/Units.h"
#include <cmath>

namespace
{
// The whole number nearest to v, halves away from zero; false when v is not
// a number any int holds.
bool Rounded(double v, int& out)
{
    // The test is written as a negated "less than" so that NaN, for which every comparison is
    // false, is rejected together with infinities and values too large for the cast.
    if (!(std::fabs(v) < 2147483647.0)) return false;
    out = static_cast<int>(std::round(v));
    return true;
}

// NaN compares false and so counts as off, while -1 counts as on.
bool On(double v) { return std::fabs(v) >= 1e-13; }
bool Near(double v, double target) { return std::fabs(v - target) < 1e-13; }

using Result = SystemParamWrite::Result;

Result Set(InterpCommand& c, int code, int value)
{
    c.code = code;
    c.i[0] = value;
    return SystemParamWrite::Built;
}

// A modal code written as its number: the value of `choices` whose code
// matches, as the setter's argument.
struct Choice { int number; int argument; };

// Writing 20.4 to slot 38 rounds to 20, which matches the first choice, so the command gets
// argument 1; 22 matches none and is refused with code and i[0] untouched.
template <size_t N>
Result Pick(InterpCommand& c, int code, double value, const Choice (&choices)[N])
{
    int n = 0;
    if (!Rounded(value, n)) return SystemParamWrite::Refused;
    for (const Choice& choice : choices)
        if (choice.number == n) return Set(c, code, choice.argument);
    return SystemParamWrite::Refused;
}

// Rounding would turn both 90.1 and 90.2 into 90, so the decimal codes are compared unrounded.
Result NearPick(InterpCommand& c, int code, double value, double absolute, double incremental)
{
    if (Near(value, absolute)) return Set(c, code, 0);
    if (Near(value, incremental)) return Set(c, code, 1);
    return SystemParamWrite::Refused;
}

Result Tool(InterpCommand& c, int code, double value)
{
    int n = 0;
    if (!Rounded(value, n)) return SystemParamWrite::Refused;
    return Set(c, code, n);
}

// One axis of a stored home position; an unset value would make the handler
// take the whole machine position instead.
Result Home(InterpCommand& c, int which, int axis, double value, bool inchMode)
{
    // Checked before the axes are cleared, so a refused value leaves the command as it came in.
    if (!std::isfinite(value)) return SystemParamWrite::Refused;
    c.axes.SetAllNaN();
    // In inch mode 127 mm on a linear axis becomes 5; a rotary axis keeps its number, being no
    // length.
    c.axes.axis[axis] = Units::ToShown(value, inchMode && Axis::IsLinear(axis));
    return Set(c, CmdSetHome, which);
}

Result Modal(int slot, double value, InterpCommand& c)
{
    switch (slot)
    {
        case 38: return Pick(c, CmdSetUnits, value, { Choice{ 20, 1 }, { 70, 1 }, { 21, 0 }, { 71, 0 } });
        case 39: return Pick(c, CmdSetPlane, value, { Choice{ 17, 0 }, { 18, 2 }, { 19, 1 } });
        case 40: return Pick(c, CmdSetDistanceMode, value, { Choice{ 90, 0 }, { 91, 1 } });
        case 41: return NearPick(c, CmdSetDistanceModeIJK, value, 90.1, 91.1);
        case 42: return NearPick(c, CmdSetDistanceModeABC, value, 90.2, 91.2);
        case 43: return Pick(c, CmdSetPolarMode, value, { Choice{ 15, 0 }, { 16, 1 } });
        case 44: return Pick(c, CmdSetCycleReturnMode, value, { Choice{ 98, 1 }, { 99, 0 } });
        case 45: return Pick(c, CmdSetFeedMode, value, { Choice{ 93, 1 }, { 94, 0 }, { 95, 2 } });
        case 49:
            c.d[0] = AxisVec::Nan();        // no speed limit
            return Pick(c, CmdSetSpindleMode, value, { Choice{ 96, 1 }, { 97, 0 } });
        case 122: return Pick(c, CmdSetLatheMode, value, { Choice{ 7, 1 }, { 8, 0 } });
        case 147:
        {
            const Result r = Pick(c, CmdBlendMode, value, { Choice{ 61, 1 }, { 64, 0 } });
            // i[0] holds the chosen argument only after Built, hence the order of the two tests.
            if (r == SystemParamWrite::Built && c.i[0] == 1) c.d[0] = 0.0;   // exact stop: tolerance 0
            return r;
        }
        default: return SystemParamWrite::ReadOnly;
    }
}

Result Machine(int slot, double value, bool inchMode, InterpCommand& c)
{
    switch (slot)
    {
        case 53: return Tool(c, CmdToolSelect, value);
        // On gives 2, the argument slot 55 gives for 4; off gives 0, the same as writing 5 there.
        case 54: return Tool(c, CmdToolCurrent, value);
        case 55: return Pick(c, CmdSpindle, value, { Choice{ 3, 1 }, { 4, 2 }, { 5, 0 } });
        case 56: return Set(c, CmdSpindle, On(value) ? 1 : 0);
        case 57: return Set(c, CmdSpindle, On(value) ? 1 : 0);
        case 58: return Set(c, CmdSpindle, On(value) ? 2 : 0);
        case 59: return Set(c, CmdMist, On(value) ? 1 : 0);
        case 60: return Set(c, CmdFlood, On(value) ? 1 : 0);
        case 73: return Set(c, CmdSetTransform, On(value) ? 1 : 0);
        case 80: return Set(c, CmdSetWarp, On(value) ? 1 : 0);
        case 81: return Set(c, CmdSetCustomScripts, On(value) ? 1 : 0);
        default: break;
    }
    // The offset within the block is the axis index: slot 152 is axis 2 of home 1, slot 161 axis 2
    // of home 2.
    if (slot >= 150 && slot <= 158) return Home(c, 1, slot - 150, value, inchMode);
    if (slot >= 159 && slot <= 167) return Home(c, 2, slot - 159, value, inchMode);
    return SystemParamWrite::ReadOnly;
}
}

SystemParamWrite::Result SystemParamWrite::Build(int slot, double value, bool inchMode, InterpCommand& command)
{
    const Result r = Modal(slot, value, command);
    // Only ReadOnly falls through, since it also means "not a modal slot"; a Refused from Modal is
    // final.
    return r != ReadOnly ? r : Machine(slot, value, inchMode, command);
}
