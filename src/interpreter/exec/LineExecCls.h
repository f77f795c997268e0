#pragma once
// The line executor: runs the line that the line reader has just parsed into
// its interpreter's LineBlock, as a fixed sequence of interpreter commands
// (ExecLine), dispatches each command to its Cmd_* handler through a table
// (ExecCmd), and is the one path by which motion records leave the
// interpreter (MotionCmd_Process -> pending line chain -> EmitRecord -> the
// motion and preview consumers).
//
// Results, everywhere: 0 success; -1 program end; 2 a consumer refused a
// record; any other value an error recorded with ErrorRecorder::SetError. An
// operation that passes a code on adds its own name to the error trace.
//
// The handlers are split by group, a class and a folder each, every class
// given only the parts of the context it uses (ExecContext.h): RecordEmitter
// (exec/emit: records out, the pending line chain), MoveExec (exec/moves:
// lines, arcs, homes, probing, splines), MachineExec and IoExec
// (exec/machine: modal setters, spindle, tools, coolant, offsets; inputs and
// outputs), CycleExec (exec/cycles: drilling, circles, pockets) and
// CommentExec (exec/comments: comment commands, scripts, program dialogs).
// The executor owns them, and the command table (LineExecCls_Dispatch.cpp)
// points each command at its group's handler; a group runs another group's
// handler as a step through the table (HandlerCaller), never directly. The
// executor itself keeps the line (exec/: its command groups, the table) and
// the program flow (exec/flow: program begin and end, O-words, calls,
// temporary subroutines, the start-line catch-up, the modal restore), which
// works on the line being executed and re-enters ExecLine and ExecCmd.

// Threads: one per interpreter, used on that interpreter's thread only.

#include "interpreter/state/CannedCycleState.h"
#include "interpreter/state/InterpCommand.h"
#include "interpreter/params/CommandRunner.h"
#include "interpreter/exec/ExecContext.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/comments/CommentExec.h"
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/exec/machine/IoExec.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/HandlerCaller.h"
#include "motion/record/MotionCmd.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <string>
#include <vector>

struct ModalState;
struct CannedCycleState;
struct SubRecord;
namespace juce { class String; }

namespace Interpreter
{
class LineExecCls : public CommandRunner, public HandlerCaller
{
public:
    /// `context` refers to the parts of the interpreter that owns the executor.
    explicit LineExecCls(const ExecContext& context);
    ~LineExecCls();
    LineExecCls(const LineExecCls&) = delete;
    LineExecCls& operator=(const LineExecCls&) = delete;

    // ---- one line, one command
    /// 0 the line is done; -1 the program has ended; else an error code.
    int ExecLine();
    /// Runs one command through its handler; counts it on the parsed line.
    int ExecCmd(const InterpCommand& command);
    /// Runs a command's handler as a step of another handler: without the
    /// counting and the end of a running canned cycle that ExecCmd adds.
    int CallHandler(const InterpCommand& command) override;
    /// A command a system parameter write stands for: run through ExecCmd at
    /// once, since the writer answers with its result.
    int RunRequestedCommand(const InterpCommand& command) override { return ExecCmd(command); }

    // ---- the emission path (emit/RecordEmitter.h)
    RecordEmitter& Emitter() { return emitter; }
    /// Empties the pending chain: as one merged line, or each line as queued.
    int FlushPendingMoves(bool separately) { return emitter.FlushPendingMoves(separately); }

    // ---- handler frame, program begin and end
    int Cmd_Dummy(int line);
    int Cmd_StopAndSync(int line);
    int Cmd_Pause(int line, bool optional);
    int Cmd_Clear();
    int Cmd_Raw(MotionCmd::Data& record);
    int Cmd_Program_Begin();
    int Cmd_Program_End(int mode);

    // ---- modal state, spindle, tools, coolant, offsets (machine/MachineExec.h);
    //      inputs and outputs (machine/IoExec.h)
    MachineExec& Machine() { return machine; }

    // ---- moves, arcs, homes, probing, splines (moves/MoveExec.h)
    MoveExec& Moves() { return moves; }
    /// A feed line as G1 would run it (the motion engine's jog to a point).
    int Cmd_MoveLine(int line, int code, const AxisVec& words, bool machine, double polarAngle,
                     double polarDistance, double explicitSpeed, double F)
    {
        return moves.Cmd_MoveLine(line, code, words, machine, polarAngle, polarDistance, explicitSpeed, F);
    }

