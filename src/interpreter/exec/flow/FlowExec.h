#pragma once
// The executor's flow group: the program frame (begin, end, and the records
// that only mark a point of the program), O-words (definitions, calls,
// returns, control blocks), subroutines loaded from files, the modal restore,
// temporary subroutines (M-code scripts, inserted texts) and the start-line
// catch-up. It works on the line being executed by moving line counters and
// the skip target; it runs that line again through the executor when a
// temporary subroutine returns, and the modal restore's commands through the
// executor's ExecCmd (LineRunner).
//
// Results as everywhere in the executor: 0 success; -1 program end; else an
// error code with the error recorded.
//
// Threads: the interpreter's own thread.

#include "interpreter/state/CannedCycleState.h"
#include "interpreter/state/InterpCommand.h"
#include "interpreter/state/SubRecord.h"
#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include <string>
#include <vector>

class InterpState;
struct LineBlock;
class ParamLookup;
struct InterpSetup;
struct ModalState;
namespace juce { class String; }

namespace Interpreter
{
class ErrorRecorder;
class ExecHost;
class RecordEmitter;
class MachineExec;
class LineRunner;

/// The stored files a stop after the program end could not write again, in
/// two messages ("Unable to save file ..."), each empty when none: `stale`
/// names those the end had written, which still hold values of lines the
/// machine never ran; `unwritten` those the end could not write either,
/// which hold nothing of this run.
struct EarlyEndSave
{
    std::string stale;
    std::string unwritten;
};

class FlowExec
{
public:
    /// `machine` starts its logged warnings again with a run and refreshes
    /// the work position after the catch-up; `runner` runs the interrupted
    /// line again and the restore's commands.
    FlowExec(InterpState& state, LineBlock& block, const ParamLookup& lookup, InterpSetup& setup,
             ErrorRecorder& errors, ExecHost& host, RecordEmitter& emitter, MachineExec& machine, LineRunner& runner);
    FlowExec(const FlowExec&) = delete;
    FlowExec& operator=(const FlowExec&) = delete;

    // ---- program frame (FlowExec_Program.cpp)
    int Cmd_Dummy(int line);
    int Cmd_StopAndSync(int line);
    int Cmd_Pause(int line, bool optional);
    /// The motion engine's direct entries: drop what is pending; hand on a
    /// record of its own after what is pending.
    int Cmd_Clear();
    int Cmd_Raw(MotionCmd::Data& record);
    int Cmd_Program_Begin();
    int Cmd_Program_End(int mode);
    /// M2 and M30 (or the return of their script) end the program; after the
    /// run's last line, while output is off, the modal state is first brought
    /// back to what the machine has received. -1, or the restore's error code.
    int EndProgram();

    // ---- the line counter
    /// On to the next line, unless the line is to run again.
    void Advance();

    // ---- O-word execution: calls, returns and control blocks
    //      (FlowExec_OWord.cpp, FlowExec_Blocks.cpp, FlowExec_Calls.cpp)
    int ExecOWord();
    /// The first existing file "<folder>/<name>.<extension>" of the setup's
    /// subroutine folders, in list order; without an extension "<folder>/<name>"
    /// and then "<folder>/<name>.sub". False and an empty path when none;
    /// `skipped` (when given) then receives the first FIFO or device found
    /// in such a file's place, which is never read.
    bool FindSubFile(const char* name, const wchar_t* extension, wchar_t (&path)[4096],
                     std::string* skipped = nullptr) const;
    /// The error of a subroutine or script file that is a FIFO or a device.
    int SkippedFileError(const char* function, const std::string& skipped);
    /// The subroutine of that name, loaded from its file when the program does
    /// not define it; null when there is none (an unreadable file is recorded
    /// as an error).
    SubRecord* FindOrLoadSub(const char* name);

    // ---- modal state save and restore (FlowExec_ModalRestore.cpp)
    /// Brings the live modal state to `saved`, running the command of every
    /// group that differs. 0, or the first failing command's code; a restore
    /// that fails leaves the interpreter's state as it was before it.
    int RestoreModalState(const ModalState& saved);
    /// A run that a stop, an error or an emergency stop ended before its end
    /// leaves the modes `target` in force: for a program, the state of the
    /// last record the machine executed; a code text (a machine script, an
    /// MDI line) leaves no mode of its own, so the state it began with. The
    /// run is over, so no command runs and no record goes out. What the
    /// machine has is that of `executed`, the last executed record's state,
    /// whatever lines the interpreter had read beyond it: spindle, coolant,
    /// outputs, the selected and the current tool, the stored home
    /// positions. The active coordinate system's offsets and the tools'
    /// values are those the tables hold now (the caller has taken back the
    /// changes of the lines never executed).
    void RestoreAfterEarlyEnd(const ModalState& target, const ModalState& executed);
    /// After RestoreAfterEarlyEnd: when the run's program end had already
    /// written the tables and the persistent parameters (it was read ahead
    /// of the machine), writes them again as they are now. The files that
    /// could not be written, by what they hold; the interpreter's error (the
    /// one that may have ended the run) is left as it is, so the caller
    /// reports these itself.
    EarlyEndSave SaveAfterEarlyEnd();

