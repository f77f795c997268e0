#pragma once
// The import script of one writer run: a JavaScript heap (the interpreter's
// guarded heap) with the natives that write through the writer, the objects
// Position, Settings and State, and the profile's script file evaluated in it.
//
// Natives act on the current writer, which is per thread: two scripted imports
// on two threads never write into each other's output.
//
// A call that runs longer than the writer's time limit, or that the writer's
// external stop request ends, is left by the heap's interrupter; the heap is
// then broken and the engine must be destroyed (Call answers Failed).
//
// Threads: created, called and destroyed on the importer's thread.
#include "core/AxisVec.h"
#include <duktape.h>
#include <juce_core/juce_core.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class GCodeImportWriter;
class ScriptHeap;

class ImportScriptEngine
{
public:
    struct Arg
    {
        enum class Kind { Number, Int, Text } kind = Kind::Number;
        double number = 0.0;
        std::string text;
        static Arg Number(double v) { Arg a; a.number = v; return a; }
        static Arg Int(int v) { Arg a; a.kind = Kind::Int; a.number = v; return a; }
        static Arg Text(std::string t) { Arg a; a.kind = Kind::Text; a.text = std::move(t); return a; }
    };
    enum class Result { False, True, Failed };
    enum class Start { Running, NoScript, NoEngine, ScriptFailed };

    /// Creates the engine, runs the writer's script file. Running: the engine
    /// is returned; otherwise null, and for ScriptFailed `error` holds the text.
    static std::unique_ptr<ImportScriptEngine> Create(GCodeImportWriter& writer, Start& start, juce::String& error);
    ~ImportScriptEngine();

    /// Calls a global function of the script. A missing function answers False;
    /// True / False is the function's value as a boolean; Failed: it threw, ran
    /// away or was stopped, with the text in `message`.
    Result Call(const char* hook, const Arg* args, int count, juce::String& message);

    /// While held, the running call's time does not count (a message box the
    /// user reads); releasing starts the call's time limit afresh.
    void HoldClock(bool hold);

    /// The writer the natives of this thread act on (null when none).
    static GCodeImportWriter* CurrentWriter();

private:
    explicit ImportScriptEngine(GCodeImportWriter& w);
    bool Enter(duk_safe_call_function body, void* user, juce::String& message);
    void Watch();

    GCodeImportWriter& writer;
    std::atomic<bool> stop{ false };
    std::unique_ptr<ScriptHeap> heap;
    std::mutex mutex;
    std::condition_variable wake;
    bool ending = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline{};
    bool inCall = false;
    std::thread watchdog;
};
