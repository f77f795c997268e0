// Lines that only move take a short way through the executor. Each program
// here runs twice, the short way allowed and not, and both runs must agree in
// every bit: records, result, error, parameters, positions and modal state.
// The programs mix such lines with lines next to them that must take the
// general way (other words, codes, comments, assignments, polar words) and
// with lines that fail.
#include "ExecTestSupport.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Runs a table of short G-code programs through the interpreter, each once with
// SetPlainMovePath(true) and once with false, and compares the two finished runs. RunProgram turns
// a table row into a run; the test body then compares records through ExpectSameRecord,
// interpreter state member by member, and modal state through ExpectSameModal. Nothing is compared
// with a fixed expected value, so a pass shows that the two ways agree, not that either is right.
struct Program
{
    const char* name;
    std::vector<const char*> lines;
    // Table rows fill these members by position: a row ending in 0, 2 sets lastLine to 2 and
    // leaves shifted false. A new member therefore belongs at the end.
    int firstLine = 0;
    int lastLine = 0;
    bool shifted = false;   // the program transformation moves everything
};

// For one row both calls get the same lines and settings apart from plainPath, so a difference in
// their results comes from that switch.
std::unique_ptr<ExecTest::Run> RunProgram(const Program& p, bool plainPath)
{
    return ExecTest::Lines(p.lines, [&](Interpreter::InterpCls& i) {
        // The start-line catch-up reads the system parameters.
        i.LoadParameters(nullptr);
        i.exec.SetPlainMovePath(plainPath);
        if (p.shifted) i.transform.Shift(1.0, -2.0, 0.5);
        i.setup.firstLine = p.firstLine;
        i.setup.lastLine = p.lastLine;
    });
}

// Stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits are equal. Padding
// inside the compared object counts too.
bool SameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The payload is compared over its full size, so bytes a record type does not use must match as
// well. For DataEx only the count is compared, not the content.
void ExpectSameRecord(const MotionCmd::Data& a, const MotionCmd::Data& b, size_t index)
{
    SCOPED_TRACE("record " + std::to_string(index));
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.expectSignal, b.expectSignal);
    EXPECT_TRUE(SameBits(a.payloadBytes, b.payloadBytes, sizeof(a.payloadBytes)));
    EXPECT_TRUE(SameBits(a.spare, b.spare, sizeof(a.spare)));
    EXPECT_EQ(a.DataExCount(), b.DataExCount());
}

void ExpectSameModal(const ModalState& a, const ModalState& b)
{
// Comparing field by field lets a failure print the field's name and keeps padding between fields
// out of it. A field added to ModalState goes unchecked until it is listed here.
#define SAME(field) EXPECT_TRUE(SameBits(&a.field, &b.field, sizeof(a.field))) << #field
    SAME(units); SAME(plane); SAME(distanceMode); SAME(distanceModeIJK); SAME(distanceModeABC); SAME(polarMode);
    SAME(cycleReturnMode); SAME(feedMode); SAME(feedPerMinute); SAME(feedInverseTime); SAME(feedPerRevolution);
    SAME(spindleMode); SAME(spindleRpm); SAME(spindle); SAME(coordSystem); SAME(coordSystemOffset);
    SAME(workOffset); SAME(toolOffset); SAME(axisOffset); SAME(scaleCentre); SAME(scaleFactor);
    SAME(rotationCentre); SAME(rotationAngle); SAME(blendMode); SAME(blendTolerance); SAME(camTolerance);
    SAME(motionMode);
#undef SAME
}
}

