// Program begin and end: their records, and the tables written at the end.
#include "ExecTestSupport.h"
#include <gtest/gtest.h>

using ExecTest::Lines;
using InterpTest::TempDir;

namespace
{
void SaveOnEnd(Interpreter::InterpCls& i) { i.setup.saveOnEnd = true; }
}

TEST(ProgramEnd, ChangedTablesAreWrittenWhole)
{
    TempDir dir;
    const juce::File tools = dir.File("ToolTable.txt");
    const juce::File systems = dir.File("CoordinateSystem.txt");
    auto run = Lines({ "G10 L1 P4 D2 Z-3", "G10 L2 P2 X1.5", "M30" }, [&](Interpreter::InterpCls& i) {
        SaveOnEnd(i);
        i.setup.tools.Load(TempDir::Wide(tools).c_str());
        i.setup.coordSystems.Load(TempDir::Wide(systems).c_str());
    });
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(tools.loadFileAsString(), "T4 D2.0 X0.0 Y0.0 Z-3.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0\n");
    EXPECT_EQ(systems.loadFileAsString(), "N2 X1.5 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R0.0\n");
    EXPECT_FALSE(run->interp->setup.toolTableChanged);
    EXPECT_FALSE(run->interp->setup.coordSystemsChanged);
    // Only what changed is written: nothing left over in the folder.
    EXPECT_EQ(dir.folder.getFile().getNumberOfChildFiles(juce::File::findFiles), 2);
}

// A table that cannot be written is reported, and stays marked as changed so
// that the next program end writes it.
TEST(ProgramEnd, AFailedWriteIsReportedAndTriedAgain)
{
    TempDir dir;
    const juce::File folder = dir.File("missing");
    const juce::File tools = folder.getChildFile("ToolTable.txt");
    auto run = Lines({ "G10 L1 P1 D6", "M30" }, [&](Interpreter::InterpCls& i) {
        SaveOnEnd(i);
        i.setup.tools.Load(TempDir::Wide(tools).c_str());
    });
    EXPECT_EQ(run->rc, 1);
    EXPECT_EQ(run->Error(), "Unable to save file '" + tools.getFullPathName().toStdString() + "'");
    EXPECT_EQ(run->interp->error.TraceText(), "Cmd_Program_End");
    EXPECT_EQ(run->records.back().type, MotionCmd::End);
    EXPECT_TRUE(run->interp->setup.toolTableChanged);

    folder.createDirectory();
    run->interp->ClearError();
    EXPECT_EQ(run->interp->exec.Cmd_Program_End(-1), 0);
    EXPECT_TRUE(tools.loadFileAsString().startsWith("T1 D6.0 "));
    EXPECT_FALSE(run->interp->setup.toolTableChanged);
}

// With the whole profile unwritable, each file whose change is lost is named,
// not only the first.
TEST(ProgramEnd, EveryFileThatCouldNotBeWrittenIsNamed)
{
    TempDir dir;
    const juce::File folder = dir.File("missing");
    const juce::File tools = folder.getChildFile("ToolTable.txt");
    const juce::File systems = folder.getChildFile("CoordinateSystem.txt");
    const juce::File parameters = folder.getChildFile("Parameters.txt");
    auto run = Lines({ "G10 L1 P1 D6", "G10 L2 P2 X1", "#<_home1_x> = 3", "M30" }, [&](Interpreter::InterpCls& i) {
        SaveOnEnd(i);
        i.setup.tools.Load(TempDir::Wide(tools).c_str());
        i.setup.coordSystems.Load(TempDir::Wide(systems).c_str());
        i.LoadParameters(TempDir::Wide(parameters).c_str());
    });
    EXPECT_EQ(run->rc, 1);
    EXPECT_EQ(run->Error(), "Unable to save files '" + systems.getFullPathName().toStdString() + "', '"
                                + tools.getFullPathName().toStdString() + "', '"
                                + parameters.getFullPathName().toStdString() + "'");
    EXPECT_TRUE(run->interp->setup.toolTableChanged);
    EXPECT_TRUE(run->interp->setup.coordSystemsChanged);
}

TEST(ProgramEnd, WithoutSavingTheChangedMarksAreDropped)
{
    TempDir dir;
    const juce::File tools = dir.File("ToolTable.txt");
    auto run = Lines({ "G10 L1 P1 D6", "M30" },
                     [&](Interpreter::InterpCls& i) { i.setup.tools.Load(TempDir::Wide(tools).c_str()); });
    EXPECT_EQ(run->rc, -1);
    EXPECT_FALSE(tools.exists());
    EXPECT_FALSE(run->interp->setup.toolTableChanged);
}

TEST(ProgramEnd, EndModes)
{
    // An error stops the run: what is pending is dropped, the End record still
    // goes out, and nothing is saved.
    TempDir dir;
    const juce::File tools = dir.File("ToolTable.txt");
    auto failed = Lines({ "G0 X0", "G1 X1", "G10 L1 P1 D6", "G1 X2 Q1" }, [&](Interpreter::InterpCls& i) {
        SaveOnEnd(i);
        i.setup.tools.Load(TempDir::Wide(tools).c_str());
    });
    EXPECT_EQ(failed->rc, 1);
    EXPECT_FALSE(tools.exists());
    ASSERT_EQ(failed->records.size(), 5u);   // Begin, the rapid, the line (left at G10's sync), sync, End
    EXPECT_EQ(failed->records[3].type, MotionCmd::Synchronize);
    EXPECT_EQ(failed->records[4].type, MotionCmd::End);

    auto run = ExecTest::Prepare({});
    Interpreter::LineExecCls& exec = run->interp->exec;
    EXPECT_EQ(exec.Cmd_Program_End(0), 1);
    EXPECT_EQ(run->Message(), "Unexpected");
    run->interp->ClearError();
    EXPECT_EQ(exec.Cmd_Program_End(3), 0);
    EXPECT_TRUE(run->records.empty());
    EXPECT_EQ(exec.Cmd_Program_End(2), 0);
    EXPECT_EQ(run->records.back().type, MotionCmd::End);
}

TEST(ProgramBegin, StartsTheRunAtTheMachinePosition)
{
    auto run = ExecTest::Prepare({ "G0 X5", "M30" });
    Interpreter::InterpCls& i = *run->interp;
    i.state.MoveCount = 9;
    i.state.cycle.code = 810;
    i.state.EmissionEnabled = false;
    i.setup.machineMode = true;
    ASSERT_EQ(i.exec.Cmd_Program_Begin(), 0);
    EXPECT_EQ(i.state.MoveCount, 0);
    EXPECT_EQ(i.state.cycle.code, 800);
    ASSERT_EQ(run->records.size(), 1u);
    const MotionCmd::Data& begin = run->records[0];
    EXPECT_EQ(begin.type, MotionCmd::Begin);
    EXPECT_EQ(begin.line, -1);
    // No controller is connected: the machine stands at 0 and the record's
    // controller values are 0.
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_EQ(begin.begin.position[k], 0.0);
        EXPECT_EQ(begin.begin.backlash[k], 0.0);
    }
}
