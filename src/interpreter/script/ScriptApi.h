#pragma once
// The native functions a script context offers, one file per group:
// ScriptApiGlobals.cpp (Include, Debug, Print), ScriptApiUtils.cpp,
// ScriptApiMath.cpp, ScriptApiProgram.cpp (Program, GCode and Misc).
//
// Rules every native function follows (ScriptHeap.h says why): it calls Begin
// first; it reads its arguments before doing its work; it keeps no object
// with a destructor and no lock alive across a call into the engine (work
// that needs them lives in a helper that returns before the next engine call).
//
// Natives find their context through the heap that runs them, not through
// `this`, so that a group function called alone (`SetParam(1, 2)`) reaches the
// interpreter just as `Program.SetParam(1, 2)` does.

#include <duktape.h>

class ScriptContext;

namespace ScriptApi
{
    struct Function
    {
        const char* name;
        duk_c_function native;
        duk_idx_t argumentCount;
    };

    /// The functions of one group, in definition order.
    struct Group
    {
        const char* name;
        const Function* functions;
        int count;
    };
    Group UtilsGroup();
    Group MathGroup();
    Group ProgramGroup();
    Group GCodeGroup();
    Group MiscGroup();

    /// Defines "parent", Include, Debug and Print, then the context's enabled
    /// groups on the global object. Runs inside a protected call.
    void DefineAll(duk_context* ctx, ScriptContext& context);
    void DefineGlobals(duk_context* ctx);
    /// Every function as a global property, leaving "id" and "name" at the
    /// last one defined; then the group's name bound to the global object.
    void DefineGroup(duk_context* ctx, const Group& group);

    /// The context whose heap runs `ctx`.
    ScriptContext& ContextOf(duk_context* ctx);
    /// First call of every native: leaves the script when a stop was requested.
    void Begin(duk_context* ctx);
    /// A string argument converted with the engine's rules; a missing
    /// (undefined) argument is the empty text.
    const char* StringArg(duk_context* ctx, duk_idx_t index, duk_size_t* length);
}
