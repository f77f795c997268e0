#pragma once
// An interpreter's execution state: call levels, numbered and named
// parameters, modal state, positions and the control-flow bookkeeping.
//
// Threads: driven by the thread that runs the interpreter; the program-wide
// interpreter's state is also read (never written) by the message thread for
// display, and its global named table is shared under that table's own lock.

#include "interpreter/state/CallLevel.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/text/IString.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/tables/ChangeJournal.h"
#include "interpreter/geometry/NurbsCurve.h"
#include "interpreter/state/SubTable.h"
#include "core/AxisVec.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct InterpSettings;

/// A control block (or a subroutine definition) the pre-scan saw opened and
/// not yet closed: its label, its O-word kind (1 sub, 8 if, 12 do, 13 while,
/// 15 repeat), its line index and text. A block still open at the end of the
/// scan is an error before the program runs; the executor would only run off
/// the end of the lines and stop as if the program were whole.
struct ScannedOBlock
{
    std::string label;
    int kind = 0;
    int line = 0;
    std::string text;
};

/// The O-word and subroutine control state the line reader consults.
struct OWordState
{
    IString name;
    double value = 0.0;         // NaN when unset
    IString skipTarget;         // set while the executor passes lines over
    int sequenceTarget = 0;     // an N number up to which lines are passed over, 0 = none
    int blockDepth = 0;         // control blocks opened and not yet closed
    SubTable subs;              // subroutine definitions and open blocks
    std::vector<ScannedOBlock> scannedBlocks;     // the pre-scan's open blocks, innermost last
};

class InterpState
{
public:
    static constexpr int levelCount = 101;
    static constexpr int paramCount = 5001;     // #0 .. #5000

    InterpState();

    /// Resets the call levels (level 0 unnamed) and the control-flow state;
    /// with `full` also the parameters, the modal state, the cycle state and
    /// the positions (defaults from `settings`).
    void Reset(bool full, const InterpSettings& settings);
    /// Every level empty, modal copies at their defaults.
    void ResetLevels(const InterpSettings& settings);

    /// The active call level (level 0 when currentLevel is outside 0..100).
    CallLevel& Level() { return currentLevel >= 0 && currentLevel < levelCount ? levels[currentLevel] : levels[0]; }
    const CallLevel& Level() const
    {
        return currentLevel >= 0 && currentLevel < levelCount ? levels[currentLevel] : levels[0];
    }
    Interpreter::LineListCls* CurrentText() const { return Level().text; }
    int CurrentLineCounter() const { return Level().lineCounter; }
    void AdvanceLine() { ++Level().lineCounter; }
    void SetLineCounter(int n) { Level().lineCounter = n; }
    /// The line number command records carry: -1 outside the program, else the
    /// main program's current line.
    int GetLineNumber() const { return OutOfProgramFlag ? -1 : levels[0].lineCounter; }
    /// A write of numbered parameter n (0..5000) by a line: the journal
    /// hears of it first.
    void SetParam(int n, double value)
    {
        journal.Numbered(n, params[n]);
        params[n] = value;
    }
    /// A write by the controller or the operator: a fact no undo of the run
    /// takes back.
    void SetParamOutside(int n, double value)
    {
        journal.NumberedSetOutside(n);
        params[n] = value;
    }

