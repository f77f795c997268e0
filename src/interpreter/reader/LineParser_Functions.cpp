// The functions of bracket expressions: sin[30], pow[2, 3], hex[ff], exists[#1].
// Angles are degrees.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/reader/LineParserCodes.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include <cmath>
#include <ctime>
#include <limits>

namespace Interpreter
{
namespace
{
using namespace ExprCodes;
// Stands for "no value": an unset parameter, or a result that is not defined.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The low 32 bits of round(x), as the bitwise functions use them.
uint32_t LowBits(double x)
{
    // Converting NaN or infinity to an integer is undefined in C++, so they count as 0.
    if (!std::isfinite(x)) return 0;
    // Wraps into the unsigned range before the cast, as two's complement would: -1 becomes
    // 4294967295, all bits set.
    double r = std::fmod(std::round(x), 4294967296.0);
    if (r < 0) r += 4294967296.0;
    return static_cast<uint32_t>(r);
}

// x is in seconds as datetime[] returns them, split up in the machine's local time zone.
double TimeField(double x, int code)
{
    // The limit keeps the cast to time_t within range.
    if (!std::isfinite(x) || std::fabs(x) > 1e15) return nan;
    const time_t t = static_cast<time_t>(std::trunc(x));
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return nan;
    switch (code)
    {
        // The C library counts years from 1900 and months from 0.
        case FYear: return 1900 + local.tm_year;
        case FMonth: return local.tm_mon + 1;
        case FDay: return local.tm_mday;
        case FHour: return local.tm_hour;
        case FMinute: return local.tm_min;
        default: return local.tm_sec;
    }
}

}

// Starts at the "[" and leaves the "]" unread. Two arguments are single values, not open
// expressions, so a sum needs its own brackets: pow[[1 + 2], 3].
int LineParser::ReadFunctionArguments(int /*code*/, int argCount, double& a, double& b)
{
    LineBlock& block = ctx.block;
    if (argCount == 1)
    {
        // The argument is the bracket expression itself; its closing "]" is
        // left for ReadFunction.
        if (const int rc = ReadNumberValue(a)) return rc;
        // The expression reader consumed the "]" as its last byte, so one step back lands on it.
        --block.position;
        return 0;
    }
    ++block.position;
    if (argCount == 0) return 0;
    if (const int rc = ReadNumberValue(a)) return rc;
    SkipWhite();
    if (Byte() != ',')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ExecFunction", "Unexpected character '%s'", shown);
    }
    ++block.position;
    return ReadNumberValue(b);
}

// Evaluates the function from its "[" on. value is NaN until a result is known, so it holds no
// stale number after an error.
int LineParser::ExecFunction(int code, int argCount, double& value)
{
    LineBlock& block = ctx.block;
    value = nan;
    if (Byte() != '[')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ExecFunction", "Unexpected character '%s'", shown);
    }
    if (argCount > 2) return Fail("ExecFunction", "Unexpected");
    // These three take raw text: hex digits such as ff are no number to the value reader, and
    // exists must accept an unset parameter.
    if (code == FExists || code == FHex || code == FBin)
    {
        ++block.position;
        SkipWhite();
        if (code == FExists)
        {
            double p = nan;
            int precision = -1;
            if (const int rc = ReadParameter(p, precision, false)) return Pass("ExecFunction", rc);
            // An unset parameter reads as NaN and gives 0.
            value = std::isfinite(p) ? 1.0 : 0.0;
        }
        else
        {
            unsigned u = 0;
            if (const int rc = code == FHex ? ReadHex(u) : ReadBin(u)) return Pass("ExecFunction", rc);
            value = u;
        }
        SkipWhite();
        return 0;
    }
    double a = nan, b = nan;
    if (const int rc = ReadFunctionArguments(code, argCount, a, b)) return Pass("ExecFunction", rc);
    // Passed on as it is, since EvaluateFunction already reports its errors under the name
    // ExecFunction.
    if (const int rc = EvaluateFunction(code, a, b, value)) return rc;
    return 0;
}

