// ExecCmd: one table row per interpreter command code, from the command's
// argument slots (InterpCommand.h) to its Cmd_* handler. Every code has its
// handler; a new command code means a new handler and its row.
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/ErrorRecorder.h"

namespace Interpreter
{
// Runs an interpreter command by using its code as the index into a table of small adapter
// functions, which pass the command's generic slots as the plain arguments of a handler in the
// flow, machine, moves, cycles or io member. ExecCmd is the full route: it counts the command,
// ends a running canned cycle before a motion, then calls the row. CallHandler calls the row
// alone, and ExecStraightMove repeats ExecCmd's steps for rapids and feed lines without needing a
// command object. The handler's result goes back to the caller unchanged.
struct CommandTable
{
    using Run = int (*)(LineExecCls&, const InterpCommand&);
    // A row does not hold its command code, so its position in the table is the only link between
    // the two.
    struct Row
    {
        // Not a unique key: sixteen rows share "Cmd_SetModal", and the row of code 0 has an empty
        // name.
        const char* name;
        // Called without a null test, so each row must supply a function, even one that does
        // nothing.
        Run run;
    };
    // The size comes from the command count: one row too many does not compile, but a missing row
    // would only leave a null pointer at the end of the table.
    static const Row rows[InterpCommandCodeCount];