    int readingState = 0;       // 0 before the first line, 1 reading, 2 in a script block
    /// The main program's line whose "%" ended the program, -1 while none
    /// did: an early "%" (one below a line added above the opening one)
    /// leaves every line after it unrun, which the load must say.
    int delimiterEndRow = -1;
    /// A run said the lines that early "%" leaves unrun (once: the end is
    /// met again while the machine finishes).
    bool delimiterEndSaid = false;
    int currentLevel = 0;       // 0..100, -1 while a definition's body is passed over
    CallLevel levels[levelCount];
    OWordState oword;
    std::unique_ptr<GCodeDialog> pendingDialog;    // declared by comments, shown at the next ordinary line
    bool EmissionEnabled = true;
    ModalState ProgramBeginModalCopy;
    bool OutOfProgramFlag = false;
    int reserved = 0;
    int MoveCount = 0;
    // The run's first move was an arc: it began where the run began, so its
    // shape, and whether it is valid at all, depend on that position.
    bool firstMoveArc = false;
    int executedLines = 0;      // lines the executor ran (or counted) to their end
    double params[paramCount];
    // The changes a machine run's lines make to the parameters and tables
    // (ChangeJournal); the named tables report to it themselves.
    ChangeJournal journal;
    NamedParamTable globals;
    ModalState modal;
    CannedCycleState cycle;
    CycleResume cycleResume;    // a G88 waiting for the program to go on
    // In a run the engine reads the machine's position back at a record that
    // synchronises it (MotionCmd::Data::SynchronisesEngine); what the line
    // does after such a record waits until it has (LineExecCls::ExecLine).
    bool syncEmitted = false;   // such a record went out since ProcessLine began
    bool lineHeld = false;      // the parsed line stopped there; the next ProcessLine runs its rest
    // In a run a program dialog opens once the machine has done every move
    // before it: the line stops before its dialog, and the next ProcessLine
    // (after the engine has synchronised) shows it and reads on.
    bool dialogHeld = false;
    bool runOpen = false;       // Cmd_Program_Begin has opened the run that Reset ended
    // The run's program end has written the changed tables and the
    // persistent parameters. In a machine run the interpreter reaches the
    // end ahead of the machine: a stop after it writes them again.
    bool endSaved = false;
    // The stored files that end wrote (bits: 1 coordinate systems, 2 tool
    // table, 4 parameters); the others hold nothing of the run.
    unsigned endWritten = 0;
    NurbsCurve spline;          // control points of the spline moves (G5, G5.1, G5.2 .. G5.3)
    AxisVec PlannedPosition;
    AxisVec MachinePosition;
    AxisVec WorkPosition;
    /// The height (machine Z, mm) at which the run last traversed at rapid
    /// across the work: the higher end of the last rapid move that moved any
    /// axis but Z, with or without output, counting only heights the program
    /// chose (see `zFromProgram`). NaN until the run has made one. A run from
    /// a later line crosses to its start no lower than this.
    double traverseZ = AxisVec::Nan();
    /// The tool length (Z of the tool offset, mm) in force when `traverseZ`
    /// was taken: a tool of another length crosses with its tip as high.
    double traverseToolZ = AxisVec::Nan();
    /// Whether a move of the run has changed Z: before that, Z is where the
    /// machine stood when the run began, not a height of the program. A
    /// change of the tool length in force takes it back: the Z the tip then
    /// stands at is the last tool's height, not one the program chose for
    /// this tool.
    bool zFromProgram = false;
    /// The rapid being emitted comes from a line that names Z: its height is
    /// the program's choice even where Z does not move.
    bool rapidNamesZ = false;
    /// The tool length (mm) in force when `zFromProgram` was last set.
    double zChosenToolZ = AxisVec::Nan();
    /// Per tool in the spindle (`ModalState::currentTool`), the machine Z at
    /// which the run last crossed with it, as `traverseZ`: that tool's tip
    /// was clear of the work there.
    std::vector<std::pair<int, double>> crossingByTool;
    /// The run has traversed only at the height it began at: the next height
    /// the program goes to at rapid is the one it crosses at.
    bool crossingHeightOpen = false;
    /// The feed (mm/min) of the run's last feed line that lowered Z and moved
    /// nothing else: how fast the program itself goes into the work. NaN
    /// until the run has made one. A run from a later line enters its start
    /// at this feed.
    double plungeFeed = AxisVec::Nan();
    /// A run from a later line has changed tools first: its approach to the
    /// start follows when the interrupted start line runs again.
    bool catchUpApproachDue = false;
};
