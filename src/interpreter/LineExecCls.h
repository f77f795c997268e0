#pragma once
// STAND-IN for the line executor and its Cmd_* handlers. It does only what the
// line reader's results need to take effect: the pending parameter assignments
// are applied after the line, the level's line counter moves on, and a
// program end (M2, M30, the closing "%") ends the run. Codes and words are not
// acted on yet.

namespace Interpreter
{
class InterpCls;

class LineExecCls
{
public:
    explicit LineExecCls(InterpCls* owner) : owner(owner) {}

    /// 0 when the line is done, -1 at program end, else an error code.
    int ExecLine();
    /// Shows the pending program dialog; 0 when there is none (stand-in: the
    /// dialog is simply accepted).
    int ShowDlg() { return 0; }

private:
    void ApplyAssignments();
    InterpCls* owner;
};
}
