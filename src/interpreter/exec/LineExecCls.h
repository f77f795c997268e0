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
// outputs), CycleExec (exec/cycles: drilling, circles, pockets), CommentExec
// (exec/comments: comment commands, scripts, program dialogs) and FlowExec
// (exec/flow: program begin and end, O-words, calls, temporary subroutines,
// the start-line catch-up, the modal restore). The executor owns them, and
// the command table (LineExecCls_Dispatch.cpp) points each command at its
// group's handler; a group runs another group's handler as a step through
// the table (HandlerCaller), never directly. LineRows (exec/rows) turns the
// line's codes and words into commands in their fixed order. The executor
// itself keeps the line's steps (LineExecCls.cpp: the word check, the run's
// first and last line, assignments, calls, scripts, comments, the rows, the
// codes nothing took) and the table; the rows and the flow group run
// commands, and the flow group the interrupted line again, through it
// (LineRunner).

// Threads: one per interpreter, used on that interpreter's thread only.

#include "interpreter/state/InterpCommand.h"
#include "interpreter/params/CommandRunner.h"
#include "interpreter/exec/ExecContext.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/comments/CommentExec.h"
#include "interpreter/exec/cycles/CycleExec.h"
#include "interpreter/exec/machine/IoExec.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/exec/moves/MoveExec.h"
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/exec/rows/LineRows.h"
#include "interpreter/exec/HandlerCaller.h"
#include "interpreter/exec/LineRunner.h"
#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include <string>

struct SubRecord;
namespace juce { class String; }

namespace Interpreter
{
class LineExecCls : public CommandRunner, public HandlerCaller, public LineRunner
{
public:
    /// `context` refers to the parts of the interpreter that owns the executor.
    explicit LineExecCls(const ExecContext& context);
    ~LineExecCls();
    LineExecCls(const LineExecCls&) = delete;
    LineExecCls& operator=(const LineExecCls&) = delete;

    // ---- one line, one command
    /// 0 the line is done; -1 the program has ended; else an error code.
    int ExecLine() override;
    /// Runs one command through its handler; counts it on the parsed line.
    int ExecCmd(const InterpCommand& command) override;
    int ExecStraightMove(int command, int line, int code, const AxisVec& words, bool machine, double polarAngle,
                         double polarDistance, double F) override;
    /// Runs a command's handler as a step of another handler: without the
    /// counting and the end of a running canned cycle that ExecCmd adds.
    int CallHandler(const InterpCommand& command) override;
    /// A command a system parameter write stands for: run through ExecCmd at
    /// once, since the writer answers with its result.
    int RunRequestedCommand(const InterpCommand& command) override { return ExecCmd(command); }
    /// Whether lines that only move (see IsPlainMoveLine) take the short way
    /// through the line; on by default. Tests turn it off to compare the two
    /// ways line by line.
    void SetPlainMovePath(bool on) { plainMovePath = on; }

    // ---- the emission path (emit/RecordEmitter.h)
    RecordEmitter& Emitter() { return emitter; }
    /// Empties the pending chain: as one merged line, or each line as queued.
    int FlushPendingMoves(bool separately) { return emitter.FlushPendingMoves(separately); }

    // ---- the program frame and the temporary subroutines: the motion
    //      engine's entries into the flow group (flow/FlowExec.h)
    FlowExec& Flow() { return flow; }
    const FlowExec& Flow() const { return flow; }
    int Cmd_StopAndSync(int line) { return flow.Cmd_StopAndSync(line); }
    int Cmd_Pause(int line, bool optional) { return flow.Cmd_Pause(line, optional); }
    int Cmd_Clear() { return flow.Cmd_Clear(); }
    int Cmd_Raw(MotionCmd::Data& record) { return flow.Cmd_Raw(record); }
    int Cmd_Program_Begin() { return flow.Cmd_Program_Begin(); }
    /// The rest of a canned cycle that stopped the program (G88), run before
    /// the next line.
    int ResumeCycle() { return cycles.ResumeCycle(); }
    int Cmd_Program_End(int mode) { return flow.Cmd_Program_End(mode); }
    /// The modal state back to `before` after a code text that ended early.
    void RestoreAfterEarlyEnd(const ModalState& target, const ModalState& executed)
    {
        flow.RestoreAfterEarlyEnd(target, executed);
    }
    EarlyEndSave SaveAfterEarlyEnd() { return flow.SaveAfterEarlyEnd(); }
    /// Runs a text (lines separated by line feeds) before the next program
    /// line, as a temporary subroutine; null when it cannot be entered.
    SubRecord* CreateTempSubFromText(const juce::String& text) { return flow.CreateTempSubFromText(text); }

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

    // ---- comments, scripts and program dialogs (comments/CommentExec.h)
    CommentExec& Comments() { return comments; }
    /// Carries out the line reader's request to show the pending dialog.
    int ShowRequestedDialog() { return comments.ShowRequestedDialog(); }

private:
    friend struct CommandTable;

    /// Any motion but a canned cycle's own ends a running canned cycle.
    void EndCannedCycle();

    // line execution steps (LineExecCls.cpp)
    /// `plainRead`: the reader read the whole line in its short loop.
    bool IsPlainMoveLine(bool plainRead) const;
    int ExecPlainMoveLine();
    int CheckWords();
    int CheckFirstAndLastLine(bool& done);
    int ApplyAssignments();
    int ExecMacroCall(bool& done);
    int ExecLeftovers();
    int HoldLine();
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Pass(const char* function, int code);

    ExecContext ctx;
    RecordEmitter emitter;
    CommentExec comments;
    CycleExec cycles;
    IoExec io;
    MachineExec machine;
    MoveExec moves;
    FlowExec flow;
    LineRows rows;
    bool plainMovePath = true;
    std::string heldText;   // the text of a held line (HoldLine)
};
}