    // ---- temporary subroutines (FlowExec_TempSub.cpp, FlowExec_StartLine.cpp)
    /// Makes and enters a temporary subroutine with an empty text; its end
    /// callback (or none) runs once when it returns. Null when no call level is
    /// left (the error is recorded).
    SubRecord* PushTempSub(SubRecord::EndCallback endCallback);
    /// PushTempSub for the line being executed: the given G code (times ten)
    /// and M code (-1: none) and their words are taken off the line first, and
    /// the rest of the line is kept to run when the subroutine returns; the
    /// line counter stays on the line until then.
    SubRecord* PushTempSubForLine(int gCode, int mCode);
    /// Runs a text (lines separated by line feeds) before the next program
    /// line, as a temporary subroutine; null when it cannot be entered.
    SubRecord* CreateTempSubFromText(const juce::String& text);
    int ClearGCodeFlags(int gCode);
    int ClearMCodeWords(int mCode);
    /// Offers an M code to its script: `taken` tells whether a script runs it.
    int RunMCodeScript(int code, bool& taken);
    /// The run's first line has been reached: brings the machine to the state
    /// the silent lines computed and moves it to where they ended.
    int StartLineCatchUp();
    /// Whether the line being executed may start the catch-up (it is a line
    /// that runs, not an O-word, call or passed-over line).
    bool CatchUpCanRun() const;
    /// The catch-up's tool change has returned and the start line runs again
    /// (`InterpState::catchUpApproachDue`): the approach to the start begins.
    int StartLineApproach();
    /// The feed (mm/min) a run from a later line enters the work at: the
    /// program's last plunge before it (a feed move of Z alone down), else
    /// the start line's own feed (`computed`: the modes the lines before it
    /// left).
    double CatchUpPlungeFeed(const ModalState& computed) const;
    /// The height (machine Z, mm) a run from a later line crosses to its
    /// start at, for the tool length of `computed` (the modes the lines
    /// before it left): the last height the program itself chose to cross
    /// at, taken for that length. NaN before the program has crossed.
    double ProgramClearanceZ(const ModalState& computed) const;

private:
    int Pass(const char* function, int code);
    int Run(const InterpCommand& command);
    int Setter(int code, int value);

    // program frame helpers
    int EmitMarker(int line, MotionCmd::Type type);
    int SaveTablesAndParameters();
    /// A file that could not be written: its bit (InterpState::endWritten)
    /// and its name with the reason, as the message gives them.
    struct UnsavedFile
    {
        unsigned file;
        std::string name;
    };
    /// Writes what changed; the files not written (their changed flags stay
    /// set). The bits of those written go to `written` when given.
    std::vector<UnsavedFile> WriteTablesAndParameters(unsigned* written = nullptr);
    /// "Unable to save file(s) ..." naming those of `unsaved` whose bits are
    /// in `files`; empty when there are none.
    static std::string UnableToSave(const std::vector<UnsavedFile>& unsaved, unsigned files);

    // O-word execution helpers
    int OWordFail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int ExecReturn(int kind, const char* name, double value);
    int ExecTempReturn(SubRecord* record, double value);
    int LeaveLevel(double value);
    int ExecDefinition(int kind, const char* name);
    int ExecCall(int kind, const char* name);
    int LoadSub(const char* name, SubRecord*& record);
    void ApplyMacroWords(SubRecord* record);
    void SaveCallerParams();
    int ExecBlock(int kind, const char* name, double value);
    int ExecIf(int kind, const char* name, const char* key, SubRecord* record, double value);
    int ExecLoop(int kind, const char* name, const char* key, SubRecord* record, double value);
    int ExecRepeat(int kind, const char* name, const char* key, SubRecord* record, double value);
    SubRecord* AddBlock(const char* key, int kind);
    void EndBlock(SubRecord* record);
    void JumpTo(SubRecord* record);
    bool BelowLoopLimit(const SubRecord* record) const;

    // modal restore, temporary subroutines, catch-up helpers
    int RiseWithinTravel(double z, double standZ, int tool, const char* before);
    int RestoreModalGroups(const ModalState& saved);
    int RestoreMachineGroups(const ModalState& saved);
    int RestoreFrameGroups(const ModalState& saved);
    SubRecord* EnterTempSub(SubRecord::EndCallback endCallback, const char* shownName);
    /// Where the catch-up goes (machine coordinates, mm): the start, the
    /// height it crosses at no lower than, the height it comes down to at
    /// rapid (NaN: none, it feeds down from where it crossed), and the feed
    /// it enters at (mm/min).
    struct Approach
    {
        AxisVec start;
        double clearZ = 0.0;
        double lowerZ = AxisVec::Nan();
        double feed = 0.0;
    };
    /// The tool the silent lines left in the spindle (`tool`) and selected
    /// next, when it is not the machine's (`due`), and the spindle direction
    /// to start once it is in (0 none, 1 clockwise, 2 counter-clockwise).
    struct ToolChange
    {
        bool due = false;
        int tool = 0;
        int selected = 0;
        int spindle = 0;
    };
    /// What the catch-up does once the tool is changed: the approach, the
    /// spindle to start, and the tool length offset the silent lines left.
    struct CatchUp
    {
        Approach approach;
        ToolChange change;
        AxisVec toolOffset;
        int toolOffsetMode = 490;
    };
    int BuildToolChangeText(SubRecord* record, double changeZ, const ToolChange& change);
    int BuildApproachText(SubRecord* record, const Approach& to, const ToolChange& change);
    int EnterCatchUpApproach();
    void TakeCatchUpToolOffset();

    InterpState& state;
    LineBlock& block;
    const ParamLookup& lookup;
    InterpSetup& setup;
    ErrorRecorder& errors;
    ExecHost& host;
    RecordEmitter& emitter;
    MachineExec& machine;
    LineRunner& runner;
    std::string reExecuteText;      // text of an interrupted line restored to run on
    CannedCycleState catchUpCycle;  // the silent lines' canned cycle, back after the catch-up's moves
    CatchUp catchUp;                // the rest of the catch-up while its tool change runs
};
}
