/*
 * Puts the native functions on the global object of a script heap and gives the natives their
 * common helpers. DefineAll runs once for each new heap: globals first, then the enabled groups in
 * a fixed order. Afterwards a native called by a script goes through Begin, reads its arguments
 * and finds its context through the heap's owner pointer.
 */
#include "interpreter/script/ScriptApi.h"
#include "interpreter/script/ScriptContext.h"
#include "interpreter/script/ScriptHeap.h"

namespace ScriptApi
{
ScriptContext& ContextOf(duk_context* ctx)
{
    return *static_cast<ScriptContext*>(ScriptHeap::From(ctx)->Owner());
}

void Begin(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
}

const char* StringArg(duk_context* ctx, duk_idx_t index, duk_size_t* length)
{
    // Tested before converting, because the engine's own rules would turn undefined into the text
    // "undefined".
    if (duk_is_undefined(ctx, index))
    {
        if (length != nullptr) *length = 0;
        return "";
    }
    return duk_to_lstring(ctx, index, length);
}

void DefineGroup(duk_context* ctx, const Group& group)
{
    duk_push_global_object(ctx);
    for (int i = 0; i < group.count; ++i)
    {
        const Function& f = group.functions[i];
        duk_push_c_function(ctx, f.native, f.argumentCount);
        duk_put_prop_string(ctx, -2, f.name);
        duk_push_int(ctx, i);
        duk_put_prop_string(ctx, -2, "id");
        duk_push_string(ctx, f.name);
        duk_put_prop_string(ctx, -2, "name");
    }
    // The group's name is the global object itself: Math.Sin and Sin are one
    // function, and the engine's own Math object is no longer reachable.
    duk_push_global_object(ctx);
    duk_put_prop_string(ctx, -2, group.name);
    duk_pop(ctx);
}

void DefineAll(duk_context* ctx, ScriptContext& context)
{
    duk_push_global_object(ctx);
    duk_push_pointer(ctx, &context);
    duk_put_prop_string(ctx, -2, "parent");
    duk_pop(ctx);
    DefineGlobals(ctx);
    // The order must match the constructor's flags in ScriptContext (utils, math, program, gcode,
    // misc), since GroupEnabled is asked by position.
    const Group groups[] = { UtilsGroup(), MathGroup(), ProgramGroup(), GCodeGroup(), MiscGroup() };
    for (int g = 0; g < ScriptContext::groupCount; ++g)
        if (context.GroupEnabled(g)) DefineGroup(ctx, groups[g]);
}
}
