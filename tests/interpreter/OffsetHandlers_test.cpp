// The frame handlers (coordinate systems, work, tool and axis offsets,
// scaling, rotation, tool compensation, the tables written by G10, stored
// homes): what each leaves in the modal state and the tables, in millimetres
// whatever the program's units.
#include "ExecTestSupport.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using ExecTest::Lines;

namespace
{
using Interpreter::InterpCls;

double WorkX(const InterpCls& i) { return i.state.modal.workOffset.X(); }
double WorkY(const InterpCls& i) { return i.state.modal.workOffset.Y(); }
double WorkA(const InterpCls& i) { return i.state.modal.workOffset.A(); }
double ToolX(const InterpCls& i) { return i.state.modal.toolOffset.X(); }
double ToolZ(const InterpCls& i) { return i.state.modal.toolOffset.Z(); }
double ToolMode(const InterpCls& i) { return i.state.modal.toolOffsetMode; }
double AxisX(const InterpCls& i) { return i.state.modal.axisOffset.X(); }
double AxisY(const InterpCls& i) { return i.state.modal.axisOffset.Y(); }
double System1X(const InterpCls& i) { return i.setup.coordSystems.GetEntry(1)->offset.X(); }
double System1A(const InterpCls& i) { return i.setup.coordSystems.GetEntry(1)->offset.A(); }
double System1R(const InterpCls& i) { return i.setup.coordSystems.GetEntry(1)->R; }
double ActiveX(const InterpCls& i) { return i.state.modal.coordSystemOffset.X(); }
double ActiveR(const InterpCls& i) { return i.state.modal.coordSystemRotation; }
double Tool3Z(const InterpCls& i) { return i.setup.tools.GetEntry(3)->offset.Z(); }
double Tool3D(const InterpCls& i) { return i.setup.tools.GetEntry(3)->D; }
double CurrentToolZ(const InterpCls& i) { return i.state.modal.currentToolOffset.Z(); }
double CurrentToolD(const InterpCls& i) { return i.state.modal.currentToolDiameter; }
double ScaleX(const InterpCls& i) { return i.state.modal.scaleFactor.x; }
double ScaleCentreX(const InterpCls& i) { return i.state.modal.scaleCentre.x; }
double RotationAngle(const InterpCls& i) { return i.state.modal.rotationAngle; }
double RotationCentreY(const InterpCls& i) { return i.state.modal.rotationCentre.y; }
double CompMode(const InterpCls& i) { return i.state.modal.toolCompMode; }
double CompDiameter(const InterpCls& i) { return i.state.modal.toolCompDiameter; }
double Home1X(const InterpCls& i) { return i.state.modal.home1.X(); }
double Home1Y(const InterpCls& i) { return i.state.modal.home1.Y(); }
double Home2Z(const InterpCls& i) { return i.state.modal.home2.Z(); }
}

