// The Program group (the owner interpreter's numbered and named parameters),
// the GCode group (lines the interpreter runs after the script) and the Misc
// group.
#include "interpreter/script/ScriptApi.h"
#include "interpreter/script/ScriptOwner.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/script/ScriptContext.h"
#include "core/CodePage.h"
#include "core/Units.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Interpreter::ScriptOwner;

// Null for a context made without an interpreter, so each caller has to test it before touching
// the state.
ScriptOwner* Owner(duk_context* ctx)
{
    return ScriptApi::ContextOf(ctx).GetOwner();
}

// The numbered parameter an index names, or -1 outside #0..#5000.
int ParamIndex(duk_context* ctx, duk_idx_t at)
{
    const double index = duk_to_number(ctx, at);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The test comes before the cast: 5.9 names #5, but -0.5 gives -1 rather than #0.
    if (!(index >= 0.0 && index < InterpState::paramCount)) return -1;
    return static_cast<int>(index);
}

// A parameter name in the program's code page, as the tables hold names read
// from program text. False when it is empty or longer than a table keeps.
bool NameArg(duk_context* ctx, char (&name)[NamedParam::nameSize])
{
    duk_size_t length = 0;
    const char* text = ScriptApi::StringArg(ctx, 0, &length);
    // Counts UTF-8 bytes, before conversion: a name with many non-ASCII letters can be refused
    // even if its code page form would fit.
    if (length == 0 || length >= sizeof(name)) return false;
    const int n = CodePage::StringToBytesCP(juce::String::fromUTF8(text, static_cast<int>(length)), name,
                                            static_cast<int>(sizeof(name)), InterpText::programCodePage);
    return n > 0 && static_cast<size_t>(n) == std::strlen(name);
}

duk_ret_t GetParam(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    ScriptOwner* owner = Owner(ctx);
    const int index = ParamIndex(ctx, 0);
    // Without an owner, or with an index outside the range, the script reads 0 instead of getting
    // an error.
    duk_push_number(ctx, owner != nullptr && index >= 0 ? owner->GetState().params[index] : 0.0);
    return 1;
}

duk_ret_t SetParam(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    ScriptOwner* owner = Owner(ctx);
    const int index = ParamIndex(ctx, 0);
    const double value = duk_to_number(ctx, 1);
    // Writes go through the state's SetParam rather than into the array that GetParam reads
    // directly; a bad index is ignored silently.
    if (owner != nullptr && index >= 0) owner->GetState().SetParam(index, value);
    return 0;
}

double ReadNamed(ScriptOwner& owner, const char* name)
{
    // A leading underscore selects the global table; other names belong to the locals of the
    // current level, so the same name can read differently at another level.
    if (name[0] != '_') return owner.GetState().Level().locals.GetValue(name);
    const NamedParam* p = owner.GetState().globals.Get(name);
    if (p == nullptr) return 0.0;
    // In the program's units, as the line reader reads them.
    return p->InProgramUnits(Units::IsInch(owner.GetState().modal.units));
}

duk_ret_t GetNamedParam(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    ScriptOwner* owner = Owner(ctx);
    char name[NamedParam::nameSize];
    double value = 0.0;
    // An unusable name reads as NaN, which sets it apart from the 0 of a missing global or a
    // context without an owner.
    if (owner != nullptr)
        value = NameArg(ctx, name) ? ReadNamed(*owner, name) : std::numeric_limits<double>::quiet_NaN();
    duk_push_number(ctx, value);
    return 1;
}

// 0, or the code of a system-parameter write the interpreter refused, with
// its message copied into `why`.
int WriteNamed(ScriptOwner& owner, const char* name, double value, char* why, int whySize)
{
    // Stays 0 for a local name, since only the global table is given a place to report a refusal.
    int result = 0;
    if (name[0] == '_') owner.GetState().globals.Set(name, 0, 0, value, &result);
    else owner.GetState().Level().locals.Set(name, 0, 0, value);
    if (result != 0) owner.GetErrorMessage(why, whySize);
    return result;
}

duk_ret_t SetNamedParam(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    ScriptOwner* owner = Owner(ctx);
    char name[NamedParam::nameSize];
    // Both arguments are converted before the owner is tested, so a conversion that throws does so
    // in every context.
    const bool named = NameArg(ctx, name);
    const double value = duk_to_number(ctx, 1);
    // Comes before the name check: without an interpreter the call does nothing, even for an
    // invalid name.
    if (owner == nullptr) return 0;
    if (!named) return duk_error(ctx, DUK_ERR_TYPE_ERROR, "Invalid parameter name");
    char why[512];
    // The message is passed through "%s" so that a percent sign in it is not taken as a format. A
    // plain array holds it because duk_error does not return and would skip destructors.
    if (WriteNamed(*owner, name, value, why, sizeof(why)) != 0) return duk_error(ctx, DUK_ERR_ERROR, "%s", why);
    return 0;
}

duk_ret_t Add(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_size_t length = 0;
    const char* text = ScriptApi::StringArg(ctx, 0, &length);
    char why[256];
    // AddOutputText does the conversion and the limit checks, and its temporary buffers are gone
    // by the time it returns, so throwing here is allowed. A refused text adds no line.
    if (!ScriptApi::ContextOf(ctx).AddOutputText(text, length, why, sizeof(why)))
        return duk_error(ctx, DUK_ERR_RANGE_ERROR, "%s", why);
    return 0;
}

duk_ret_t Clear(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    // Also sets the output byte count back to 0, so lines added afterwards are measured against
    // the memory limit afresh.
    ScriptApi::ContextOf(ctx).ClearOutput();
    return 0;
}

duk_ret_t GetColor(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_push_int(ctx, 0);
    return 1;
}

const ScriptApi::Function programFunctions[] = {
    { "GetParam", &GetParam, 1 },
    { "SetParam", &SetParam, 2 },
    { "GetNamedParam", &GetNamedParam, 1 },
    { "SetNamedParam", &SetNamedParam, 2 },
};
const ScriptApi::Function gcodeFunctions[] = {
    { "Add", &Add, 1 },
    { "Clear", &Clear, 0 },
};
const ScriptApi::Function miscFunctions[] = {
    { "GetColor", &GetColor, 2 },
};

// Taking the table by reference lets the compiler deduce its length, so a new row needs no count
// changed. The group keeps only a pointer, so the table must outlive it, as the static ones above
// do.
template <size_t n>
ScriptApi::Group MakeGroup(const char* name, const ScriptApi::Function (&functions)[n])
{
    return { name, functions, static_cast<int>(n) };
}
}

namespace ScriptApi
{
Group ProgramGroup() { return MakeGroup("Program", programFunctions); }
Group GCodeGroup() { return MakeGroup("GCode", gcodeFunctions); }
Group MiscGroup() { return MakeGroup("Misc", miscFunctions); }
}
