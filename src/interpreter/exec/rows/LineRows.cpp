// The command groups of one line, in their fixed order: what is written first
// on the line does not matter, this order does (units before motion, speed
// before spindle start, tool select before tool change). Each row builds its
// interpreter commands from the line's codes and words, runs them, and clears
// its slot and the words it used, so that a line executed again after a
// temporary subroutine does not repeat them. This file holds the rows up to
// the user M codes; LineRows_Frames.cpp and LineRows_Motion.cpp the rest.
#include "interpreter/exec/rows/LineRows.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/LineRunner.h"
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"
#include <cstdarg>

namespace Interpreter
{
using namespace LineExecWords;

LineRows::LineRows(InterpState& state, LineBlock& block, const ParamLookup& lookup, const InterpSetup& setup,
                   ErrorRecorder& errors, MachineExec& machine, FlowExec& flow, LineRunner& runner)
    : state(state), block(block), lookup(lookup), setup(setup), errors(errors), machine(machine), flow(flow),
      runner(runner)
{
}

int LineRows::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ExecResult::FailV(errors, format, args);
    va_end(args);
    return 1;
}

// In a run the engine plans what a line sends from the position the
// interpreter had when it sent it. At a record that synchronises the engine
// the interpreter takes the machine's position instead, and the engine drops
// whatever it holds unread when the two differ: a row after such a record
// waits until the engine has read the position back.
bool LineRows::HoldsBefore(bool present)
{
    if (present && setup.runMode && state.syncEmitted) held = true;
    return held;
}

int LineRows::Run(const InterpCommand& command)
{
    return runner.ExecCmd(command);
}

int LineRows::Setter(int code, int value)
{
    return runner.ExecSetter(code, state.GetLineNumber(), value);
}

int LineRows::ExecRows(bool& ended)
{
    LineBlock& b = block;
    CallLevel& level = state.Level();
    held = false;
    if (HoldsBefore(b.mCodes[MGroupModalState] >= 0)) return 0;
    switch (b.mCodes[MGroupModalState])
    {
        case -1: break;
        case 70: case 73:
            level.savedModal = state.modal;
            level.modalSaved = true;
            level.autoRestore = b.mCodes[MGroupModalState] == 73;
            break;
        case 71: level.modalSaved = false; level.autoRestore = false; break;
        case 72:
            if (!level.modalSaved) return Fail("Modal state can not be restored");
            // A restore that fails leaves a half-restored state: the line fails.
            if (const int rc = flow.RestoreModalState(level.savedModal)) return rc;
            break;
        default: return Fail("Unexpected");
    }
    b.mCodes[MGroupModalState] = -1;
    if (HoldsBefore(b.gCodes[GGroupNonModal] == 90)) return 0;
    if (b.gCodes[GGroupNonModal] == 90)
    {
        if (const int rc = Run(InterpCommand::Make(CmdStopAndSync, state.GetLineNumber()))) return rc;
        b.gCodes[GGroupNonModal] = -1;
    }
    if (const int rc = ExecModalRows()) return rc;
    if (held) return 0;
    if (const int rc = ExecMachineRows(ended)) return rc;
    if (ended || held) return 0;
    if (HoldsBefore(b.gCodes[GGroupNonModal] == 100)) return 0;
    if (b.gCodes[GGroupNonModal] == 100)
    {
        if (const int rc = ExecG10Row()) return rc;
        b.gCodes[GGroupNonModal] = -1;
    }
    if (const int rc = ExecFrameRows()) return rc;
    if (held || HoldsBefore(b.gCodes[GGroupMotion] >= 0)) return 0;
    if (b.gCodes[GGroupMotion] >= 0)
        if (const int rc = ExecMotionRow()) return rc;
    if (HoldsBefore(b.mCodes[MGroupProgramFlow] >= 0)) return 0;
    return ExecProgramFlowRow(ended);
}

