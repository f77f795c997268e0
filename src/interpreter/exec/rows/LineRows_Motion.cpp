// The motion of a line, by its group-1 code. The target words of G0,
// G1, G2 and G3 first pass the polar check, which in polar mode reads the
// plane's axis words as distance and angle.
#include "interpreter/exec/rows/LineRows.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/LineExecWords.h"
#include "interpreter/exec/LineRunner.h"

namespace Interpreter
{
using namespace LineExecWords;

namespace
{
constexpr double nan = AxisVec::Nan();

// Codes are ten times the G number, so 810 is G81. The range test with the remainder takes 850,
// 860, 870, 880 and 890 but refuses 851; 740, 800 and 840 are absent because ExecMotionRow's
// switch answers them.
bool IsDrillingCycle(int code)
{
    return code == 730 || code == 810 || code == 820 || code == 830 || (code >= 850 && code <= 890 && code % 10 == 0);
}
}

// Runs a line's feed word and then its move, without ExecMotionRow's dispatch. The motion code
// must already be 0, 10, 20 or 30, since ExecMoveRow treats whatever is not 0 or 10 as an arc.
int LineRows::ExecPlainMoveRows()
{
    const LineBlock& b = block;
    if (b.f.present)
    {
        // The feed goes first so that the move runs with the new speed already set; a failure here
        // returns before the motion is tried.
        InterpCommand c = InterpCommand::Make(CmdFeedSpeed, state.GetLineNumber());
        c.d[0] = b.f.value;
        if (const int rc = Run(c)) return rc;
    }
    // ExecMotionRow's way for the motion of such a line (G0, G1, G2 or G3).
    const int motion = b.gCodes[GGroupMotion];
    if (!b.IsMachineCoordinates())
        if (const int rc = machine.OffsetsReadable("ExecLine")) return rc;
    if (const int rc = ExecMoveRow(motion)) return rc;
    // Reached only after a successful move: a failed one returns above with both codes still in
    // the block. The writes go through block because b is const here.
    block.gCodes[GGroupMotion] = -1;
    block.gCodes[GGroupNonModal] = -1;
    return 0;
}

// Sends the motion code one of three ways: moves to ExecMoveRow, cycles to ExecCycleRow, the rest
// to a single command that the switch fills in. The group codes are reset here at the end, and
// only on success.
int LineRows::ExecMotionRow()
{
    LineBlock& b = block;
    const int motion = b.gCodes[GGroupMotion];
    // Code 800 only sets the motion mode and reads no axis words, so it can run without the
    // offsets.
    if (motion != 800 && !b.IsMachineCoordinates())
        if (const int rc = machine.OffsetsReadable("ExecLine")) return rc;
    int rc;
    if (motion == 0 || motion == 10 || motion == 20 || motion == 30) rc = ExecMoveRow(motion);
    else if (IsDrillingCycle(motion) || motion == 121 || motion == 131) rc = ExecCycleRow(motion);
    else
    {
        const int line = state.GetLineNumber();
        // Up to the end of this branch the name hides the member machine, which the offset check
        // above uses.
        const bool machine = b.IsMachineCoordinates();
        InterpCommand c = InterpCommand::Make(CmdNone, line);
        const char* used = "";
        switch (motion)
        {
            case 50:
                c.code = CmdMoveCubicSpline;
                c.axes = b.GetAxes(nan); c.p[0] = b.GetIJK(nan); c.p[1] = b.GetPQR(nan); c.i[0] = machine;
                used = "XYZIJKPQR";
                break;
            case 51:
                c.code = CmdMoveQuadraticSpline;
                c.axes = b.GetAxes(nan); c.p[0] = b.GetIJK(nan); c.i[0] = machine;
                used = "XYZIJK";
                break;
            case 52:
                c.code = CmdMoveNURBSSplineAdd;
                c.axes = b.GetAxes(nan); c.d[0] = b.Get(LineBlock::P, nan); c.d[1] = b.Get(LineBlock::L, nan);
                c.i[0] = machine;
                used = "XYZPL";
                break;
            case 53: c.code = CmdMoveNURBSSpline; c.i[0] = machine; break;
            case 120: case 130:
                c.code = CmdMoveCircle;
                // Codes 120 and 130 differ only in the first flag. A missing H reads as 0 and
                // leaves the second flag off, and a missing Q takes P's value: P 5 alone puts 5 in
                // both d[2] and d[3].
                c.i[0] = motion == 120; c.i[1] = b.Get(LineBlock::H, 0.0) > 0.0; c.i[2] = machine;
                c.d[0] = b.Get(LineBlock::I, 0.0); c.d[1] = b.Get(LineBlock::J, 0.0);
                c.d[2] = b.Get(LineBlock::P, nan); c.d[3] = b.Get(LineBlock::Q, c.d[2]);
                used = "IJPQH";
                break;
            case 280: case 300:
                c.code = CmdHomeGoTo;
                c.i[0] = motion == 280 ? 1 : 2; c.i[1] = machine; c.axes = b.GetAxes(nan);
                used = axisLetters;
                break;
            case 310: case 381: case 382: case 383: case 384: case 385:
                c.code = CmdMoveProbe;
                c.i[0] = motion;
                // 310 shares the value 2 with 382 (382 - 380), while 385 gives 5. P is read for
                // 310 alone, rounded, and is 0 when missing.
                c.i[1] = motion == 310 ? 2 : motion - 380;
                c.i[2] = motion == 310 ? RoundToInt(b.Get(LineBlock::P, 0.0)) : 0;
                c.i[3] = machine;
                c.d[0] = b.GetF(nan);
                c.axes = b.GetAxes(nan);
                used = axisLetters;
                break;
            case 320: case 330: case 331:
                c.code = CmdMoveSynch;
                c.i[0] = motion; c.i[1] = motion == 331; c.i[2] = machine;
                c.axes = b.GetAxes(nan);
                c.d[0] = motion == 320 ? b.GetF(nan) : b.Get(LineBlock::K, nan);
                used = motion == 320 ? "XYZF" : "XYZK";
                break;
            case 800: c.code = CmdMotionMode; c.i[0] = 800; break;
            case 740: case 840:
                // These two codes return from inside the switch and never reach the Clear after
                // Run, so their words are removed here.
                Clear(b, "XYZRQPLDIJKEH");
                return Fail("Not implemented in this version");
            case 760: return Fail("Not implemented in this version");
            default: return Fail("Unexpected");
        }
        rc = Run(c);
        // Comes before the result is checked, so the words are gone after a failed command too.
        Clear(b, used);
    }
    if (rc != 0) return rc;
    b.gCodes[GGroupMotion] = -1;
    b.gCodes[GGroupNonModal] = -1;
    return 0;
}

// G0, G1, G2, G3. Inline: the plain lines' way and ExecMotionRow both ask.
inline __attribute__((always_inline)) int LineRows::ExecMoveRow(int motion)
{
    LineBlock& b = block;
    AxisVec words = b.GetAxes(nan);
    double angle = nan, distance = nan;
    // Without polar words or polar mode the check hands the words back as they are.
    if (b.HasPolar() || state.modal.polarMode != 0)
        if (const int rc = lookup.CheckPolarWords(b.GetAxes(nan), words, angle, distance,
                                                         b.Get(LineBlock::PolarAngle, nan),
                                                         b.Get(LineBlock::PolarDist, nan)))
            return rc;
    const bool machine = b.IsMachineCoordinates();
    int rc;
    if (motion == 0 || motion == 10)
        rc = runner.ExecStraightMove(motion == 0 ? CmdMoveRapid : CmdMoveLine, state.GetLineNumber(), motion, words,
                                     machine, angle, distance, motion == 10 ? b.GetF(nan) : nan);
    else
    {
        InterpCommand c = InterpCommand::Make(CmdMoveArc, state.GetLineNumber());
        c.axes = words;
        c.d[0] = angle;
        c.d[1] = distance;
        c.i[0] = motion;
        c.i[1] = motion == 20;
        // Without a P word the value is 1; a P of 2.0 gives 2.
        c.i[2] = b.Has(LineBlock::P) ? RoundToInt(b.Get(LineBlock::P, 1.0)) : 1;
        c.i[3] = machine;
        c.p[0] = b.GetIJK(nan);
        c.d[2] = b.Get(LineBlock::R, nan);
        c.d[3] = b.GetF(nan);
        rc = Run(c);
    }
    // The words "XYZABCUVW@^", and for an arc "IJKRP", by their slots.
    for (int k = LineBlock::X; k <= LineBlock::W; ++k) b.words[k].present = false;
    b.words[LineBlock::PolarDist].present = b.words[LineBlock::PolarAngle].present = false;
    // Only the arc branch reads these five words, so on a G0 or G1 they stay present in the block.
    if (motion >= 20)
        for (LineBlock::Word w : { LineBlock::I, LineBlock::J, LineBlock::K, LineBlock::R, LineBlock::P })
            b.words[w].present = false;
    return rc;
}

// The drilling cycles and the spiral pocket: the 13 values in command order
// X, Y, Z, R, Q, P, L, D, E, H, I, J, K.
int LineRows::ExecCycleRow(int motion)
{
    LineBlock& b = block;
    using W = LineBlock;
    InterpCommand c = InterpCommand::Make(CmdCannedCycle, state.GetLineNumber());
    c.i[0] = motion;
    c.i[1] = b.IsMachineCoordinates();
    const bool pocket = motion == 121 || motion == 131;
    const W::Word drilling[] = { W::X, W::Y, W::Z, W::R, W::Q, W::P, W::L };
    for (int k = 0; k < 7; ++k) c.d[k] = b.Get(drilling[k], nan);
    if (pocket)
    {
        // A pocket passes no Q, L or J: their slots become NaN even when the line has the words.
        // The loop fills d[7] to d[12], so J lands in d[11] (k = 4) and is wiped after it.
        c.d[4] = nan;
        c.d[6] = nan;
        const W::Word more[] = { W::D, W::E, W::H, W::I, W::J, W::K };
        for (int k = 0; k < 6; ++k) c.d[7 + k] = b.Get(more[k], nan);
        c.d[11] = nan;
    }
    else if (!b.Has(W::L))
        c.d[6] = 1.0;
    const int rc = Run(c);
    Clear(b, "XYZRQPLDIJKEH");
    return rc;
}
}
