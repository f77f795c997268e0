/*
 * Runs a user's import script in a Duktape heap and lets it steer the G-code writer. Create builds
 * the heap, starts a watchdog thread, defines the global functions and objects, and then evaluates
 * the script file; Call later runs single hooks by name. Each of these runs goes through Enter,
 * which arms a deadline that the watchdog checks together with the writer's external stop flag.
 * The native functions find their writer through a thread-local pointer, so an engine must be used
 * on the thread that created it. The mutex guards the deadline and the flags shared with the
 * watchdog.
 */
#include "core/FileUtil.h"
#include "import/ImportScriptEngine.h"
#include "core/Axis.h"
#include "import/GCodeImportWriter.h"
#include "import/ImportInstances.h"
#include "interpreter/script/ScriptHeap.h"
#include "interpreter/script/ScriptInterrupter.h"
#include "core/CoreInstances.h"
#include <cmath>
#include <cstdio>

namespace
{
// The writer the natives act on, set by Create and cleared by the destructor. Being per thread, it
// is null for a script call on another thread, where the natives then change nothing.
thread_local GCodeImportWriter* currentWriter = nullptr;
// A key starting with the byte 0xFF is a hidden symbol in Duktape: script code can not name it as
// an ordinary property, so it can not replace the pointer stored under it.
const char* const hiddenRecord = "\xFF" "record";

// ---- natives (each leaves at once when a stop was requested)

duk_ret_t NativeMsg(duk_context* ctx)
{
    // Comes before the std::string is built, since a stop leaves without running destructors and
    // would leak the text.
    ScriptHeap::CheckStop(ctx);
    const std::string text = duk_safe_to_string(ctx, 0);
    auto* engine = static_cast<ImportScriptEngine*>(ScriptHeap::From(ctx)->Owner());
    // Time spent in the message receiver, which may wait for the user, does not count as script
    // time. When the clock is released the script gets a full time limit again, not the rest of
    // the old one.
    engine->HoldClock(true);
    if (ConverterMessagesInstance != nullptr) ConverterMessagesInstance->ScriptMessage(text);
    else if (LogSinkInstance != nullptr) LogSinkInstance->AddLogLine("Script: " + text, false);
    engine->HoldClock(false);
    return 0;
}

duk_ret_t NativeAddLine(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
    // The coercion happens in place on the value stack, which keeps the characters alive while the
    // writer reads them; no copy is needed that an early exit could leak.
    const char* text = duk_safe_to_string(ctx, 0);
    if (currentWriter != nullptr) currentWriter->AddLine(text);
    return 0;
}

duk_ret_t NativeMoveTraverse(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
    if (currentWriter != nullptr) currentWriter->ScriptMove(false, 0.0);
    return 0;
}

duk_ret_t NativeMoveFeed(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
    // Throws a script TypeError for anything but a number, so moveFeed("100") fails instead of
    // converting the text. The check runs even when there is no writer.
    const double speed = duk_require_number(ctx, 0);
    if (currentWriter != nullptr) currentWriter->ScriptMove(true, speed);
    return 0;
}

duk_ret_t NativeSpindleOn(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
    const double speed = duk_require_number(ctx, 0);
    if (currentWriter != nullptr) currentWriter->ScriptSpindleOn(speed);
    return 0;
}

duk_ret_t NativeSwitch(duk_context* ctx)
{
    ScriptHeap::CheckStop(ctx);
    if (currentWriter == nullptr) return 0;
    // The magic is the number given in the natives table of DefineApi: 0 to 2 pick a case here and
    // 3 falls to the default. Both places must change together.
    switch (duk_get_current_magic(ctx))
    {
        case 0: currentWriter->ScriptSpindleOff(); break;
        case 1: currentWriter->ScriptMistOn(); break;
        case 2: currentWriter->ScriptFloodOn(); break;
        default: currentWriter->ScriptMistFloodOff(); break;
    }
    return 0;
}

// ---- Position

AxisVec* PositionRecord(duk_context* ctx)
{
    // The record is looked up on `this`, so an accessor borrowed by another object finds no
    // pointer and yields null. The two pops remove `this` and the looked-up value and leave the
    // caller's stack as it was.
    duk_push_this(ctx);
    duk_get_prop_string(ctx, -1, hiddenRecord);
    auto* record = static_cast<AxisVec*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    return record;
}

duk_ret_t PositionGet(duk_context* ctx)
{
    AxisVec* r = currentWriter != nullptr ? PositionRecord(ctx) : nullptr;
    // The magic is the axis index that DefinePosition attached; it is used unchecked, so it must
    // stay below AxisVec::Count.
    duk_push_number(ctx, r != nullptr ? r->axis[duk_get_current_magic(ctx)] : 0.0);
    return 1;
}

duk_ret_t PositionSet(duk_context* ctx)
{
    const double v = duk_require_number(ctx, 0);
    if (currentWriter == nullptr) return 0;
    if (AxisVec* r = PositionRecord(ctx)) r->axis[duk_get_current_magic(ctx)] = v;
    return 0;
}

duk_ret_t PositionToString(duk_context* ctx)
{
    AxisVec* r = PositionRecord(ctx);
    char text[400];
    if (r == nullptr) std::snprintf(text, sizeof(text), "X0.000000 Y0.000000 Z0.000000");
    else std::snprintf(text, sizeof(text), "X%f Y%f Z%f", r->X(), r->Y(), r->Z());
    duk_push_string(ctx, text);
    return 1;
}

// ---- Settings and State: one getter, the property chosen by its magic

enum SettingsField
{
    // Settings and State share one numbering, because FieldGet receives nothing but this number:
    // the settings take 0 to 17 and the state goes on from stSpeed at 18. Equal numbers in the two
    // groups would read the wrong value.
    sMode, sPlane, sAxesXYZ, sAxesABC, sAxesUVW, sScale, sFeedSpeed, sPlungeSpeed, sSafeHeightEnabled,
    sSafeHeight, sStartHeight, sCutHeight, sUseToolChange, sUseToolChangePause, sUseSpindle, sSpindleSpeed,
    sUseFlood, sUseMist, stSpeed, stSpindle, stSpindleSpeed, stFlood, stMist
};

// One script-visible property: its name, the number FieldValue switches on, and whether the script
// sees a boolean instead of a number.
struct Property
{
    const char* name;
    int field;
    bool boolean;
};

const Property settingsProps[] = {
    { "Mode", sMode, false }, { "Plane", sPlane, false }, { "AxesXYZ", sAxesXYZ, true },
    { "AxesABC", sAxesABC, true }, { "AxesUVW", sAxesUVW, true }, { "Scale", sScale, false },
    { "FeedSpeed", sFeedSpeed, false }, { "PlungeSpeed", sPlungeSpeed, false },
    { "SafeHeightEnabled", sSafeHeightEnabled, true }, { "SafeHeight", sSafeHeight, false },
    { "StartHeight", sStartHeight, false }, { "CutHeight", sCutHeight, false },
    { "UseToolChange", sUseToolChange, true }, { "UseToolChangePause", sUseToolChangePause, true },
    { "UseSpindle", sUseSpindle, true }, { "SpindleSpeed", sSpindleSpeed, false },
    { "UseFlood", sUseFlood, true }, { "UseMist", sUseMist, true },
};
const Property stateProps[] = {
    { "Speed", stSpeed, false }, { "Spindle", stSpindle, true }, { "SpindleSpeed", stSpindleSpeed, false },
    { "Flood", stFlood, true }, { "Mist", stMist, true },
};

// Every value travels as a double, flags as 0 or 1; FieldGet turns the flags back into booleans.
// Speeds and heights of the settings pass through the writer's Out, while Scale and the spindle
// speed are handed over as stored.
double FieldValue(const GCodeImportWriter& w, int field)
{
    switch (field)
    {
        case sMode: return w.Mode;
        case sPlane: return w.Plane;
        case sAxesXYZ: return w.AxesXYZ;
        case sAxesABC: return w.AxesABC;
        case sAxesUVW: return w.AxesUVW;
        case sScale: return w.Scale;
        case sFeedSpeed: return w.Out(w.FeedSpeed);
        case sPlungeSpeed: return w.Out(w.PlungeSpeed);
        case sSafeHeightEnabled: return w.SafeHeightEnabled;
        case sSafeHeight: return w.Out(w.SafeHeight);
        case sStartHeight: return w.Out(w.StartHeight);
        case sCutHeight: return w.Out(w.CutHeight);
        case sUseToolChange: return w.UseToolChange;
        case sUseToolChangePause: return w.UseToolChangePause;
        case sUseSpindle: return w.UseSpindle;
        case sSpindleSpeed: return w.SpindleSpeed;
        case sUseFlood: return w.UseFlood;
        case sUseMist: return w.UseMist;
        // The script sees whole numbers only: a feed of 1234.7 reads as 1234.
        case stSpeed: return std::trunc(w.CurrentFeed());
        case stSpindle: return w.SpindleOn();
        case stSpindleSpeed: return w.CurrentSpindleSpeed();
        case stFlood: return w.FloodOn();
        case stMist: return w.MistOn();
        default: return 0.0;
    }
}

// Searches both tables, which works because no field number occurs in both. A field listed in
// neither is read as a number.
bool IsBoolean(int field)
{
    for (const Property& p : settingsProps) if (p.field == field) return p.boolean;
    for (const Property& p : stateProps) if (p.field == field) return p.boolean;
    return false;
}

duk_ret_t FieldGet(duk_context* ctx)
{
    const int field = duk_get_current_magic(ctx);
    const double v = currentWriter != nullptr ? FieldValue(*currentWriter, field) : 0.0;
    if (IsBoolean(field)) duk_push_boolean(ctx, v != 0.0);
    else duk_push_number(ctx, v);
    return 1;
}

duk_ret_t SettingsToString(duk_context* ctx)
{
    duk_push_string(ctx, "SETTINGS object");
    return 1;
}

// Leaves the new function on top of the stack, where the callers' relative indices expect it. The
// magic lets one C function serve many properties.
void PushFunction(duk_context* ctx, duk_c_function f, duk_idx_t nargs, int magic)
{
    duk_push_c_function(ctx, f, nargs);
    duk_set_magic(ctx, -1, magic);
}

// The names are built in plain buffers: every engine call here may leave the
// entry without unwinding (an allocation past the memory cap throws, a stop
// request or a time limit leaves through the allocator), which would skip the
// destructor of a std::string temporary and leak it.
const char* MethodName(char* out, size_t size, const char* verb, const char* name)
{
    std::snprintf(out, size, "%s%s", verb, name);
    return out;
}

/// An object with one accessor property and one "get"/"set" method per entry.
void DefineReadOnly(duk_context* ctx, const char* global, const Property* props, size_t count)
{
    char method[64];
    duk_push_object(ctx);
    for (size_t i = 0; i < count; ++i)
    {
        duk_push_string(ctx, props[i].name);
        PushFunction(ctx, FieldGet, 0, props[i].field);
        // With the key and the getter pushed, the object lies at -3. No setter is defined, which
        // makes the property read-only, and it can not be redefined because it is not
        // configurable.
        duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE | DUK_DEFPROP_SET_ENUMERABLE);
        PushFunction(ctx, FieldGet, 0, props[i].field);
        duk_put_prop_string(ctx, -2, MethodName(method, sizeof(method), "get", props[i].name));
    }
    duk_push_c_function(ctx, SettingsToString, 0);
    duk_put_prop_string(ctx, -2, "toString");
    duk_put_global_string(ctx, global);
}

