// The Math group: the C library's functions, angles in radians. Rounding
// functions return whole numbers as numbers, so that values beyond the range
// of an int come back unchanged instead of wrapping.
#include "interpreter/script/ScriptApi.h"
#include "core/MathUtil.h"
#include "core/Units.h"
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace
{
constexpr double e = 2.718281828459045;

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// The C function is a template argument because the engine's native signature has no room for it;
// each instantiation is a separate native with its function built in.
template <Unary f>
duk_ret_t Apply1(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_number(ctx, f(duk_to_number(ctx, 0)));
    return 1;
}

template <Binary f>
duk_ret_t Apply2(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    // Converted in separate statements: a conversion can run script code such as valueOf, and C++
    // leaves the order of evaluation inside one argument list open.
    const double a = duk_to_number(ctx, 0);
    const double b = duk_to_number(ctx, 1);
    duk_push_number(ctx, f(a, b));
    return 1;
}

// The value comes in as a function, so scripts write Pi() and e() with parentheses.
template <double (*value)()>
duk_ret_t Constant(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_number(ctx, value());
    return 1;
}

template <bool (*test)(double)>
duk_ret_t Test(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_boolean(ctx, test(duk_to_number(ctx, 0)));
    return 1;
}

// Div and Rem work on the arguments as ints; the wide type keeps INT_MIN / -1
// defined, and a divisor of 0 is a script error rather than a crash.
template <bool remainder>
duk_ret_t IntegerDivide(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    // duk_to_int drops the fraction and limits the value to the int range, and NaN becomes 0.
    // Div(7.9, 2) is therefore 3, while a divisor of 0.5 becomes 0 and raises the error below.
    const int64_t a = duk_to_int(ctx, 0);
    const int64_t b = duk_to_int(ctx, 1);
    if (b == 0) return duk_error(ctx, DUK_ERR_RANGE_ERROR, "Division by zero");
    // Division truncates toward zero and the remainder takes the sign of the dividend: Div(-7, 2)
    // is -3 and Rem(-7, 2) is -1.
    duk_push_number(ctx, static_cast<double>(remainder ? a % b : a / b));
    return 1;
}

double Pi() { return MathUtil::Pi; }
double E() { return e; }
double Abs(double x) { return std::fabs(x); }
// Halves go away from zero: Round(-2.5) is -3, where JavaScript's own Math.round gives -2.
double Round(double x) { return std::round(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Trunc(double x) { return std::trunc(x); }
// Keeps fractions and the sign of the first argument: Mod(-7.5, 2) is -1.5. A divisor of 0 gives
// NaN here, whereas Rem throws.
double Mod(double a, double b) { return std::fmod(a, b); }
double Pow(double a, double b) { return std::pow(a, b); }
double Sqr(double x) { return x * x; }
double Sqrt(double x) { return std::sqrt(x); }
// Takes negative values: Cbrt(-8) is -2, while Pow(-8, 1/3) is NaN.
double Cbrt(double x) { return std::cbrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ASin(double x) { return std::asin(x); }
double ACos(double x) { return std::acos(x); }
double ATan(double x) { return std::atan(x); }
double ATan2(double y, double x) { return std::atan2(y, x); }
double Exp(double x) { return std::exp(x); }
double Exp2(double x) { return std::exp2(x); }
double Exp10(double x) { return std::pow(10.0, x); }
double Log(double x) { return std::log(x); }
double Log2(double x) { return std::log2(x); }
double Log10(double x) { return std::log10(x); }
// fmin and fmax pass over a single NaN: Min(NaN, 3) is 3, unlike JavaScript's Math.min.
double Min(double a, double b) { return std::fmin(a, b); }
double Max(double a, double b) { return std::fmax(a, b); }
bool IsNAN(double x) { return std::isnan(x); }
bool IsINF(double x) { return std::fabs(x) > DBL_MAX; }
// Comparisons with NaN are false, so NaN is neither IsINF nor IsFinite.
bool IsFinite(double x) { return std::fabs(x) <= DBL_MAX; }

// The last column fixes the size of the argument stack: the engine drops extra arguments and fills
// missing ones with undefined, so the natives can read their indexes without checking how many
// were passed.
const ScriptApi::Function functions[] = {
    { "Abs", &Apply1<Abs>, 1 },
    { "Round", &Apply1<Round>, 1 },
    { "Floor", &Apply1<Floor>, 1 },
    { "Ceil", &Apply1<Ceil>, 1 },
    { "Trunc", &Apply1<Trunc>, 1 },
    { "Div", &IntegerDivide<false>, 2 },
    { "Rem", &IntegerDivide<true>, 2 },
    { "Mod", &Apply2<Mod>, 2 },
    { "Pow", &Apply2<Pow>, 2 },
    { "Sqr", &Apply1<Sqr>, 1 },
    { "Sqrt", &Apply1<Sqrt>, 1 },
    { "Cbrt", &Apply1<Cbrt>, 1 },
    { "Sin", &Apply1<Sin>, 1 },
    { "Cos", &Apply1<Cos>, 1 },
    { "Tan", &Apply1<Tan>, 1 },
    { "ASin", &Apply1<ASin>, 1 },
    { "ACos", &Apply1<ACos>, 1 },
    { "ATan", &Apply1<ATan>, 1 },
    { "ATan2", &Apply2<ATan2>, 2 },
    { "R2D", &Apply1<Units::RadToDeg>, 1 },
    { "D2R", &Apply1<Units::DegToRad>, 1 },
    { "Pi", &Constant<Pi>, 0 },
    { "e", &Constant<E>, 0 },
    { "Exp", &Apply1<Exp>, 1 },
    { "Exp2", &Apply1<Exp2>, 1 },
    { "Exp10", &Apply1<Exp10>, 1 },
    { "Log", &Apply1<Log>, 1 },
    { "Log2", &Apply1<Log2>, 1 },
    { "Log10", &Apply1<Log10>, 1 },
    { "Min", &Apply2<Min>, 2 },
    { "Max", &Apply2<Max>, 2 },
    { "IsNAN", &Test<IsNAN>, 1 },
    { "IsINF", &Test<IsINF>, 1 },
    { "IsFinite", &Test<IsFinite>, 1 },
};
}

namespace ScriptApi
{
Group MathGroup()
{
    return { "Math", functions, static_cast<int>(sizeof(functions) / sizeof(functions[0])) };
}
}
