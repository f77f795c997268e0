// The command groups of a line from G10 on: tables and settings (G10),
// coordinate system, offsets, scaling, rotation, tool compensation, blending,
// dwell, stored homes, and the program flow codes (M0, M1, M2, M30); the
// motion of the line is in LineRows_Motion.cpp.
#include "interpreter/exec/rows/LineRows.h"
#include "core/Axis.h"
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"

namespace Interpreter
{
using namespace LineExecWords;

namespace
{
double Or(const LineBlock& b, LineBlock::Word w, double fallback) { return b.Get(w, fallback); }
}

int LineRows::ExecG10Row()
{
    LineBlock& b = block;
    const int L = RoundToInt(Or(b, LineBlock::L, 0.0));
    const int P = RoundToInt(Or(b, LineBlock::P, 0.0));
    int rc;
    if (L == 1 || L == 10) rc = ExecG10ToolRow(L, P);
    else if (L == 2 || L == 20) rc = ExecG10CoordinateRow(L, P);
    else if (L == 3 || L == 9)
    {
        InterpCommand c = InterpCommand::Make(L == 3 ? CmdSetTransformation : CmdSetMachinePosition,
                                              state.GetLineNumber());
        if (L == 3)
        {
            c.i[0] = P;
            const double values[6] = { Or(b, LineBlock::D, AxisVec::Nan()), Or(b, LineBlock::E, AxisVec::Nan()),
                                       b.GetF(AxisVec::Nan()), Or(b, LineBlock::I, AxisVec::Nan()),
                                       Or(b, LineBlock::J, AxisVec::Nan()), Or(b, LineBlock::K, AxisVec::Nan()) };
            for (int k = 0; k < 6; ++k) c.d[k] = values[k];
        }
        else
            c.axes = b.GetAxes(AxisVec::Nan());
        rc = Run(c);
    }
    else
        rc = Fail("Settings number is not valid");
    Clear(b, "LPXYZABCUVWRDEFIJK");
    return rc;
}

// For each axis word: the current program position plus `offsets` minus the
// word in millimetres (A, B, C in degrees), so that the current position
// reads as the word; other axes unset.
AxisVec LineRows::OffsetsFromCurrentPosition(const AxisVec& offsets)
{
    const LineBlock& b = block;
    AxisVec current, result;
    lookup.MachineToWork(state.MachinePosition, current, true);
    result.SetAllNaN();
    for (int i = 0; i < 9; ++i)
    {
        if (!b.Has(static_cast<LineBlock::Word>(i))) continue;
        const double word = b.Get(static_cast<LineBlock::Word>(i), 0.0);
        result.axis[i] = current.axis[i] + offsets.axis[i] - (Axis::IsRotary(i) ? word : lookup.FromProgramUnits(word));
    }
    return result;
}

// G10 L1 and L10: a tool table entry. The table keeps millimetres whatever
// the program's units, as tool offsets read from it are millimetres.
int LineRows::ExecG10ToolRow(int L, int tool)
{
    LineBlock& b = block;
    if (!b.Has(LineBlock::P)) return Fail("Command '%s' without required '%s' word", L == 1 ? "G10 L1" : "G10 L10", "P");
    if (tool < 0 || tool > 300) return Fail("Tool number is not valid");
    InterpCommand c = InterpCommand::Make(CmdSetToolTable, state.GetLineNumber());
    c.i[0] = tool;
    if (L == 1)
    {
        c.axes = b.GetAxes(AxisVec::Nan());
        lookup.FromProgramUnits(c.axes);
    }
    else
        c.axes = OffsetsFromCurrentPosition(state.modal.toolOffset);
    const double D = b.Has(LineBlock::D) ? b.Get(LineBlock::D, 0.0) : Or(b, LineBlock::R, AxisVec::Nan()) * 2.0;
    c.d[0] = lookup.FromProgramUnits(D);
    c.d[1] = lookup.FromProgramUnits(Or(b, LineBlock::I, AxisVec::Nan()));
    c.d[2] = lookup.FromProgramUnits(Or(b, LineBlock::J, AxisVec::Nan()));
    return Run(c);
}

// G10 L2 and L20: a coordinate system. L20 computes absolute offsets from the
// current position, so it replaces the entry's offsets even in G91.
int LineRows::ExecG10CoordinateRow(int L, int number)
{
    LineBlock& b = block;
    if (!b.Has(LineBlock::P)) return Fail("Command '%s' without required '%s' word", L == 2 ? "G10 L2" : "G10 L20", "P");
    if (number < 1 || number > 300) return Fail("Coordinate system number is not valid");
    InterpCommand c = InterpCommand::Make(CmdSetCoordinateSystem, state.GetLineNumber());
    c.i[0] = number;
    c.d[0] = Or(b, LineBlock::R, AxisVec::Nan());
    if (L == 2)
        c.axes = b.GetAxes(AxisVec::Nan());
    else
    {
        if (setup.coordSystems.GetEntry(number) == nullptr) return Fail("Unexpected");
        c.axes = OffsetsFromCurrentPosition(state.modal.coordSystemOffset);
        lookup.ToProgramUnits(c.axes);
        c.i[1] = 1;
    }
    return Run(c);
}

// The frames in which program coordinates become machine coordinates, in
// this order: coordinate system, work offset, tool length offset, lathe mode,
// axis offset, scaling, rotation, tool compensation; then blending, the dwell
// and the stored homes.
int LineRows::ExecFrameRows()
{
    LineBlock& b = block;
    const int line = state.GetLineNumber();
    if (HoldsBefore(b.gCodes[GGroupCoordSystem] >= 0)) return 0;
    if (int& slot = b.gCodes[GGroupCoordSystem]; slot >= 0)
    {
        int number = 0;
        const bool hasP = b.Has(LineBlock::P);
        const int P = RoundToInt(Or(b, LineBlock::P, 0.0));
        switch (slot)
        {
            case 540: case 550: case 560: case 570: case 580: number = (slot - 530) / 10; break;
            case 590: number = hasP ? P : 6; break;
            case 591: case 592: case 593: number = slot - 584; break;
            case 541: number = P >= 1 && P <= 294 ? P + 6 : -1; break;
            default: return Fail("Unexpected");
        }
        if (number < 1 || number > 300) return Fail("Coordinate system number is not valid");
        if (const int rc = Setter(CmdCoordinateSystem, number)) return rc;
        Clear(b, "P");
        slot = -1;
    }
    if (HoldsBefore(b.gCodes[GGroupWorkOffset] >= 0)) return 0;
    if (int& slot = b.gCodes[GGroupWorkOffset]; slot >= 0)
    {
        InterpCommand c = InterpCommand::Make(CmdWorkOffset, line);
        c.axes = b.GetAxes(AxisVec::Nan());
        c.i[0] = slot == 921 ? 1 : 0;
        c.i[1] = b.IsMachineCoordinates() ? 1 : 0;
        if (const int rc = Run(c)) return rc;
        Clear(b, axisLetters);
        slot = -1;
    }
    if (HoldsBefore(b.gCodes[GGroupToolOffset] >= 0)) return 0;
    if (b.gCodes[GGroupToolOffset] >= 0)
        if (const int rc = ExecToolOffsetRow()) return rc;
    if (HoldsBefore(b.gCodes[GGroupLatheMode] >= 0)) return 0;
    if (int& slot = b.gCodes[GGroupLatheMode]; slot >= 0)
    {
        if (const int rc = Setter(CmdSetLatheMode, slot == 70 ? 1 : 0)) return rc;
        slot = -1;
    }
    if (HoldsBefore(b.gCodes[GGroupAxisOffset] >= 0)) return 0;
    if (int& slot = b.gCodes[GGroupAxisOffset]; slot >= 0)
    {
        InterpCommand c = InterpCommand::Make(CmdAxisOffset, line);
        if (slot == 520) c.axes = b.GetAxes(AxisVec::Nan());
        else c.axes.Clear();
        if (const int rc = Run(c)) return rc;
        if (slot == 520) Clear(b, axisLetters);
        slot = -1;
    }
    if (HoldsBefore(b.gCodes[GGroupScale] >= 0)) return 0;
    if (b.gCodes[GGroupScale] >= 0)
        if (const int rc = ExecScaleRow()) return rc;
    if (HoldsBefore(b.gCodes[GGroupRotation] >= 0)) return 0;
    if (int& slot = b.gCodes[GGroupRotation]; slot >= 0)
    {
        InterpCommand c = InterpCommand::Make(CmdAxisRotation, line);
        const bool on = slot == 680;
        c.p[0] = on ? b.GetXYZ(0.0) : Point3{ 0.0, 0.0, 0.0 };
        c.d[0] = on ? Or(b, LineBlock::R, 0.0) : 0.0;
        if (const int rc = Run(c)) return rc;
        if (on) Clear(b, "XYZR");
        slot = -1;
    }
    if (HoldsBefore(b.gCodes[GGroupToolCompensation] >= 0)) return 0;
    if (b.gCodes[GGroupToolCompensation] >= 0)
        if (const int rc = ExecToolCompensationRow()) return rc;
    if (HoldsBefore(b.gCodes[GGroupBlend] >= 0)) return 0;
    if (b.gCodes[GGroupBlend] >= 0)
        if (const int rc = ExecBlendRow()) return rc;
    const int nonModal = b.gCodes[GGroupNonModal];
    if (HoldsBefore(nonModal == 40 || nonModal == 281 || nonModal == 301)) return 0;
    if (b.gCodes[GGroupNonModal] == 40)
    {
        InterpCommand c = InterpCommand::Make(CmdDwell, line);
        c.d[0] = Or(b, LineBlock::P, AxisVec::Nan());
        c.i[0] = 1;
        if (const int rc = Run(c)) return rc;
        Clear(b, "P");
        b.gCodes[GGroupNonModal] = -1;
    }
    if (b.gCodes[GGroupNonModal] == 281 || b.gCodes[GGroupNonModal] == 301)
    {
        InterpCommand c = InterpCommand::Make(CmdSetHome, line);
        c.i[0] = b.gCodes[GGroupNonModal] == 281 ? 1 : 2;
        if (const int rc = Run(c)) return rc;
        b.gCodes[GGroupNonModal] = -1;
    }
    return 0;
}

// Tool length offsets from the table (G43, G44), given (G43.1, G44.1)
// or cancelled (G49), handed on in program units.
int LineRows::ExecToolOffsetRow()
{
    LineBlock& b = block;
    int& slot = b.gCodes[GGroupToolOffset];
    InterpCommand c = InterpCommand::Make(CmdToolOffset, state.GetLineNumber());
    switch (slot)
    {
        case 430: case 440:
        {
            const int tool = b.Has(LineBlock::H) ? RoundToInt(Or(b, LineBlock::H, 0.0)) : state.modal.currentTool;
            if (const int rc = machine.ToolDefined("ExecLine", tool)) return rc;
            c.axes = lookup.GetToolOffsets(tool);
            if (slot == 440) c.axes.Negated(c.axes);
            lookup.ToProgramUnits(c.axes);
            break;
        }
        case 431: case 441:
            c.axes = b.GetAxes(AxisVec::Nan());
            if (slot == 441) c.axes.Negated(c.axes);
            break;
        case 490: c.axes.Clear(); break;
        default: return Fail("Unexpected");
    }
    if (const int rc = Run(c)) return rc;
    // The offsets alone cannot say which code is in force (a tool of length
    // 0 under G43 looks like G49); the active-code display needs the code.
    state.modal.toolOffsetMode = slot;
    Clear(b, slot == 431 || slot == 441 ? axisLetters : "H");
    slot = -1;
    return 0;
}

// Scaling: G50 cancels; G51 scales about X, Y, Z by I, J, K or by P for all
// three.
int LineRows::ExecScaleRow()
{
    LineBlock& b = block;
    int& slot = b.gCodes[GGroupScale];
    InterpCommand c = InterpCommand::Make(CmdAxisScale, state.GetLineNumber());
    c.p[0] = Point3{ 0.0, 0.0, 0.0 };
    c.p[1] = Point3{ 1.0, 1.0, 1.0 };
    if (slot == 510)
    {
        c.p[0] = b.GetXYZ(0.0);
        if (b.HasAnyIJK())
        {
            if (b.Has(LineBlock::P)) return Fail("Words '%s' and '%s' can not be used at same time", "IJK", "P");
            c.p[1] = b.GetIJK(1.0);
        }
        else if (b.Has(LineBlock::P))
        {
            const double f = Or(b, LineBlock::P, 1.0);
            c.p[1] = Point3{ f, f, f };
        }
    }
    else if (slot != 500)
        return Fail("Unexpected");
    if (const int rc = Run(c)) return rc;
    if (slot == 510) Clear(b, "XYZIJKP");
    slot = -1;
    return 0;
}

// Tool compensation: G41 and G42 take the diameter of tool D (or of the
// current tool) from the table, which keeps millimetres; the handler reads
// program units.
int LineRows::ExecToolCompensationRow()
{
    LineBlock& b = block;
    int& slot = b.gCodes[GGroupToolCompensation];
    InterpCommand c = InterpCommand::Make(CmdToolCompensation, state.GetLineNumber());
    switch (slot)
    {
        case 400: c.i[0] = 0; c.d[0] = 0.0; break;
        case 410: case 420:
        {
            const int tool = b.Has(LineBlock::D) ? RoundToInt(Or(b, LineBlock::D, 0.0)) : state.modal.currentTool;
            // A tool the table lacks has a diameter of 0, which would switch
            // the compensation off without a word: refused as G43 refuses it.
            if (const int rc = machine.ToolDefined("ExecLine", tool)) return rc;
            c.i[0] = slot == 410 ? 1 : 2;
            c.d[0] = lookup.ToProgramUnits(lookup.GetToolDiameter(tool));
            break;
        }
        case 411: case 421:
            c.i[0] = slot == 411 ? 1 : 2;
            c.d[0] = Or(b, LineBlock::D, AxisVec::Nan());
            break;
        default: return Fail("Unexpected");
    }
    if (const int rc = Run(c)) return rc;
    Clear(b, "D");
    slot = -1;
    return 0;
}

// Blending: G61 and G61.1 stop exactly; G64 blends with tolerance P and merges
// lines within Q.
int LineRows::ExecBlendRow()
{
    LineBlock& b = block;
    int& slot = b.gCodes[GGroupBlend];
    InterpCommand c = InterpCommand::Make(CmdBlendMode, state.GetLineNumber());
    if (slot == 610 || slot == 611)
    {
        c.i[0] = 1;
        c.d[0] = 0.0;
    }
    else if (slot == 640)
    {
        c.i[0] = 0;
        c.d[0] = Or(b, LineBlock::P, AxisVec::Nan());
        c.d[1] = Or(b, LineBlock::Q, AxisVec::Nan());
    }
    else
        return Fail("Unexpected");
    if (const int rc = Run(c)) return rc;
    if (slot == 640) Clear(b, "PQ");
    slot = -1;
    return 0;
}

// Program flow: pauses and the program end, which the flow group carries out
// (after the run's last line it first brings the modal state back to what the
// machine has received).
int LineRows::ExecProgramFlowRow(bool& ended)
{
    LineBlock& b = block;
    InterpState& st = state;
    const int code = b.mCodes[MGroupProgramFlow];
    if (code < 0) return 0;
    if (code == 0 || code == 1)
    {
        if (const int rc = flow.Cmd_Pause(st.GetLineNumber(), code == 1)) return rc;
        b.mCodes[MGroupProgramFlow] = -1;
        return 0;
    }
    if (code != 2 && code != 30) return Fail("Unexpected");
    if (const int rc = OfferScript(2, ended)) return rc;
    if (ended) return 0;
    b.mCodes[MGroupProgramFlow] = -1;
    return flow.EndProgram();
}
}