void DefinePosition(duk_context* ctx, AxisVec* record)
{
    char method[16];
    duk_push_object(ctx);
    for (int a = 0; a < AxisVec::Count; ++a)
    {
        const char* const letter = Axis::LetterText(a);
        duk_push_string(ctx, letter);
        PushFunction(ctx, PositionGet, 0, a);
        PushFunction(ctx, PositionSet, 1, a);
        // Key, getter and setter lie above the object here, hence -4 where DefineReadOnly has -3.
        duk_def_prop(ctx, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_CLEAR_CONFIGURABLE
                                  | DUK_DEFPROP_SET_ENUMERABLE);
        PushFunction(ctx, PositionGet, 0, a);
        duk_put_prop_string(ctx, -2, MethodName(method, sizeof(method), "get", letter));
        PushFunction(ctx, PositionSet, 1, a);
        duk_put_prop_string(ctx, -2, MethodName(method, sizeof(method), "set", letter));
    }
    duk_push_c_function(ctx, PositionToString, 0);
    duk_put_prop_string(ctx, -2, "toString");
    // The script object holds a bare pointer into the writer, so the writer must outlive the heap.
    duk_push_pointer(ctx, record);
    duk_put_prop_string(ctx, -2, hiddenRecord);
    duk_put_global_string(ctx, "Position");
}

