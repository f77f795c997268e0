// The global functions of every script context: Include, Debug and Print.
#include "interpreter/script/ScriptApi.h"
#include "interpreter/script/ScriptFile.h"
#include "interpreter/script/ScriptHeap.h"
#include "interpreter/script/ScriptContext.h"
#include "interpreter/script/ScriptOwner.h"
#include "interpreter/script/ScriptText.h"
#include "core/StdoutLine.h"
#include "core/AppServices.h"
#include <string>

namespace
{
// Error codes of Include, as scripts see them thrown.
constexpr int includeOpenError = 1000;
constexpr int includeEvalError = 1001;
constexpr size_t logLineLimit = 512;
constexpr int includePathSize = 4096;

void WriteLine(const char* text, size_t length)
{
    StdoutLine::Write(std::string_view(text, length));
}

// Apart from the native so that the string dies before the next engine call.
void PostLogLine(const char* text, size_t length)
{
    AppServices::LogAdd(std::string(text, ScriptText::CutUtf8(text, length, logLineLimit)));
}

// A program's script (its context has an interpreter as owner) evaluates only
// what the whitelist names; the kinematics script is the profile's own file.
duk_ret_t Include(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    const char* path = ScriptApi::StringArg(ctx, 0, nullptr);
    ScriptHeap& heap = *ScriptHeap::From(ctx);
    const Interpreter::ScriptOwner* owner = ScriptApi::ContextOf(ctx).GetOwner();
    char resolved[includePathSize];
    const char* file = path;
    if (owner != nullptr && path[0] != 0)
    {
        if (!owner->MayInclude(path, resolved, sizeof(resolved)))
        {
            duk_push_error_object(ctx, includeOpenError, "%s is not on whitelist!", path);
            return duk_throw(ctx);
        }
        file = resolved;
    }
    char* text = nullptr;
    size_t length = 0;
    const ScriptFile::Result read = ScriptFile::Read(heap, file, text, length);
    if (read != ScriptFile::Ok)
    {
        duk_push_error_object(ctx, includeOpenError, ScriptFile::Message(read), path);
        return duk_throw(ctx);
    }
    duk_push_lstring(ctx, text, length);
    heap.Release(text);
    duk_push_string(ctx, path);
    bool ok = duk_pcompile(ctx, DUK_COMPILE_EVAL) == DUK_EXEC_SUCCESS;
    if (ok)
    {
        // As the engine's own eval: the included code runs with the global `this`.
        duk_push_global_object(ctx);
        ok = duk_pcall_method(ctx, 0) == DUK_EXEC_SUCCESS;
    }
    if (!ok)
    {
        duk_push_error_object(ctx, includeEvalError, "Include '%s' failed: %s", path, duk_safe_to_string(ctx, -1));
        return duk_throw(ctx);
    }
    return 0;
}

duk_ret_t Debug(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_size_t length = 0;
    const char* text = ScriptApi::StringArg(ctx, 0, &length);
    WriteLine(text, length);
    return 0;
}

duk_ret_t Print(duk_context* ctx)
{
    ScriptApi::Begin(ctx);
    duk_size_t length = 0;
    const char* text = ScriptApi::StringArg(ctx, 0, &length);
    WriteLine(text, length);
    PostLogLine(text, length);
    return 0;
}
}

namespace ScriptApi
{
void DefineGlobals(duk_context* ctx)
{
    const Function globals[] = { { "Include", &Include, 1 }, { "Debug", &Debug, 1 }, { "Print", &Print, 1 } };
    duk_push_global_object(ctx);
    for (const Function& f : globals)
    {
        duk_push_c_function(ctx, f.native, f.argumentCount);
        duk_put_prop_string(ctx, -2, f.name);
    }
    duk_pop(ctx);
}
}
