// The Utils group: conversions between numbers and texts. Number texts are
// read and written without regard to the process locale.
#include "interpreter/script/ScriptApi.h"
#include "core/TextUtil.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t numberTextLimit = 27;

duk_ret_t IntToStr(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(duk_to_int(ctx, 0)));
    duk_push_string(ctx, text);
    return 1;
}

// Six decimals as "%f" gives them. A value too large for that form within 27
// characters is written with an exponent instead: cutting its digits would
// give a different number.
duk_ret_t NumToStr(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    const double value = duk_to_number(ctx, 0);
    char text[400];
    int n = std::snprintf(text, sizeof(text), "%f", value);
    if (n < 0 || static_cast<size_t>(n) > numberTextLimit) n = std::snprintf(text, sizeof(text), "%e", value);
    for (char* c = text; *c != 0; ++c)
        if (*c == ',') *c = '.';
    duk_push_string(ctx, text);
    return 1;
}

double LeadingNumber(duk_context* ctx)
{
    const char* text = ScriptApi::StringArg(ctx, 0, nullptr);
    return TextUtil::StrToDouble(text, static_cast<char**>(nullptr));
}

duk_ret_t StrToInt(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_number(ctx, std::round(LeadingNumber(ctx)));
    return 1;
}

duk_ret_t StrToNum(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_number(ctx, LeadingNumber(ctx));
    return 1;
}

const ScriptApi::Function functions[] = {
    { "IntToStr", &IntToStr, 1 },
    { "NumToStr", &NumToStr, 1 },
    { "StrToInt", &StrToInt, 1 },
    { "StrToNum", &StrToNum, 1 },
};
}

namespace ScriptApi
{
Group UtilsGroup()
{
    return { "Utils", functions, static_cast<int>(sizeof(functions) / sizeof(functions[0])) };
}
}