struct Setup
{
    GCodeImportWriter* writer;
};

// Runs inside the protected call of Enter, so running out of memory while defining the globals
// comes back as a failed start. The stack is not tidied at the end because the globals already
// hold what is needed.
duk_ret_t DefineApi(duk_context* ctx, void* udata)
{
    auto* setup = static_cast<Setup*>(udata);
    struct { const char* name; duk_c_function f; duk_idx_t nargs; int magic; } natives[] = {
        { "msg", NativeMsg, 1, 0 }, { "addGCodeLine", NativeAddLine, 1, 0 },
        { "moveTraverse", NativeMoveTraverse, 0, 0 }, { "moveFeed", NativeMoveFeed, 1, 0 },
        { "setSpindleOn", NativeSpindleOn, 1, 0 }, { "setSpindleOff", NativeSwitch, 0, 0 },
        { "setMistOn", NativeSwitch, 0, 1 }, { "setFloodOn", NativeSwitch, 0, 2 },
        { "setMistFloodOff", NativeSwitch, 0, 3 },
    };
    for (const auto& n : natives)
    {
        PushFunction(ctx, n.f, n.nargs, n.magic);
        duk_put_global_string(ctx, n.name);
    }
    DefinePosition(ctx, &setup->writer->scriptPosition);
    DefineReadOnly(ctx, "Settings", settingsProps, sizeof(settingsProps) / sizeof(settingsProps[0]));
    DefineReadOnly(ctx, "State", stateProps, sizeof(stateProps) / sizeof(stateProps[0]));
    return 0;
}

