#include "interpreter/script/ScriptContext.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/script/ScriptApi.h"
#include "interpreter/script/ScriptHeap.h"
#include "interpreter/script/ScriptRecords.h"
#include "interpreter/script/ScriptText.h"
#include "core/AxisVec.h"
#include "core/CodePage.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
const char* const contextNotValid = "Context not valid";
const char* const scriptStopped = "Script was stopped";

struct SourceText
{
    const char* text;
    size_t length;
};

struct AxisCall
{
    const char* name;
    AxisVec* first;
    AxisVec* second;
    bool returnedTrue;
};

duk_ret_t DefineApi(duk_context* ctx, void* udata)
{
    ScriptApi::DefineAll(ctx, *static_cast<ScriptContext*>(udata));
    return 0;
}

duk_ret_t EvalSource(duk_context* ctx, void* udata)
{
    const auto* source = static_cast<const SourceText*>(udata);
    duk_eval_lstring_noresult(ctx, source->text, source->length);
    return 0;
}

// The two objects stay at indexes 0 and 1 so that they can be cut off from
// the records once the call is over, whatever the function did with them.
duk_ret_t CallWithAxes(duk_context* ctx, void* udata)
{
    auto* call = static_cast<AxisCall*>(udata);
    ScriptRecords::PushAxes(ctx, call->first);
    ScriptRecords::PushAxes(ctx, call->second);
    duk_get_global_string(ctx, call->name);
    if (duk_is_function(ctx, -1))
    {
        duk_dup(ctx, 0);
        duk_dup(ctx, 1);
        call->returnedTrue = duk_pcall(ctx, 2) == DUK_EXEC_SUCCESS && duk_to_boolean(ctx, -1);
    }
    ScriptRecords::Detach(ctx, 0);
    ScriptRecords::Detach(ctx, 1);
    return 0;
}
}

ScriptContext::ScriptContext(Interpreter::ScriptOwner* owner, bool utils, bool math, bool program, bool gcode, bool misc)
    : owner(owner), enabled{ utils, math, program, gcode, misc }
{
    Reset();
}

ScriptContext::~ScriptContext() = default;

void ScriptContext::Reset()
{
    ranOk = false;
    ClearError();
    DropHeap();
    source.Clear();
    ClearOutput();
    stopRequested.store(false);
}

void ScriptContext::DropHeap()
{
    heap.reset();
}

const char* ScriptContext::EnsureHeap()
{
    if (heap != nullptr && !heap->IsBroken()) return nullptr;
    heap.reset();
    auto fresh = std::make_unique<ScriptHeap>(this, &stopRequested);
    if (!fresh->IsValid()) return stopRequested.load() ? scriptStopped : contextNotValid;
    char message[ScriptHeap::messageSize];
    const auto outcome = fresh->Enter(&DefineApi, this, message, sizeof(message));
    if (outcome == ScriptHeap::Outcome::Stopped) return scriptStopped;
    if (outcome != ScriptHeap::Outcome::Done) return contextNotValid;
    heap = std::move(fresh);
    return nullptr;
}

duk_context* ScriptContext::GetHeap()
{
    return EnsureHeap() == nullptr ? heap->Context() : nullptr;
}

void ScriptContext::SetError(const char* text)
{
    // Cut at a character boundary: the text is UTF-8 from the engine.
    const size_t length = std::strlen(text);
    const size_t kept = ScriptText::CutUtf8(text, length, errorTextSize - 1);
    std::memcpy(errorText, text, kept);
    errorText[kept] = 0;
}

bool ScriptContext::Fail(const char* text)
{
    SetError(text);
    ranOk = false;
    ClearOutput();
    return false;
}

bool ScriptContext::FinishSource()
{
    ClearError();
    const char* why = stopRequested.load() ? scriptStopped : EnsureHeap();
    if (why == nullptr)
    {
        source.BuildIndex();
        if (source.GetBlockCount() > 1) why = "Block too large";
    }
    if (why == nullptr) return true;
    source.Clear();
    return Fail(why);
}

bool ScriptContext::Run()
{
    ClearOutput();
    if (stopRequested.load()) return Fail(scriptStopped);
    if (const char* why = EnsureHeap()) return Fail(why);
    int length = 0;
    const char* text = source.GetBlock(0, length);
    SourceText script{ text != nullptr ? text : "", static_cast<size_t>(length) };
    std::vector<char> converted;
    if (!ScriptText::IsUtf8(script.text, script.length))
    {
        converted.resize(ScriptText::MaxUtf8Size(script.length));
        script.length = ScriptText::FromCodePage(script.text, script.length, converted.data(),
                                                 InterpText::programCodePage);
        script.text = converted.data();
    }
    char message[ScriptHeap::messageSize];
    running.store(true);
    const auto outcome = heap->Enter(&EvalSource, &script, message, sizeof(message));
    running.store(false);
    if (outcome != ScriptHeap::Outcome::Done) return HandleOutcome(static_cast<int>(outcome), message);
    output.BuildIndex();
    ranOk = true;
    return true;
}

