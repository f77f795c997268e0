#pragma once
// The executor's comment group: comment commands (messages, prints, log and
// probe files, external programs as Comment records; parameter lists), script
// lines for the interpreter's JavaScript context, and the program dialog a
// line has declared.
//
// Results as everywhere in the executor: 0 success, else an error code with
// the error recorded.
//
// Threads: the interpreter's own thread.

class InterpState;
struct LineBlock;
struct InterpSetup;
class ScriptContext;

namespace Interpreter
{
class ErrorRecorder;
class RecordEmitter;

class CommentExec
{
public:
    CommentExec(InterpState& state, LineBlock& block, const InterpSetup& setup, ScriptContext& script,
                ErrorRecorder& errors, RecordEmitter& emitter);
    CommentExec(const CommentExec&) = delete;
    CommentExec& operator=(const CommentExec&) = delete;

    /// The comment of the line, when it starts with a command keyword.
    int ExecCommentCommand();
    /// Adds the line's script text; runs the script once it is complete. The
    /// caller advances to the next line on success.
    int ExecScriptLine();
    /// Shows the pending program dialog: 0 when there is none, dialogs are off
    /// or the operator confirmed; 2 cancelled or stopped.
    int ShowDlg();
    /// Carries out the line reader's request to show the pending dialog (the
    /// block's `dialogRequested`) and uses the declaration up: ShowDlg's codes.
    int ShowRequestedDialog();

private:
    InterpState& state;
    LineBlock& block;
    const InterpSetup& setup;
    ScriptContext& script;
    ErrorRecorder& errors;
    RecordEmitter& emitter;
};
}