// The modal codes and words: units, plane, distance modes, polar mode, cycle return, feed
// mode, feed, spindle mode, spindle speed, tool selection.
int LineRows::ExecModalRows()
{
    LineBlock& b = block;
    struct ModalRow { int group, command; int codes[3]; int values[3]; };
    static const ModalRow rows[] = {
        { GGroupUnits, CmdSetUnits, { 200, 700, -2 }, { 1, 1, 0 } },
        { GGroupPlane, CmdSetPlane, { 170, 190, 180 }, { 0, 1, 2 } },
        { GGroupDistance, CmdSetDistanceMode, { 900, 910, -2 }, { 0, 1, 0 } },
        { GGroupDistanceIJK, CmdSetDistanceModeIJK, { 901, 911, -2 }, { 0, 1, 0 } },
        { GGroupDistanceABC, CmdSetDistanceModeABC, { 902, 912, -2 }, { 0, 1, 0 } },
        { GGroupPolar, CmdSetPolarMode, { 150, 160, -2 }, { 0, 1, 0 } },
        { GGroupCycleReturn, CmdSetCycleReturnMode, { 980, 990, -2 }, { 1, 0, 0 } },
        { GGroupFeedMode, CmdSetFeedMode, { 940, 950, 930 }, { 0, 2, 1 } },
    };
    for (const ModalRow& row : rows)
    {
        int& slot = b.gCodes[row.group];
        if (slot < 0) continue;
        if (HoldsBefore(true)) return 0;
        int k = 0;
        while (k < 3 && row.codes[k] != slot) ++k;
        // Millimetres: G21 and G71.
        if (k == 3 && row.command == CmdSetUnits && (slot == 210 || slot == 710)) k = 2;
        if (k == 3) return Fail("Unexpected");
        if (const int rc = Setter(row.command, row.values[k])) return rc;
        slot = -1;
    }
    const int line = state.GetLineNumber();
    const bool feed = b.f.present && b.gCodes[GGroupNonModal] != 100 && b.gCodes[GGroupMotion] != 320;
    if (HoldsBefore(feed || b.gCodes[GGroupSpindleMode] >= 0 || b.s.present || b.t.present)) return 0;
    if (feed)
    {
        InterpCommand c = InterpCommand::Make(CmdFeedSpeed, line);
        c.d[0] = b.f.value;
        if (const int rc = Run(c)) return rc;
    }
    if (b.gCodes[GGroupSpindleMode] >= 0)
    {
        InterpCommand c = InterpCommand::Make(CmdSetSpindleMode, line);
        if (b.gCodes[GGroupSpindleMode] == 960) { c.i[0] = 1; c.d[0] = b.Get(LineBlock::D, AxisVec::Nan()); }
        else if (b.gCodes[GGroupSpindleMode] != 970) return Fail("Unexpected");
        if (const int rc = Run(c)) return rc;
        if (b.gCodes[GGroupSpindleMode] == 960) Clear(b, "D");
        b.gCodes[GGroupSpindleMode] = -1;
    }
    if (b.s.present)
    {
        InterpCommand c = InterpCommand::Make(CmdSpindleSpeed, line);
        c.d[0] = b.s.value;
        if (const int rc = Run(c)) return rc;
        b.s.present = false;
    }
    if (b.t.present)
    {
        InterpCommand c = InterpCommand::Make(CmdToolSelect, line);
        c.i[0] = RoundToInt(b.t.value);
        if (const int rc = Run(c)) return rc;
        b.t.present = false;
    }
    return 0;
}

int LineRows::OfferScript(int group, bool& taken)
{
    taken = false;
    return flow.RunMCodeScript(block.mCodes[group], taken);
}