int LineParser::EvaluateFunction(int code, double a, double b, double& value)
{
    const bool strict = ctx.setup.machineMode;
    // An argument outside a function's domain stops the line in machine mode and gives NaN
    // otherwise, so sqrt[-1] is an error or NaN. A NaN argument fails no "<" test and passes
    // through as NaN in both modes.
    auto domain = [&](const char* name) {
        if (strict) return Fail("ExecFunction", "Invalid argument for '%s'", name);
        value = nan;
        return 0;
    };
    switch (code)
    {
        case FAbs: value = std::fabs(a); break;
        case FSqrt: if (a < 0) return domain("SQRT"); value = std::sqrt(a); break;
        case FSqr: value = a * a; break;
        case FSin: value = std::sin(Units::DegToRad(a)); break;
        case FCos: value = std::cos(Units::DegToRad(a)); break;
        case FTan: value = std::tan(Units::DegToRad(a)); break;
        // Outside -1 to 1, asin and acos give NaN in both modes.
        case FAsin: value = (a < -1 || a > 1) ? nan : Units::RadToDeg(std::asin(a)); break;
        case FAcos: value = (a < -1 || a > 1) ? nan : Units::RadToDeg(std::acos(a)); break;
        case FAtan: value = Units::RadToDeg(std::atan(a)); break;
        // The first argument is y: atan2[1, 0] is 90. Both zero has no direction.
        case FAtan2: if (a == 0 && b == 0) return domain("ATAN2"); value = Units::RadToDeg(std::atan2(a, b)); break;
        case FPi: value = MathUtil::Pi; break;
        case FDeg: value = Units::RadToDeg(a); break;
        case FRad: value = Units::DegToRad(a); break;
        case FPow:
            // Same rule as the "**" operator, but that one is an error in either mode.
            if (a < 0 && !(std::isfinite(b) && b == std::floor(b))) return domain("POW");
            value = std::pow(a, b);
            break;
        case FExp: value = std::exp(a); break;
        case FExp10: value = std::pow(10.0, a); break;
        case FExp2: value = std::exp2(a); break;
        case FLog: if (a <= 0) return domain("LOG"); value = std::log(a); break;
        case FLog10: if (a <= 0) return domain("LOG10"); value = std::log10(a); break;
        case FLog2: if (a <= 0) return domain("LOG2"); value = std::log2(a); break;
        case FDatetime: value = static_cast<double>(std::time(nullptr)); break;
        case FYear: case FMonth: case FDay: case FHour: case FMinute: case FSecond: value = TimeField(a, code); break;
        // fmin and fmax ignore a single NaN, so an unset argument yields the other one.
        case FMin: value = std::fmin(a, b); break;
        case FMax: value = std::fmax(a, b); break;
        // Bitwise, unlike the operators of the same names: and[6, 3] is 2, while [6 and 3] is 1.
        case FAnd: value = LowBits(a) & LowBits(b); break;
        case FOr: value = LowBits(a) | LowBits(b); break;
        case FXor: value = LowBits(a) ^ LowBits(b); break;
        // Logical, not bitwise, and rounded first: not[0.4] is 1, not[0.5] is 0.
        case FNot: value = std::round(a) == 0 ? 1.0 : 0.0; break;
        // The count wraps at 32, as a longer shift is undefined in C++: shl[1, 33] is 2.
        case FShl: value = static_cast<uint32_t>(LowBits(a) << (LowBits(b) & 31u)); break;
        // Zeros come in from the left, even for a negative a: shr[-1, 28] is 15.
        case FShr: value = LowBits(a) >> (LowBits(b) & 31u); break;
        // Halves go away from zero: round[-2.5] is -3.
        case FRound: value = std::round(a); break;
        // Downwards, also below zero: floor[-1.5] is -2, where trunc gives -1.
        case FFloor: value = std::floor(a); break;
        case FCeil: value = std::ceil(a); break;
        case FTrunc: value = std::trunc(a); break;
        case FToMachine: case FToWork:
        {
            const double axis = std::round(b);
            // Written as a negation so that NaN is refused too, before the cast to an index.
            if (!(axis >= 0 && axis <= 8))
                return Fail("ExecFunction", "Invalid argument for '%s'", code == FToMachine ? "TOMACHINE" : "TOWORK");
            const int i = static_cast<int>(axis);
            const InterpState& st = ctx.state;
            // The conversion needs a whole point, so the axes not given keep their current
            // position, and the result depends on where the machine stands.
            AxisVec p = code == FToMachine ? st.WorkPosition : st.MachinePosition;
            p.axis[i] = a;
            value = (code == FToMachine ? ctx.lookup.WorkToMachine(p) : ctx.lookup.MachineToWork(p)).axis[i];
            break;
        }
        default: return Fail("ExecFunction", "Unexpected");
    }
    return 0;
}
}