    // Makes code 0 a successful no-op; ExecCmd still counts it.
    static int None(LineExecCls&, const InterpCommand&) { return 0; }
    // Serves sixteen codes, so the code itself is passed on to tell them apart. The value is in
    // i[0], the slot that LineRunner::ExecSetter fills.
    static int Setter(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_SetModal(c.code, c.line, c.i[0]); }
    static int Dummy(LineExecCls& x, const InterpCommand& c) { return x.flow.Cmd_Dummy(c.line); }
    // The handler takes no arguments, not even the line number.
    static int Begin(LineExecCls& x, const InterpCommand&) { return x.flow.Cmd_Program_Begin(); }
    static int Cycle(LineExecCls& x, const InterpCommand& c) { return x.cycles.ExecCannedCycle(c); }
    static int End(LineExecCls& x, const InterpCommand& c) { return x.flow.Cmd_Program_End(c.i[0]); }
    static int Sync(LineExecCls& x, const InterpCommand& c) { return x.flow.Cmd_StopAndSync(c.line); }
    // A flag travels in a whole-number slot and any nonzero value means true, so 1 and 2 act
    // alike. The other flags in this table are read the same way.
    static int Pause(LineExecCls& x, const InterpCommand& c) { return x.flow.Cmd_Pause(c.line, c.i[0] != 0); }
    static int Feed(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_FeedSpeed(c.line, c.d[0]); }
    static int MachinePos(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_Set_MachinePosition(c.line, c.axes); }
    static int ToolTable(LineExecCls& x, const InterpCommand& c)
    {
        // Each kind of slot is numbered from 0 on its own, so i[0] and d[0] are separate values.
        // Code that fills a command must use the same positions as the adapter reads.
        return x.machine.Cmd_Set_ToolTable(c.line, c.i[0], c.axes, c.d[0], c.d[1], c.d[2]);
    }
    static int SetSystem(LineExecCls& x, const InterpCommand& c)
    {
        return x.machine.Cmd_Set_CoordinateSystem(c.line, c.i[0], c.axes, c.d[0], c.i[1] != 0);
    }
    static int Transformation(LineExecCls& x, const InterpCommand& c)
    {
        // Six neighbouring arguments of the same type: a swapped pair would still compile and give
        // a different transformation.
        return x.machine.Cmd_Set_Transformation(c.line, c.i[0], c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]);
    }
    static int System(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_CoordinateSystem(c.line, c.i[0]); }
    static int WorkOffset(LineExecCls& x, const InterpCommand& c)
    {
        return x.machine.Cmd_WorkOffset(c.line, c.axes, c.i[0] != 0, c.i[1] != 0);
    }
    static int ToolOffset(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolOffset(c.line, c.axes); }
    static int AxisOffset(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_AxisOffset(c.line, c.axes); }
    static int Scale(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_AxisScale(c.line, c.p[0], c.p[1]); }
    static int Rotation(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_AxisRotation(c.line, c.p[0], c.d[0]); }
    static int ToolComp(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolCompensation(c.line, c.i[0], c.d[0]); }
    static int Blend(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_BlendMode(c.line, c.i[0], c.d[0], c.d[1]); }
    static int Home(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_SetHome(c.line, c.i[0], c.axes); }
    static int Motion(LineExecCls& x, const InterpCommand& c) { return x.moves.Cmd_MotionMode(c.line, c.i[0]); }
    static int Rapid(LineExecCls& x, const InterpCommand& c)
    {
        // ExecStraightMove makes this call directly with its own arguments, and the one in Line as
        // well, so a change to either argument list has to be made there too.
        return x.moves.Cmd_MoveRapid(c.line, c.i[0], c.axes, c.i[1] != 0, c.d[0], c.d[1]);
    }
    static int Line(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_MoveLine(c.line, c.i[0], c.axes, c.i[1] != 0, c.d[0], c.d[1], c.d[2], c.d[3]);
    }
    static int Cubic(LineExecCls& x, const InterpCommand& c)
    {
        // No motion code is passed for a spline, so the flag is in i[0] here and not in i[1] as
        // for a rapid or a line.
        return x.moves.Cmd_MoveCubicSpline(c.line, c.axes, c.p[0], c.p[1], c.i[0] != 0);
    }
    static int Quadratic(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_MoveQuadraticSpline(c.line, c.axes, c.p[0], c.i[0] != 0);
    }
    static int NurbsAdd(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_MoveNURBSSplineAdd(c.line, c.axes, c.d[0], c.d[1], c.i[0] != 0);
    }
    // Carries only the line and a flag; axes and numbers travel with the NurbsAdd commands.
    static int Nurbs(LineExecCls& x, const InterpCommand& c) { return x.moves.Cmd_MoveNURBSSpline(c.line, c.i[0] != 0); }
    static int Circle(LineExecCls& x, const InterpCommand& c)
    {
        // Handled by the cycles member like a canned cycle, yet its code lies in the range for
        // which ExecCmd ends a running cycle.
        return x.cycles.Cmd_MoveCircle(c.line, c.i[0] != 0, c.d[0], c.d[1], c.d[2], c.d[3], c.i[1] != 0, c.i[2] != 0);
    }
    static int Probe(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_MoveProbe(c.line, c.i[0], c.axes, c.i[1], c.i[2], c.i[3] != 0, c.d[0]);
    }
    static int SpindleMode(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_SetSpindleMode(c.line, c.i[0], c.d[0]); }
    static int SpindleSpeed(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_SpindleSpeed(c.line, c.d[0]); }
    static int ToolSelect(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolSelect(c.line, c.i[0]); }
    static int ToolCurrent(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolCurrent(c.line, c.i[0]); }
    static int ToolChange(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolChange(c.line); }
    static int ToolSet(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_ToolSet(c.line, c.i[0]); }
    static int Spindle(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_Spindle(c.line, c.i[0]); }
    static int Mist(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_Mist(c.line, c.i[0]); }
    static int Flood(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_Flood(c.line, c.i[0]); }
    static int InputWait(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_InputWait(c.line, c.i[0]); }
    static int Output(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_Output(c.line, c.i[0], c.i[1]); }
    static int PWM(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputPWM(c.line, c.i[0], c.d[0], c.d[1]); }
    static int Servo(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputServo(c.line, c.i[0], c.d[0]); }
    static int SPI(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputSPI(c.line, c.i[0], c.i[1], c.i[2]); }
    static int SPIpin(LineExecCls& x, const InterpCommand& c)
    {
        // Only i[2] becomes a flag; i[3] after it stays a whole number. InputSPIpin passes its own
        // i[2] unconverted.
        return x.io.Cmd_OutputSPIpin(c.line, c.i[0], c.i[1], c.i[2] != 0, c.i[3]);
    }
    static int SPIparam(LineExecCls& x, const InterpCommand& c)
    {
        return x.io.Cmd_OutputSPIparam(c.line, c.i[0], c.i[1], c.i[2], c.i[3]);
    }
    static int TX(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputTX(c.line, c.i[0]); }
    static int TXparam(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputTXparam(c.line, c.i[0], c.i[1]); }
    static int I2C(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_OutputI2C(c.line, c.i[0], c.i[1]); }
    static int I2Cparam(LineExecCls& x, const InterpCommand& c)
    {
        return x.io.Cmd_OutputI2Cparam(c.line, c.i[0], c.i[1], c.i[2], c.i[3], c.i[4]);
    }
    static int Input(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_Input(c.line, c.i[0], c.i[1]); }
    static int InputSPI(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_InputSPI(c.line, c.i[0], c.i[1], c.i[2]); }
    static int InputSPIpin(LineExecCls& x, const InterpCommand& c)
    {
        return x.io.Cmd_InputSPIpin(c.line, c.i[0], c.i[1], c.i[2]);
    }
    static int InputAux(LineExecCls& x, const InterpCommand& c) { return x.io.Cmd_InputAux(c.line, c.i[0], c.i[1]); }
    static int Dwell(LineExecCls& x, const InterpCommand& c) { return x.machine.Cmd_Dwell(c.line, c.d[0], c.i[0] != 0); }
    static int HomeGoTo(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_Home_GoTo(c.line, c.i[0], c.axes, c.i[1] != 0);
    }
    static int Arc(LineExecCls& x, const InterpCommand& c)
    {
        // The slots are interleaved to suit the handler: the whole number i[2] stands between d[2]
        // and the flag i[3], and d[3] comes last. Follow the handler's parameter order here, not
        // the slot numbers.
        return x.moves.Cmd_MoveArc(c.line, c.i[0], c.i[1] != 0, c.axes, c.p[0], c.d[0], c.d[1], c.d[2], c.i[2],
                             c.i[3] != 0, c.d[3]);
    }
    static int Synch(LineExecCls& x, const InterpCommand& c)
    {
        return x.moves.Cmd_MoveSynch(c.line, c.i[0], c.axes, c.d[0], c.i[1] != 0, c.i[2] != 0);
    }
};