// The text and name of the script file. Create owns them outside the protected call, so their
// destructors run even when the evaluation is left early.
struct Source
{
    std::string text;
    std::string name;
};

duk_ret_t EvalFile(duk_context* ctx, void* udata)
{
    auto* source = static_cast<Source*>(udata);
    duk_push_lstring(ctx, source->text.data(), source->text.size());
    duk_push_string(ctx, source->name.c_str());
    // Compiles as a program and replaces source and file name by a function; the name appears in
    // the script's error messages. Calling the function runs the top level of the file, which
    // defines the hooks as globals.
    duk_compile(ctx, 0);
    duk_call(ctx, 0);
    return 0;
}

// Carries a hook call into the protected function and its result back out. The arguments are
// borrowed and must live until Call returns.
struct HookCall
{
    const char* name;
    const ImportScriptEngine::Arg* args;
    int count;
    bool found = false;
    bool value = false;
};

duk_ret_t CallHookBody(duk_context* ctx, void* udata)
{
    auto* call = static_cast<HookCall*>(udata);
    duk_get_global_string(ctx, call->name);
    // A script need not define every hook: a missing one, or a global of that name that is no
    // function, leaves `found` false and is no error.
    if (!duk_is_function(ctx, -1)) return 0;
    call->found = true;
    for (int i = 0; i < call->count; ++i)
    {
        const ImportScriptEngine::Arg& a = call->args[i];
        if (a.kind == ImportScriptEngine::Arg::Kind::Text) duk_push_lstring(ctx, a.text.data(), a.text.size());
        else if (a.kind == ImportScriptEngine::Arg::Kind::Int) duk_push_int(ctx, static_cast<duk_int_t>(a.number));
        else duk_push_number(ctx, a.number);
    }
    duk_call(ctx, call->count);
    // JavaScript truth rules apply: a hook that returns nothing gives undefined and so false, and
    // 1 or a non-empty string gives true.
    call->value = duk_to_boolean(ctx, -1) != 0;
    return 0;
}
}

GCodeImportWriter* ImportScriptEngine::CurrentWriter()
{
    return currentWriter;
}

ImportScriptEngine::ImportScriptEngine(GCodeImportWriter& w) : writer(w) {}