// The machine codes: the M codes that an M-code script may replace (tools,
// spindle, coolant, inputs and outputs, enables, user codes).
int LineRows::ExecMachineRows(bool& ended)
{
    LineBlock& b = block;
    const int line = state.GetLineNumber();
    static const int order[] = { MGroupTool,  MGroupSpindle,     MGroupCoolantOff, MGroupMist,
                                 MGroupFlood, MGroupInputOutput, MGroupEnable,     MGroupUser };
    for (int group : order)
    {
        const int code = b.mCodes[group];
        if (code < 0) continue;
        if (HoldsBefore(true)) return 0;
        if (const int rc = OfferScript(group, ended)) return rc;
        if (ended) return 0;
        int rc = 0;
        switch (code)
        {
            case 6: rc = Run(InterpCommand::Make(CmdToolChange, line)); break;
            case 61: rc = Setter(CmdToolSet, RoundToInt(b.Get(LineBlock::Q, 0.0))); Clear(b, "Q"); break;
            case 3: case 4: case 5: rc = Setter(CmdSpindle, code == 3 ? 1 : (code == 4 ? 2 : 0)); break;
            case 9:
                rc = Setter(CmdMist, 0);
                if (rc == 0) rc = Setter(CmdFlood, 0);
                break;
            case 7: rc = Setter(CmdMist, 1); break;
            case 8: rc = Setter(CmdFlood, 1); break;
            case 17: case 18:
                rc = Setter(code == 17 ? CmdMist : CmdFlood, b.Get(LineBlock::P, 0.0) > 0.0 ? 1 : 0);
                Clear(b, "P");
                break;
            default:
                if (group == MGroupInputOutput) rc = ExecIORow();
                else if (group == MGroupEnable) rc = ExecEnableRow();
                else if (group == MGroupUser) continue;      // a user code without a script: reported as unknown
                else rc = Fail("Unexpected");
        }
        if (rc != 0) return rc;
        b.mCodes[group] = -1;
    }
    return 0;
}

// The enables: M48 and M49 switch both overrides; M50 .. M57 one enable each, by P
// (absent or not zero: on).
int LineRows::ExecEnableRow()
{
    LineBlock& b = block;
    const int code = b.mCodes[MGroupEnable];
    const int value = !b.Has(LineBlock::P) || std::fabs(b.Get(LineBlock::P, 0.0)) >= 1e-13 ? 1 : 0;
    int rc;
    switch (code)
    {
        case 48: case 49:
            rc = Setter(CmdSetFeedOverride, code == 48 ? 1 : 0);
            if (rc == 0) rc = Setter(CmdSetSpindleOverride, code == 48 ? 1 : 0);
            break;
        case 50: rc = Setter(CmdSetFeedOverride, value); break;
        case 51: rc = Setter(CmdSetSpindleOverride, value); break;
        case 53: rc = Setter(CmdSetPause, value); break;
        case 54: rc = Setter(CmdSetTHC, value); break;
        case 55: rc = Setter(CmdSetTransform, value); break;
        case 56: rc = Setter(CmdSetWarp, value); break;
        case 57: rc = Setter(CmdSetCustomScripts, value); break;
        default: return Fail("Unexpected");
    }
    Clear(b, "P");
    return rc;
}

// Inputs and outputs: M59 and M62 .. M69, whose words choose the command.
int LineRows::ExecIORow()
{
    LineBlock& b = block;
    const int code = b.mCodes[MGroupInputOutput];
    InterpCommand c = InterpCommand::Make(CmdNone, state.GetLineNumber());
    const int rc = code <= 64 ? BuildOutputCommand(code, c) : BuildBusCommand(code, c);
    if (rc != 0) return rc;
    const int run = Run(c);
    Clear(b, "PQERHLD");
    return run;
}

namespace
{
struct Words
{
    const LineBlock& b;
    bool Has(LineBlock::Word w) const { return b.Has(w); }
    int Int(LineBlock::Word w) const { return RoundToInt(b.Get(w, 0.0)); }
    double Value(LineBlock::Word w, double fallback) const { return b.Get(w, fallback); }
};

void Ints(InterpCommand& c, std::initializer_list<int> values)
{
    int k = 0;
    for (int v : values) c.i[k++] = v;
}
}