// Row n serves code n, so inserting or moving a row shifts the codes behind it; the numbers at the
// right mark every fifth row for checking. For example, index 64 selects Line and so Cmd_MoveLine.
// The modal setters stand at 6 to 13, 39 to 45 and 53. Rows 60 (Cmd_SetHome) to 72 (Cmd_MoveProbe)
// are the span that ExecCmd treats as ending a canned cycle, so a new row placed between them gets
// that effect too.
const CommandTable::Row CommandTable::rows[InterpCommandCodeCount] = {
    { "", None },                                   // 0
    { "Cmd_Dummy", Dummy },
    { "Cmd_Program_Begin", Begin },
    { "Cmd_Program_End", End },
    { "Cmd_StopAndSync", Sync },
    { "Cmd_Pause", Pause },                         // 5
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },                     // 10
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_FeedSpeed", Feed },
    { "Cmd_SetSpindleMode", SpindleMode },          // 15
    { "Cmd_SpindleSpeed", SpindleSpeed },
    { "Cmd_ToolSelect", ToolSelect },
    { "Cmd_ToolCurrent", ToolCurrent },
    { "Cmd_ToolChange", ToolChange },
    { "Cmd_ToolSet", ToolSet },                     // 20
    { "Cmd_Spindle", Spindle },
    { "Cmd_Mist", Mist },
    { "Cmd_Flood", Flood },
    { "Cmd_InputWait", InputWait },
    { "Cmd_Output", Output },                       // 25
    { "Cmd_OutputPWM", PWM },
    { "Cmd_OutputServo", Servo },
    { "Cmd_OutputSPI", SPI },
    { "Cmd_OutputSPIpin", SPIpin },
    { "Cmd_OutputSPIparam", SPIparam },             // 30
    { "Cmd_OutputTX", TX },
    { "Cmd_OutputTXparam", TXparam },
    { "Cmd_OutputI2C", I2C },
    { "Cmd_OutputI2Cparam", I2Cparam },
    { "Cmd_Input", Input },                         // 35
    { "Cmd_InputSPI", InputSPI },
    { "Cmd_InputSPIpin", InputSPIpin },
    { "Cmd_InputAux", InputAux },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },                     // 40
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },
    { "Cmd_SetModal", Setter },                     // 45
    { "Cmd_Set_MachinePosition", MachinePos },
    { "Cmd_Set_ToolTable", ToolTable },
    { "Cmd_Set_CoordinateSystem", SetSystem },
    { "Cmd_Set_Transformation", Transformation },
    { "Cmd_CoordinateSystem", System },             // 50
    { "Cmd_WorkOffset", WorkOffset },
    { "Cmd_ToolOffset", ToolOffset },
    { "Cmd_SetModal", Setter },
    { "Cmd_AxisOffset", AxisOffset },
    { "Cmd_AxisScale", Scale },                     // 55
    { "Cmd_AxisRotation", Rotation },
    { "Cmd_ToolCompensation", ToolComp },
    { "Cmd_BlendMode", Blend },
    { "Cmd_Dwell", Dwell },
    { "Cmd_SetHome", Home },                        // 60
    { "Cmd_Home_GoTo", HomeGoTo },
    { "Cmd_MotionMode", Motion },
    { "Cmd_MoveRapid", Rapid },
    { "Cmd_MoveLine", Line },
    { "Cmd_MoveArc", Arc },                         // 65
    { "Cmd_MoveCubicSpline", Cubic },
    { "Cmd_MoveQuadraticSpline", Quadratic },
    { "Cmd_MoveNURBSSplineAdd", NurbsAdd },
    { "Cmd_MoveNURBSSpline", Nurbs },
    { "Cmd_MoveCircle", Circle },                   // 70
    { "Cmd_MoveSynch", Synch },
    { "Cmd_MoveProbe", Probe },  
    { "Cmd_CannedCycle", Cycle },                   // 73
};