std::unique_ptr<ImportScriptEngine> ImportScriptEngine::Create(GCodeImportWriter& writer, Start& start, juce::String& error)
{
    std::unique_ptr<ImportScriptEngine> engine(new ImportScriptEngine(writer));
    engine->heap = std::make_unique<ScriptHeap>(engine.get(), &engine->stop);
    if (!engine->heap->IsValid())
    {
        start = Start::NoEngine;
        return nullptr;
    }
    // Must run before the first Enter, since nothing else enforces the time limit. The thread uses
    // the raw pointer, which stays valid because the destructor joins it.
    engine->watchdog = std::thread([e = engine.get()] { e->Watch(); });
    // Set before the script is evaluated, so that code at its top level can already write lines.
    // On the failing returns below, the engine's destructor clears it again.
    currentWriter = &writer;
    Setup setup{ &writer };
    if (!engine->Enter(&DefineApi, &setup, error))
    {
        start = Start::ScriptFailed;
        return nullptr;
    }
    if (!writer.scriptFile.existsAsFile())
    {
        // A missing file has its own start value and leaves `error` untouched, so the caller can
        // tell it from a script that failed.
        start = Start::NoScript;
        return nullptr;
    }
    Source source;
    // Only a regular file, opened without waiting: a FIFO would hold the import.
    std::string why;
    if (!FileUtil::ReadRegularFile(writer.scriptFile.getFullPathName().toStdString(), source.text, why))
    {
        start = Start::ScriptFailed;
        error = "cannot read " + writer.scriptFile.getFullPathName() + " (" + juce::String::fromUTF8(why.c_str()) + ")";
        return nullptr;
    }
    source.name = writer.scriptFile.getFileName().toStdString();
    if (!engine->Enter(&EvalFile, &source, error))
    {
        start = Start::ScriptFailed;
        return nullptr;
    }
    start = Start::Running;
    return engine;
}

ImportScriptEngine::~ImportScriptEngine()
{
    {
        // The flag is set under the mutex so that the watchdog sees it at its next check. The
        // thread is joined before the heap goes, because it may still be interrupting a script.
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    wake.notify_all();
    if (watchdog.joinable()) watchdog.join();
    heap.reset();
    // Cleared only when it is still this engine's writer: a later engine on the same thread may
    // have put its own there.
    if (currentWriter == &writer) currentWriter = nullptr;
}

void ImportScriptEngine::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!ending)
    {
        // No predicate is needed, as each wake-up, early or not, checks everything again. An
        // overrun is noticed within about 5 ms, and the destructor's notify ends the wait at once.
        wake.wait_for(lock, std::chrono::milliseconds(5));
        // Outside a call, or while HoldClock pauses it, neither the limit nor the external stop is
        // looked at. Once `stop` is set, further turns do not request it again.
        if (!inCall || stop.load()) continue;
        const bool external = writer.externalStop != nullptr && writer.externalStop->load();
        if (external || std::chrono::steady_clock::now() > deadline)
        {
            // An external stop goes first: when both apply, the run is reported as stopped and not
            // as too long.
            timedOut = !external;
            stop.store(true);
            // The request is made without the mutex, because the script's thread takes it in
            // HoldClock and at the end of Enter and would otherwise be held up.
            lock.unlock();
            ScriptInterrupter::Request(&stop, 2000);
            lock.lock();
        }
    }
}

void ImportScriptEngine::HoldClock(bool hold)
{
    std::lock_guard<std::mutex> lock(mutex);
    inCall = !hold;
    if (!hold) deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writer.scriptTimeLimitMs);
}

bool ImportScriptEngine::Enter(duk_safe_call_function body, void* user, juce::String& message)
{
    if (heap->IsBroken()) { message = "the script engine is no longer usable"; return false; }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Each entry gets the whole limit anew, so a script with many hooks is bounded per call
        // and not in total. The deadline is set together with `inCall`, so the watchdog can not
        // compare against an old one.
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writer.scriptTimeLimitMs);
        inCall = true;
    }
    char text[ScriptHeap::messageSize] = {};
    const ScriptHeap::Outcome outcome = heap->Enter(body, user, text, sizeof(text));
    bool late;
    {
        std::lock_guard<std::mutex> lock(mutex);
        inCall = false;
        // Read under the mutex, since the watchdog writes it; it decides only the wording for a
        // stopped run.
        late = timedOut;
    }
    switch (outcome)
    {
        case ScriptHeap::Outcome::Done: return true;
        case ScriptHeap::Outcome::Stopped:
            message = late ? juce::String("Script ran longer than ") + juce::String(writer.scriptTimeLimitMs) + " ms"
                           : juce::String("Script was stopped");
            return false;
        default:
            message = juce::String::fromUTF8(text);
            return false;
    }
}

ImportScriptEngine::Result ImportScriptEngine::Call(const char* hook, const Arg* args, int count, juce::String& message)
{
    HookCall call{ hook, args, count };
    if (!Enter(&CallHookBody, &call, message)) return Result::Failed;
    // A missing hook and one that returned a false value both give False; Failed is kept for
    // errors and stops, with the reason in `message`.
    return call.found && call.value ? Result::True : Result::False;
}
