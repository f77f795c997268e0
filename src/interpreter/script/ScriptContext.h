#pragma once
// The JavaScript context of an interpreter: one engine heap with the script
// API, the collected source of the script being read, and the G-code lines a
// script adds, which the interpreter runs before its next program line.
//
// The API: the globals Include, Debug and Print, and the groups Utils, Math,
// Program, GCode and Misc, each enabled or not when the context is made
// (ScriptApi.h). Every group function is also a property of the global object,
// and the group's name is bound to the global object itself, so Math.Sin and
// Sin are the same function (and the engine's own Math object is hidden).
//
// Use by the line executor: AddSourceLine for each script line, then, once
// the script is complete, FinishAndRun; its error text goes into "Script
// error: %s". The interpreter then takes the added lines with TakeOutputLine.
//
// Failures never leave the context: a script's exception, a syntax error, an
// engine fatal error or a stop request make Run return false with the error
// text. After a fatal error or a stop the heap is dropped and the context is
// reset (what the script defined is lost).
//
// The heap is made when it is first needed (so that interpreters that never
// run a script never pay for one) and made again after every Reset.
//
// Threads: a context is used by the thread that runs its interpreter (or, for
// the kinematics script, its caller); only RequestStop may be called from any
// thread.

#include "interpreter/store/LineListCls.h"
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace Interpreter { class ScriptOwner; }
class ScriptHeap;
struct AxisVec;
typedef struct duk_hthread duk_context;

class ScriptContext
{
public:
    static constexpr int errorTextSize = 512;     // at most 511 characters
    static constexpr int outputLineLimit = 511;    // bytes a G-code line may hold
    /// What a script's heap and the lines it adds may hold together.
    static constexpr size_t memoryLimit = size_t(256) << 20;

    /// An owner of null leaves the Program group without parameters to reach
    /// (its reads answer 0, its writes do nothing).
    explicit ScriptContext(Interpreter::ScriptOwner* owner, bool utils = true, bool math = true,
                           bool program = true, bool gcode = true, bool misc = true);
    ~ScriptContext();
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    /// Clears the error and the run mark, drops the heap (a new one is made on
    /// first use), empties both lists and withdraws a stop request.
    void Reset();
    /// Closes the collected source. False, with both lists emptied, when there
    /// is no heap ("Context not valid") or the source outgrew one block of the
    /// program store ("Block too large").
    bool FinishSource();
    /// Runs the collected source; the lines it added are indexed for the
    /// interpreter. False with the error text on any failure (output emptied).
    bool Run();
    /// FinishSource, then Run and empty the source; the result of the step
    /// that ended it.
    bool FinishAndRun();

    /// The last error, "" when none.
    const char* GetErrorText() const { return errorText; }
    bool HasRun() const { return ranOk; }
    Interpreter::ScriptOwner* GetOwner() const { return owner; }
    /// The engine heap (made now when needed); null when it cannot be made.
    duk_context* GetHeap();

    // ---- source and output lists
    Interpreter::LineListCls& GetSource() { return source; }
    /// Appends one line of script text to the source.
    bool AddSourceLine(const char* text, int length);
    /// Scripts switched off: both lists emptied, output position 0.
    void ClearLists();
    Interpreter::LineListCls& GetOutput() { return output; }
    int GetOutputPos() const { return outputPos; }
    bool HasOutput() const { return outputPos < output.GetLineCount(); }
    /// Copies the next added line into `buffer` (CopyLine's rules: the line's
    /// full length, cut to size - 1); the list empties once it is read
    /// through. -1 when there is none.
    int TakeOutputLine(char* buffer, int size);
    std::string TakeOutputLine();

    // ---- used by the script API
    /// Appends UTF-8 text as one line of G-code (converted to the program's
    /// code page). False with `why` set when the store refuses it, or when it
    /// would take the script's memory past memoryLimit.
    bool AddOutputText(const char* utf8, size_t length, char* why, int whySize);
    /// The GCode group's Clear: output emptied, position 0.
    void ClearOutput();
    bool GroupEnabled(int group) const { return group >= 0 && group < groupCount && enabled[group]; }
    enum Group { UtilsGroup, MathGroup, ProgramGroup, GCodeGroup, MiscGroup, groupCount };

    // ---- kinematics script
    /// Calls the global function `name` with two axis objects over `first`
    /// and `second` (which the script may change): 0 when it returns true; 1
    /// when it returns anything else, throws, does not exist or the script has
    /// not run successfully. The objects read 0 once the call is over.
    int CallAxisFunction(const char* name, AxisVec& first, AxisVec& second);

    // ---- any thread
    /// Stops the running script (if any) and every script this context runs
    /// until the next Reset. Waits up to a second for a running script to end.
    void RequestStop();
    /// The same without waiting, for a machine stop: the running script ends
    /// within moments on its own thread.
    void RequestStopNoWait();
    bool StopRequested() const { return stopRequested.load(); }
    /// Whether a script's source runs now (Run): the interpreter's thread is
    /// held by it, not by a move.
    bool IsRunning() const { return running.load(); }

private:
    /// Null when the heap is ready, else why it is not.
    const char* EnsureHeap();
    void DropHeap();
    bool Fail(const char* text);
    bool HandleOutcome(int outcome, const char* message);
    void SetError(const char* text);
    void ClearError() { errorText[0] = 0; }

    Interpreter::LineListCls source;
    Interpreter::LineListCls output;
    int outputPos = 0;
    size_t outputBytes = 0;     // the added lines' text and index records
    Interpreter::ScriptOwner* owner;
    std::unique_ptr<ScriptHeap> heap;
    char errorText[errorTextSize] = {};
    bool ranOk = false;
    bool enabled[groupCount];
    std::atomic<bool> stopRequested{ false };
    std::atomic<bool> running{ false };
};
