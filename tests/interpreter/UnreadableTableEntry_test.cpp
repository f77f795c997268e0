// A tool or coordinate system whose line in its file cannot be read is an
// error when a program uses it, never offsets of 0, and a program's change to
// another entry rewrites the file without losing that line or the comments.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>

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

// The active coordinate system, or a work offset, whose line cannot be read
// holds offsets the file did not give (the ones from before the file was
// read): moves in program coordinates stop with the line instead of using
// them, machine-coordinate moves and moves after a new selection or offset go.
TEST(UnreadableTableEntry, AnActiveSystemOrWorkOffsetThatCannotBeReadStopsMoves)
{
    const std::string system1 = "Coordinate system 1: line 1 of the coordinate system file can not be read: N1 X 5";
    const std::string offsetX = "Work offset: line 2 of the parameter file can not be read";
    const struct
    {
        const char* systems;
        const char* parameters;
        std::vector<const char*> lines;
        std::string message;    // empty: the run ends and its move goes to `x`
        double x;
    } rows[] = {
        { "N1 X 5\nN2 X3\n", "", { "G0 X1" }, system1, 0 },
        { "N1 X 5\nN2 X3\n", "", { "G1 X1 F100" }, system1, 0 },
        { "N1 X 5\nN2 X3\n", "", { "G53 G0 X1" }, "", 1 },
        { "N1 X 5\nN2 X3\n", "", { "G55", "G0 X1" }, "", 4 },
        { "N1 X0\n", "_workoff_x 1,5\n", { "G0 X1" }, offsetX, 0 },
        { "N1 X0\n", "_workoff_x 1,5\n", { "G92.1", "G0 X1" }, "", 1 },
        { "N1 X0\n", "_workoff_x 1,5\n", { "G92 X0", "G0 X1" }, "", 1 },
        { "N1 X0\n", "_workoff_x 1,5\n_workoff_x 2\n", { "G0 X1" }, "", 3 },
        { "N1 X0\n", "_workoff_y 1,5\n", { "#<_workoff_y> = 0", "G0 X1" }, "", 1 },
    };
    for (const auto& r : rows)
    {
        Tables t;
        const juce::File parameters = t.dir.File("Parameters.txt");
        Tables::Write(t.systems, r.systems);
        Tables::Write(parameters, std::string("; offsets\n") + r.parameters);
        std::vector<const char*> lines = { "G21" };
        lines.insert(lines.end(), r.lines.begin(), r.lines.end());
        lines.push_back("M30");
        auto run = Lines(lines, [&](Interpreter::InterpCls& i) {
            i.setup.saveOnEnd = false;
            i.setup.coordSystems.Load(TempDir::Wide(t.systems).c_str());
            // Offsets from before the files were read.
            i.state.modal.coordSystemOffset.axis[0] = 20;
            for (int axis : { 0, 1 })
                if (std::strstr(r.parameters, axis == 0 ? "_workoff_x" : "_workoff_y") != nullptr)
                    i.state.modal.workOffset.axis[axis] = 30;
            ASSERT_EQ(i.LoadParameters(TempDir::Wide(parameters).c_str()), 0);
        });
        const std::string what = std::string(r.systems) + r.parameters + r.lines.front();
        if (!r.message.empty())
        {
            EXPECT_EQ(run->rc, 1) << what;
            EXPECT_EQ(run->Message(), r.message) << what;
            EXPECT_TRUE(run->Of(MotionCmd::MoveTraverse).empty() && run->Of(MotionCmd::MoveLine).empty()) << what;
            continue;
        }
        EXPECT_EQ(run->rc, -1) << what << ": " << run->Error();
        const auto moves = run->Of(MotionCmd::MoveTraverse);
        ASSERT_FALSE(moves.empty()) << what;
        EXPECT_NEAR(ExecTest::End(*moves.back()).axis[0], r.x, 1e-9) << what;
    }
}

// What a table line says is read as it was meant, or the entry it names is
// refused at use; never a value from the wrong word or a length of 0.
TEST(UnreadableTableEntry, LinesAreReadAsMeantOrTheirToolIsRefused)
{
    const struct { std::string file; double length; const char* message; } rows[] = {
        { "T1\tD6\tZ-5\n", -5, nullptr },                    // tabs are blanks
        { "T1Z-5\n", -5, nullptr },                          // no blank after a number
        { "T1 D6Z-5;T1Z9\n", -5, nullptr },
        { "\xEF\xBB\xBFT1 Z-5\n", -5, nullptr },             // an editor's byte-order mark
        { "T1 Z-12.5 T2\n", 0, "Tool 1: line 1 of the tool table can not be read: T1 Z-12.5 T2" },
        { "T1 D6 Z-12.5 Z-3\n", 0, "Tool 1: line 1 of the tool table can not be read: T1 D6 Z-12.5 Z-3" },
        { "T1 Z-5x\n", 0, "Tool 1: line 1 of the tool table can not be read: T1 Z-5x" },
        { "T2 Z-5\n", 0, "Tool 1 is not in the tool table" },
    };
    // A run and a check (or preview) alike: the check finds before the start
    // what would stop the run at its line.
    for (const bool runMode : { true, false })
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.file + (runMode ? " (run)" : " (check)"));
        TempDir dir;
        const juce::File tools = dir.File("ToolTable.txt");
        tools.replaceWithData(r.file.data(), r.file.size());
        auto run = Lines({ "G21", "G43 H1", "G0 X1", "M30" }, [&](Interpreter::InterpCls& i) {
            i.setup.tools.Load(TempDir::Wide(tools).c_str());
            i.setup.runMode = runMode;
        });
        if (r.message == nullptr)
        {
            EXPECT_EQ(run->rc, -1) << run->Error();
            EXPECT_EQ(run->interp->state.modal.toolOffset.axis[2], r.length);
            continue;
        }
        EXPECT_EQ(run->rc, 1);
        EXPECT_EQ(run->Message(), r.message);
        EXPECT_TRUE(run->Of(MotionCmd::MoveTraverse).empty()) << "no move after the refusal";
    }
    // T0 is no tool: its length is 0 without a line for it.
    TempDir dir;
    auto none = Lines({ "G21", "G43 H0", "G0 X1", "M30" }, [](Interpreter::InterpCls&) {});
    EXPECT_EQ(none->rc, -1) << none->Error();
}
