// A tool or coordinate system whose line in its file cannot be read is an
// error when a program uses it, never offsets of 0, and a program's change to
// another entry rewrites the file without losing that line or the comments.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::Lines;
using InterpTest::TempDir;

namespace
{
struct Tables
{
    TempDir dir;
    juce::File tools = dir.File("ToolTable.txt");
    juce::File systems = dir.File("CoordinateSystem.txt");
    Tables()
    {
        Write(tools, "; shop tools\nT1 D6 Z-10\n; drill\nT3 D 2.0 Z-5\n");
        Write(systems, "; vice\nN1 X5\nN2 X 10\n");
    }
    static void Write(const juce::File& f, const std::string& text) { f.replaceWithData(text.data(), text.size()); }
    std::function<void(Interpreter::InterpCls&)> Load()
    {
        return [this](Interpreter::InterpCls& i) {
            i.setup.saveOnEnd = true;
            i.setup.tools.Load(TempDir::Wide(tools).c_str());
            i.setup.coordSystems.Load(TempDir::Wide(systems).c_str());
        };
    }
};
}

TEST(UnreadableTableEntry, UsingItStopsTheProgramWithItsLine)
{
    const std::string tool3 = "Tool 3: line 4 of the tool table can not be read: T3 D 2.0 Z-5";
    const struct { const char* line; std::string message; } rows[] = {
        { "G43 H3", tool3 },
        { "T3 M6", tool3 },
        { "M61 Q3", tool3 },
        { "G41 D3", tool3 },
        { "G10 L1 P3 Z-4", tool3 },
        { "G55", "Coordinate system 2: line 3 of the coordinate system file can not be read: N2 X 10" },
        { "G10 L2 P2 Y1", "Coordinate system 2: line 3 of the coordinate system file can not be read: N2 X 10" },
    };
    for (const auto& r : rows)
    {
        Tables t;
        auto run = Lines({ "G21", r.line, "G0 X1", "M30" }, t.Load());
        EXPECT_EQ(run->rc, 1) << r.line;
        EXPECT_EQ(run->Message(), r.message) << r.line;
        EXPECT_TRUE(run->Of(MotionCmd::MoveTraverse).empty()) << r.line << ": no move after the refusal";
    }
    Tables t;
    auto good = Lines({ "T1 M6", "G43 H1", "G54", "M30" }, t.Load());
    EXPECT_EQ(good->rc, -1) << good->Error();
    EXPECT_EQ(good->interp->state.modal.toolOffset.axis[2], -10);
}

TEST(UnreadableTableEntry, ARewriteKeepsTheLineAndTheComments)
{
    Tables t;
    auto run = Lines({ "G10 L1 P5 D3 Z-1", "G10 L2 P3 X7", "M30" }, t.Load());
    ASSERT_EQ(run->rc, -1) << run->Error();
    const std::string rest = " A0.0 B0.0 C0.0 U0.0 V0.0 W0.0";
    EXPECT_EQ(t.tools.loadFileAsString().toStdString(),
              "; shop tools\n"
              "T1 D6.0 X0.0 Y0.0 Z-10.0" + rest + " I0.0 J0.0 Q0\n"
              "; drill\n"
              "T3 D 2.0 Z-5\n"
              "T5 D3.0 X0.0 Y0.0 Z-1.0" + rest + " I0.0 J0.0 Q0\n");
    EXPECT_EQ(t.systems.loadFileAsString().toStdString(),
              "; vice\n"
              "N1 X5.0 Y0.0 Z0.0" + rest + " R0.0\n"
              "N2 X 10\n"
              "N3 X7.0 Y0.0 Z0.0" + rest + " R0.0\n");
}