TEST(OffsetHandlers, ValuesLeftInTheStateAndTables)
{
    struct Case
    {
        std::initializer_list<const char*> lines;
        std::function<double(const InterpCls&)> value;
        double expected;
    };
    const Case cases[] = {
        // G92 family: the current position reads as the word.
        { { "G0 X4", "G92 X10" }, WorkX, -6 },
        { { "G0 X4 A30", "G92 A10" }, WorkA, 20 },
        { { "G0 X4", "G20 G92 X1" }, WorkX, 4 - 25.4 },
        { { "G0 X4 Y3", "G92 X10 Y10", "G92.1" }, WorkY, 0 },
        { { "G0 X4 Y3", "G92 X10 Y10", "G92.1 X0" }, WorkY, -7 },
        { { "G0 X4 Y3", "G92 X10 Y10", "G92.1 X0" }, WorkX, 0 },
        { { "G0 X4 Y3", "G92 X10 Y10", "G92.1 X2" }, WorkX, 2 },
        // G53 G92: the word is a machine position; X20 lies at program X20.
        { { "G0 X4", "G53 G92 X20" }, WorkX, -16 },
        // Tool offsets: given axes replace, the others stay.
        { { "G43.1 X2", "G43.1 Z1" }, ToolX, 2 },
        { { "G43.1 X2", "G44.1 Z1" }, ToolZ, -1 },
        { { "G20 G43.1 Z1" }, ToolZ, 25.4 },
        { { "G10 L1 P3 Z-4", "G43 H3" }, ToolZ, -4 },
        { { "G10 L1 P3 Z-4", "G44 H3" }, ToolZ, 4 },
        { { "G10 L1 P3 Z-4", "G20 G43 H3" }, ToolZ, -4 },
        { { "G10 L1 P3 Z-4", "M61 Q3", "G43" }, ToolZ, -4 },
        { { "G10 L1 P3 Z-4", "G43 H3", "G49" }, ToolZ, 0 },
        // The code in force, also when the offset it gave is 0.
        { { "G0 X1" }, ToolMode, 490 },
        { { "G10 L1 P1 Z-5", "G43 H1" }, ToolMode, 430 },
        { { "G43.1 Z1" }, ToolMode, 431 },
        { { "G10 L1 P3 Z-4", "G44 H3" }, ToolMode, 440 },
        { { "G10 L1 P1 Z-5", "G43 H1", "G49" }, ToolMode, 490 },
        // Axis offsets.
        { { "G52 X1 Y2", "G52 X5" }, AxisY, 2 },
        { { "G52 X1 Y2", "G52.1" }, AxisX, 0 },
        // Coordinate-system table: L2 adds in G91 (R too), L20 always sets.
        { { "G10 L2 P1 X5", "G10 L2 P1 X5" }, System1X, 5 },
        { { "G10 L2 P1 X5", "G91 G10 L2 P1 X5" }, System1X, 10 },
        { { "G10 L2 P1 A5", "G91.2 G10 L2 P1 A5" }, System1A, 10 },
        { { "G10 L2 P1 A5", "G91 G90.2 G10 L2 P1 A5" }, System1A, 5 },
        { { "G10 L2 P1 R30", "G91 G10 L2 P1 R15" }, System1R, 45 },
        { { "G20 G10 L2 P1 X1" }, System1X, 25.4 },
        { { "G0 X7", "G10 L20 P1 X2" }, System1X, 5 },
        { { "G0 X7", "G91 G10 L20 P1 X2" }, System1X, 5 },
        { { "G0 X7", "G10 L2 P1 X3", "G91 G10 L20 P1 X2" }, System1X, 5 },
        { { "G0 X7", "G20 G10 L20 P1 X0.1" }, System1X, 7 - 2.54 },
        // Writing the active system refreshes the modal copy.
        { { "G54", "G10 L2 P1 X5 R90" }, ActiveX, 5 },
        { { "G54", "G10 L2 P1 X5 R90" }, ActiveR, 90 },
        { { "G10 L2 P2 X5", "G55" }, ActiveX, 5 },
        // Tool table: L1 and L10 keep millimetres; the current tool follows.
        { { "G20 G10 L1 P3 Z-1 R0.25" }, Tool3D, 12.7 },
        { { "G0 Z2", "G10 L10 P3 Z1" }, Tool3Z, 1 },
        { { "G0 Z2", "G43.1 Z0.5", "G10 L10 P3 Z1" }, Tool3Z, 1 },
        { { "G0 Z2", "G20 G10 L10 P3 Z0" }, Tool3Z, 2 },
        { { "M61 Q3", "G10 L1 P3 Z-2 D6" }, CurrentToolZ, -2 },
        { { "M61 Q3", "G10 L1 P3 Z-2 D6" }, CurrentToolD, 6 },
        // Scaling and rotation: factors and angles unconverted, centres in mm.
        { { "G51 X1 Y2 P3" }, ScaleX, 3 },
        { { "G51 I2 J4" }, ScaleX, 2 },
        { { "G20 G51 X1 P2" }, ScaleCentreX, 25.4 },
        { { "G51 X1 P2", "G50" }, ScaleX, 1 },
        { { "G68 X1 Y2 R30" }, RotationAngle, 30 },
        { { "G20 G68 X1 Y2 R30" }, RotationCentreY, 50.8 },
        { { "G68 X1 Y2 R30", "G69" }, RotationAngle, 0 },
        // Tool compensation of radius 0 leaves compensation off.
        { { "G41.1 D0" }, CompMode, 0 },
        { { "G10 L1 P3 D0", "G42 D3" }, CompMode, 0 },
        { { "G41.1 D0", "G40" }, CompDiameter, 0 },
        // Stored homes are machine positions.
        { { "G0 X5 Y6 Z7", "G28.1" }, Home1Y, 6 },
        { { "G10 L2 P1 X100", "G0 X5", "G28.1" }, Home1X, 105 },
        { { "G0 X5 Y6 Z7", "G30.1" }, Home2Z, 7 },
    };
    for (const Case& c : cases)
    {
        std::string text;
        for (const char* l : c.lines) text += std::string(l) + " | ";
        auto run = Lines(c.lines);
        EXPECT_EQ(run->rc, -1) << text << run->Error();
        if (run->rc == -1) { EXPECT_NEAR(c.value(*run->interp), c.expected, 1e-9) << text; }
    }
}