TEST(PlainMovePath, GivesWhatTheGeneralWayGives)
{
    // Bare axis words depend on state left by earlier lines, so many rows change that state and
    // then move. In the inch row the lone X1 adds one more inch (25.4 mm) under G91. In the
    // subroutine row the call passes 2 as #1, so X#1 goes to 2 and X[#1+1] to 3.
    const Program programs[] = {
        { "moves", { "G21 G90 G17 G64", "G0 X0 Y0 Z0", "F1200", "G1 X1 Y0.5", "X2 Y1", "G2 X3 Y1 I0.5 J0",
                     "G3 X2 Y1 R0.5", "G1 Y2 F600", "G0 Z5", "g1 z-1 f100", "N20 G1 X4", "G1 F300", "X5 A10 U1",
                     "G2 X6 Y2 I0.5 P2", "M2" } },
        { "inch, incremental", { "G20 G91", "G1 X1 Y1 F10", "X1", "Y-0.5 Z0.25", "G90", "G0 X0 Y0", "G90.1 G2 X1 I0.5" } },
        { "offsets and frames", { "G92 X1 Y1", "G1 X2 F100", "G52 X5", "G1 Y3", "G68 X0 Y0 R30", "G1 X1 Y1",
                                  "G51 X0 Y0 P2", "G1 X2 Y2", "G3 X0 Y2 R1", "G69 G50", "G1 X3", "G55", "X1",
                                  "G92.1", "G52.1", "X0 Y0" } },
        { "polar", { "G16", "G1 X10 Y45 F100", "X5", "G15", "G1 @5 ^30", "X1 Y1" } },
        { "canned cycle, then axis words", { "G0 Z5", "G81 X0 Y0 Z-1 R1 F100", "X1 Y1", "G80", "X2 Y2", "G0 X3" } },
        { "machine coordinates", { "G1 X1 F100", "G53 G0 X1", "X2", "G53 X3", "Y1" } },
        { "other words next to moves", { "G1 X1 F100 S200", "G1 X2 T1", "G0 X1 (a comment)", "G1 X2 ;rest",
                                         "#1=5 G1 X#1", "#<_a>=2 G1 Y#<_a>", "G1 X[1+2]", "G1 X1 M3",
                                         "G1 X1 G4 P0", "M5", "G0 X0 Y0" } },
        { "inverse time and per revolution", { "G93", "G1 X1 F2", "G2 X2 I0.5 F3", "G94", "G95 S1000 M3",
                                               "G1 X3 F0.1", "G94", "G1 X4 F100" } },
        { "unclaimed word", { "G1 X1 F100", "G1 X2 Q2" } },
        { "arc without centre", { "G1 X1 F100", "G2 X2 Y1" } },
        { "inverse time without F", { "G1 X1 F100", "G93 G1 X2" } },
        { "a word twice", { "G1 X1 F100", "G1 X2 X3" } },
        { "feed not positive", { "G1 X1 F100", "G1 X2 F0" } },
        { "bare axis words, no motion", { "G80", "X1" } },
        { "subroutine around moves", { "O100 SUB", "G1 X#1 F100", "X[#1+1]", "O100 ENDSUB", "G0 X0",
                                       "O100 CALL [2]", "G1 Y1", "M30" } },
        { "first line", { "G0 X1", "G1 X2 F100", "G91", "X1", "G1 Y1", "G90 X0", "Y0" }, 3 },
        { "last line", { "G0 X1", "G1 X2 F100", "X3", "X4", "X5" }, 0, 2 },
        { "scaled about a centre", { "G51 X1 Y2 Z3 I2 J0.5 K3", "G1 X1.3 Y-0.7 Z0.1 F100", "G91 X0.1 Y0.2", "G90 G2 X2 Y1 R2",
                                     "G92 X1", "G1 X2 Y2 Z2", "G50 G92.1" } },
        { "transformed", { "G0 X0 Y0", "G1 X1 Y1 F100", "G52 X0.5", "X2 Z-1", "G68 R45", "X3", "G69", "Y3" }, 0, 0, true },
        { "units and diameters", { "G20 G1 X1 Y1 F10", "G7 X2", "G8 X2", "G21 X3" } },
    };
    for (const Program& p : programs)
    {
        SCOPED_TRACE(p.name);
        const auto fast = RunProgram(p, true);
        const auto general = RunProgram(p, false);
        EXPECT_EQ(fast->rc, general->rc);
        EXPECT_EQ(fast->Error(), general->Error());
        // The loop below indexes both lists by the size of the first, so unequal sizes must stop
        // here or it could read past the end of the second. Later rows then do not run.
        ASSERT_EQ(fast->records.size(), general->records.size());
        for (size_t k = 0; k < fast->records.size(); ++k) ExpectSameRecord(fast->records[k], general->records[k], k);
        InterpState& a = fast->interp->state;
        InterpState& b = general->interp->state;
        EXPECT_TRUE(SameBits(a.params, b.params, sizeof(a.params)));
        EXPECT_TRUE(SameBits(&a.MachinePosition, &b.MachinePosition, sizeof(AxisVec)));
        EXPECT_TRUE(SameBits(&a.WorkPosition, &b.WorkPosition, sizeof(AxisVec)));
        EXPECT_TRUE(SameBits(&a.PlannedPosition, &b.PlannedPosition, sizeof(AxisVec)));
        EXPECT_EQ(a.executedLines, b.executedLines);
        EXPECT_EQ(a.MoveCount, b.MoveCount);
        // Only the row with #<_a>=2 sets a named global; a row that sets another name needs its
        // own comparison here.
        const double globalA = a.globals.GetValue("_a"), globalB = b.globals.GetValue("_a");
        EXPECT_TRUE(SameBits(&globalA, &globalB, sizeof(double)));
        ExpectSameModal(a.modal, b.modal);
    }
}