// Inline and defined in this source file, so it can be called only from here. It does not ask
// whether a cycle is running: with none active it just writes the same state again.
inline void LineExecCls::EndCannedCycle()
{
    ctx.state.cycle.code = 800;
    // Not-a-number instead of zero, because zero would be a usable value and could pass for a word
    // of the next cycle.
    for (double& v : ctx.state.cycle.values) v = AxisVec::Nan();
}

// Runs a handler without ExecCmd's side effects: nothing is counted and the cycle state stays as
// it is. A rapid sent this way moves through Cmd_MoveRapid while the stored cycle code and values
// survive.
int LineExecCls::CallHandler(const InterpCommand& command)
{
    const int code = command.code;
    // The range test has to come before the table is indexed. A canned cycle gets the same error
    // as an unknown code; ExecCmd is the route that accepts it.
    if (code < 0 || code >= InterpCommandCodeCount || code == CmdCannedCycle)
        return ctx.errors.SetError(1, "ExecCmd", true, "Unexpected");
    return CommandTable::rows[code].run(*this, command);
}

int LineExecCls::ExecCmd(const InterpCommand& command)
{
    // Counted before the checks, so a refused code is counted as well.
    ++ctx.block.commandsExecuted;
    const int code = command.code;
    // InterpCommandCodeCount itself is already one past the last row, hence >=. Returning here
    // also leaves a running cycle untouched.
    if (code < 0 || code >= InterpCommandCodeCount) return ctx.errors.SetError(1, "ExecCmd", true, "Unexpected");
    // Leaves before the reset below, so the stored cycle code and values are still in place when
    // ExecCannedCycle runs.
    if (code == CmdCannedCycle) return cycles.ExecCannedCycle(command);
    // Relies on the numeric order of the codes, both ends included: a dwell (row 59) keeps the
    // cycle, setting home (60) or a rapid (63) ends it. The reset comes before the handler, so a
    // motion that then fails has still ended the cycle.
    if (code >= CmdSetHome && code <= CmdMoveProbe) EndCannedCycle();
    return CommandTable::rows[code].run(*this, command);
}

// Callers must pass one of the two codes, since anything other than CmdMoveRapid runs as a feed
// line. No range test is needed because `command` never indexes the table.
int LineExecCls::ExecStraightMove(int command, int line, int code, const AxisVec& words, bool machine,
                                  double polarAngle, double polarDistance, double F)
{
    // ExecCmd's steps for these two codes, then their table rows.
    ++ctx.block.commandsExecuted;
    // Unconditional, since both codes lie in ExecCmd's range of cycle-ending commands.
    EndCannedCycle();
    // The rapid handler has no parameter for F, so F is ignored on this path.
    if (command == CmdMoveRapid) return moves.Cmd_MoveRapid(line, code, words, machine, polarAngle, polarDistance);
    // Not-a-number takes the place of d[2] in the Line row and means that no explicit speed is
    // given; F takes the place of d[3].
    return moves.Cmd_MoveLine(line, code, words, machine, polarAngle, polarDistance, AxisVec::Nan(), F);
}
}