bool ScriptContext::HandleOutcome(int outcome, const char* message)
{
    switch (static_cast<ScriptHeap::Outcome>(outcome))
    {
        case ScriptHeap::Outcome::Done:
            return true;
        case ScriptHeap::Outcome::Failed:
            return Fail(message);
        case ScriptHeap::Outcome::Fatal:
        {
            char text[errorTextSize];
            std::snprintf(text, sizeof(text), "Fatal script engine error: %s", message);
            Fail(text);
            break;
        }
        case ScriptHeap::Outcome::Stopped:
            Fail(scriptStopped);
            break;
    }
    // The heap may be broken: what the scripts defined is gone, and the next
    // run starts from a fresh heap (the stop request stays until Reset).
    if (heap != nullptr && heap->IsBroken()) DropHeap();
    source.Clear();
    return false;
}

bool ScriptContext::FinishAndRun()
{
    if (!FinishSource()) return false;
    const bool ok = Run();
    source.Clear();
    return ok;
}

bool ScriptContext::AddSourceLine(const char* text, int length)
{
    return source.AddLine(length, text) > 0;
}

void ScriptContext::ClearLists()
{
    source.Clear();
    ClearOutput();
}

void ScriptContext::ClearOutput()
{
    outputPos = 0;
    outputBytes = 0;
    output.Clear();
}

int ScriptContext::TakeOutputLine(char* buffer, int size)
{
    if (!HasOutput())
    {
        if (buffer != nullptr && size > 0) buffer[0] = 0;
        return -1;
    }
    const int length = output.CopyLine(outputPos++, buffer, size);
    if (outputPos >= output.GetLineCount()) ClearOutput();
    return length;
}

std::string ScriptContext::TakeOutputLine()
{
    char buffer[outputLineLimit + 2];
    const int length = TakeOutputLine(buffer, sizeof(buffer));
    if (length < 0) return {};
    return std::string(buffer, std::min(static_cast<size_t>(length), sizeof(buffer) - 1));
}

bool ScriptContext::AddOutputText(const char* utf8, size_t length, char* why, int whySize)
{
    // Checked here: the conversion below would end the text at a NUL.
    if (std::memchr(utf8, 0, length) != nullptr)
    {
        std::snprintf(why, static_cast<size_t>(whySize), "Line holds a NUL byte");
        return false;
    }
    const char* bytes = utf8;
    size_t count = length;
    std::vector<char> converted;
    if (!std::all_of(utf8, utf8 + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        converted.resize(length + 1);
        count = static_cast<size_t>(CodePage::StringToBytesCP(juce::String::fromUTF8(utf8, static_cast<int>(length)),
                                                              converted.data(), static_cast<int>(converted.size()),
                                                              InterpText::programCodePage));
        bytes = converted.data();
    }
    // Every line the text makes must fit the interpreter's line buffer: a cut
    // line would run differently from what the script asked for.
    size_t lineStart = 0;
    for (size_t i = 0; i <= count; ++i)
        if (i == count || bytes[i] == '\n')
        {
            if (i - lineStart > static_cast<size_t>(outputLineLimit))
            {
                std::snprintf(why, static_cast<size_t>(whySize), "Line is too long");
                return false;
            }
            lineStart = i + 1;
        }
    // A script that adds lines without end must fail, not take the machine's
    // memory: the lines count with the heap against one cap.
    const size_t cost = count + 1 + sizeof(LineRecord);
    const size_t heapBytes = heap != nullptr ? heap->MemoryInUse() : 0;
    if (outputBytes + cost + heapBytes > memoryLimit)
    {
        std::snprintf(why, static_cast<size_t>(whySize), "Script output exceeds the memory limit of %d MB",
                      static_cast<int>(memoryLimit >> 20));
        return false;
    }
    if (output.AddLine(static_cast<int>(count), bytes) > 0)
    {
        outputBytes += cost;
        return true;
    }
    std::snprintf(why, static_cast<size_t>(whySize), "%s", output.GetLoadError().toRawUTF8());
    return false;
}

int ScriptContext::CallAxisFunction(const char* name, AxisVec& first, AxisVec& second)
{
    if (!ranOk || heap == nullptr || heap->IsBroken() || name == nullptr) return 1;
    AxisCall call{ name, &first, &second, false };
    char message[ScriptHeap::messageSize];
    const auto outcome = heap->Enter(&CallWithAxes, &call, message, sizeof(message));
    if (outcome == ScriptHeap::Outcome::Done) return call.returnedTrue ? 0 : 1;
    // A call cut short takes the script's definitions with its heap; one that
    // was only refused or threw leaves the script as it was.
    if (heap->IsBroken()) HandleOutcome(static_cast<int>(outcome), message);
    else SetError(outcome == ScriptHeap::Outcome::Stopped ? scriptStopped : message);
    return 1;
}

void ScriptContext::RequestStopNoWait()
{
    stopRequested.store(true);
    // One signal ends a script inside the engine's own code at once. One
    // caught elsewhere (the C library) needs the signal again a moment later:
    // a helper sends it, so the caller never waits. The helper only compares
    // the address of the request; it never reads this context.
    if (ScriptInterrupter::Request(&stopRequested, 0)) return;
    std::thread([request = &stopRequested] { ScriptInterrupter::Request(request, 2000); }).detach();
}

void ScriptContext::RequestStop()
{
    stopRequested.store(true);
    ScriptInterrupter::Request(&stopRequested, 1000);
}