// M59 wait for input, M62 output, M63 PWM or servo, M64 SPI expansion port.
int LineRows::BuildOutputCommand(int code, InterpCommand& c)
{
    using W = LineBlock;
    const Words w{ block };
    auto unused = [this](const char* letter) { return Fail("'%s' word without command that uses it", letter); };
    switch (code)
    {
        case 59: c.code = CmdInputWait; Ints(c, { w.Int(W::P) }); return 0;
        case 62: c.code = CmdOutput; Ints(c, { w.Int(W::P), w.Int(W::Q) }); return 0;
        case 63:
            if (w.Has(W::R))
            {
                if (w.Has(W::Q)) return unused("Q");
                if (w.Has(W::E)) return unused("E");
                c.code = CmdOutputServo;
                Ints(c, { w.Int(W::P) });
                c.d[0] = w.Value(W::R, 0.0);
                return 0;
            }
            if (!w.Has(W::Q)) return Fail("Command '%s' without required '%s' word", "M63", "Q");
            c.code = CmdOutputPWM;
            Ints(c, { w.Int(W::P) });
            c.d[0] = w.Value(W::Q, 0.0);
            c.d[1] = w.Value(W::E, 50.0);
            return 0;
        case 64:
            if (w.Has(W::L) && w.Int(W::L) == 0)
            {
                for (const char* letter : { "P", "Q", "E" })
                    if (HasLetter(block, letter[0])) return unused(letter);
                c.code = CmdOutputSPI;
                Ints(c, { w.Int(W::H), 0, 0 });
            }
            else if (w.Has(W::E))
            {
                c.code = CmdOutputSPIparam;
                Ints(c, { w.Int(W::H), w.Int(W::Q), w.Int(W::E), w.Has(W::L) ? w.Int(W::L) : w.Int(W::E) });
            }
            else if (w.Has(W::P))
            {
                c.code = CmdOutputSPIpin;
                Ints(c, { w.Int(W::H), w.Int(W::P), w.Value(W::Q, 0.0) > 0.0 ? 1 : 0, w.Has(W::L) ? w.Int(W::L) : 1 });
            }
            else
            {
                c.code = CmdOutputSPI;
                Ints(c, { w.Int(W::H), w.Int(W::Q), w.Has(W::L) ? w.Int(W::L) : -1 });
            }
            return 0;
        default: return Fail("Unexpected");
    }
}

// M65 serial output, M66 I2C, M67 input, M68 SPI input, M69 auxiliary input.
int LineRows::BuildBusCommand(int code, InterpCommand& c)
{
    using W = LineBlock;
    const Words w{ block };
    auto unused = [this](const char* letter) { return Fail("'%s' word without command that uses it", letter); };
    switch (code)
    {
        case 65:
            if (w.Has(W::E)) { c.code = CmdOutputTXparam; Ints(c, { w.Int(W::Q), w.Int(W::E) }); }
            else { c.code = CmdOutputTX; Ints(c, { w.Int(W::Q) }); }
            return 0;
        case 66:
            if (w.Has(W::E) && w.Has(W::R))
            {
                if (!w.Has(W::D)) return Fail("Command '%s' without required '%s' word", "M66", "D");
                c.code = CmdOutputI2Cparam;
                Ints(c, { w.Int(W::H), w.Int(W::Q), w.Int(W::E), w.Int(W::R), w.Int(W::D) });
            }
            else if (w.Has(W::E))
            {
                if (w.Has(W::D)) return unused("D");
                c.code = CmdOutputI2Cparam;
                Ints(c, { w.Int(W::H), w.Int(W::Q), w.Int(W::E), 0, 0 });
            }
            else
            {
                if (w.Has(W::R)) return unused("R");
                if (w.Has(W::D)) return unused("D");
                c.code = CmdOutputI2C;
                Ints(c, { w.Int(W::H), w.Int(W::Q) });
            }
            return 0;
        case 67: c.code = CmdInput; Ints(c, { w.Int(W::P), w.Int(W::Q) }); return 0;
        case 68:
            if (w.Has(W::P))
            {
                if (w.Has(W::E)) return unused("E");
                c.code = CmdInputSPIpin;
                Ints(c, { w.Int(W::H), w.Int(W::P), w.Int(W::Q) });
            }
            else
            {
                c.code = CmdInputSPI;
                Ints(c, { w.Int(W::H), w.Int(W::Q), w.Value(W::E, 0.0) > 1.0 ? w.Int(W::E) : 1 });
            }
            return 0;
        case 69: c.code = CmdInputAux; Ints(c, { w.Int(W::P), w.Int(W::Q) }); return 0;
        default: return Fail("Unexpected");
    }
}
}