    // ---- O-word execution: calls, returns and control blocks
    //      (LineExecCls_OWord.cpp, LineExecCls_Blocks.cpp, LineExecCls_Calls.cpp)
    int ExecOWord();
    /// The first existing file "<folder>/<name>.<extension>" of the setup's
    /// subroutine folders, in list order; without an extension "<folder>/<name>"
    /// and then "<folder>/<name>.sub". False and an empty path when none.
    bool FindSubFile(const char* name, const wchar_t* extension, wchar_t (&path)[4096]) const;
    /// The subroutine of that name, loaded from its file when the program does
    /// not define it; null when there is none (an unreadable file is recorded
    /// as an error).
    SubRecord* FindOrLoadSub(const char* name);

    // ---- modal state save and restore (LineExecCls_ModalRestore.cpp)
    /// Brings the live modal state to `saved`, running the command of every
    /// group that differs. 0, or the first failing command's code; a restore
    /// that fails leaves the interpreter's state as it was before it.
    int RestoreModalState(const ModalState& saved);

    // ---- temporary subroutines (LineExecCls_TempSub.cpp, LineExecCls_StartLine.cpp)
    /// Makes and enters a temporary subroutine with an empty text; its end
    /// callback (or none) runs once when it returns. Null when no call level is
    /// left (the error is recorded).
    SubRecord* PushTempSub(void (*endCallback)(LineExecCls* exec));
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

    // ---- comments, scripts and program dialogs (comments/CommentExec.h)
    CommentExec& Comments() { return comments; }
    /// Carries out the line reader's request to show the pending dialog.
    int ShowRequestedDialog() { return comments.ShowRequestedDialog(); }

private:
    friend struct CommandTable;

    // line execution steps (LineExecCls.cpp)
    int CheckWords();
    int CheckFirstAndLastLine(bool& done);
    int ApplyAssignments();
    int ExecMacroCall(bool& done);
    int ExecLeftovers();
    void Advance();
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Pass(const char* function, int code);

    // the command groups of a line (LineExecCls_Rows.cpp, LineExecCls_Motion.cpp)
    int ExecRows(bool& ended);
    int Run(const InterpCommand& command);
    int Setter(int code, int value);
    int ExecModalRows();
    int ExecMachineRows(bool& ended);
    int ExecIORow();
    int BuildOutputCommand(int code, InterpCommand& command);
    int BuildBusCommand(int code, InterpCommand& command);
    int ExecEnableRow();
    int ExecG10Row();
    int ExecG10ToolRow(int L, int P);
    int ExecG10CoordinateRow(int L, int P);
    int ExecFrameRows();
    int ExecToolOffsetRow();
    int ExecScaleRow();
    int ExecToolCompensationRow();
    int ExecBlendRow();
    int ExecMotionRow();
    int ExecMoveRow(int motion);
    int ExecCycleRow(int motion);
    int ExecProgramFlowRow(bool& ended);
    int OfferScript(int group, bool& taken);
    AxisVec OffsetsFromCurrentPosition(const AxisVec& offsets);

    // handler helpers
    int EmitMarker(int line, MotionCmd::Type type);
    int SaveTablesAndParameters();

    // O-word execution helpers (LineExecCls_OWord.cpp, _Blocks.cpp, _Calls.cpp)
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
    SubRecord* EnterTempSub(void (*endCallback)(LineExecCls* exec), const char* shownName);
    int EndAfterScript();
    int RestoreModalGroups(const ModalState& saved);
    int RestoreMachineGroups(const ModalState& saved);
    int RestoreFrameGroups(const ModalState& saved);
    int BuildCatchUpText(SubRecord* record, const AxisVec& start);
    static void EndCatchUp(LineExecCls* exec);

    ExecContext ctx;
    RecordEmitter emitter;
    CommentExec comments;
    CycleExec cycles;
    IoExec io;
    MachineExec machine;
    MoveExec moves;
    std::string reExecuteText;      // text of an interrupted line restored to run on
    CannedCycleState catchUpCycle;  // the silent lines' canned cycle, back after the catch-up's moves
};
}