// A frame change brings the planner to rest, so the new frame never applies
// to a move already under way; tool compensation and stored homes change no
// frame of a move and send nothing.
TEST(OffsetHandlers, WhichChangesSynchroniseThePlanner)
{
    struct Case { const char* line; size_t synchronised; size_t records; };
    const Case cases[] = {
        { "G54", 1, 1 },          { "G92 X1", 1, 1 },       { "G92.1", 1, 1 },
        { "G43.1 Z1", 1, 1 },     { "G49", 1, 1 },          { "G52 X1", 1, 1 },
        { "G51 P2", 1, 1 },       { "G68 R10", 1, 1 },      { "G10 L1 P1 Z1", 1, 1 },
        { "G10 L2 P2 X1", 1, 1 }, { "G10 L20 P2 X1", 1, 1 }, { "G10 L3 D1 E0 F0 I0 J1 K0", 0, 0 },
        { "G41.1 D0", 0, 0 },     { "G28.1", 0, 0 },        { "G10 L9 X1", 0, 1 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        ASSERT_EQ(run->rc, -1) << c.line << ": " << run->Error();
        EXPECT_EQ(run->Of(MotionCmd::Synchronize).size(), c.synchronised) << c.line;
        // Begin and End besides the handler's own records.
        EXPECT_EQ(run->records.size(), c.records + 2) << c.line;
    }
}

// Each form of G10 reads its own words; any other word of the line is
// refused, as on a G92 line, and nothing is written. X1e200 reads as X1 E200:
// it must not set an offset of 1.
TEST(OffsetHandlers, G10RefusesWordsItsFormDoesNotRead)
{
    struct Case { const char* line; const char* unused; };
    const Case refused[] = {
        { "G10 L2 P1 X1 E5", "E" },
        { "G10 L2 P1 X1e200", "E" },
        { "G10 L2 P1 X1 F100", "F" },
        { "G10 L2 P1 X1 D2", "D" },
        { "G10 L20 P1 X1 I1", "I" },
        { "G10 L1 P3 Z1 K2", "K" },
        { "G10 L10 P3 Z1 E2", "E" },
        { "G10 L3 P0 D1 E0 F0 I0 J1 K0 X5", "X" },
        { "G10 L9 X1 P1", "P" },
        { "G10 L9 X1 R1", "R" },
    };
    for (const Case& c : refused)
    {
        auto run = Lines({ "G10 L2 P1 X7", "G10 L1 P3 Z-4", c.line, "M30" });
        EXPECT_EQ(run->rc, 1) << c.line;
        EXPECT_EQ(run->Message(), std::string("'") + c.unused + "' word without command that uses it") << c.line;
        EXPECT_EQ(System1X(*run->interp), 7) << c.line;
        EXPECT_EQ(Tool3Z(*run->interp), -4) << c.line;
    }
    const char* accepted[] = {
        "G10 L2 P1 X1 Y2 Z3 A4 R30", "G10 L20 P1 X1 R5", "G10 L1 P3 Z1 R2 I0 J0", "G10 L1 P3 Z1 D2",
        "G10 L10 P3 Z1 D2 I1 J1", "G10 L3 P0 D1 E0 F0 I0 J1 K0", "G10 L9 X0 Y0",
    };
    for (const char* line : accepted)
    {
        auto run = Lines({ line, "M30" });
        EXPECT_EQ(run->rc, -1) << line << ": " << run->Error();
    }
    // A form that does not exist is named as such, whatever its words.
    auto run = Lines({ "G10 L11 P1 E5", "M30" });
    EXPECT_EQ(run->Message(), "Settings number is not valid");
}
