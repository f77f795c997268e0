/*
 * Drives the start-up and shut-down of the machine side and observes it through the global
 * instance pointers that it sets and clears. Each test begins with freshly loaded settings and
 * calls Start before it prepares the interpreter or loads a kinematics script, either from a
 * temporary profile folder or from an empty path. Because the globals are shared by the whole
 * process, the fixture stops everything again after each test.
 */
#include "app/startup/MachineStartup.h"
#include "import/CSV2GCodeThread.h"
#include "import/ImportInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/script/ScriptContext.h"
#include "core/AppServices.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
// Every test leaves the program as it found it: nothing started.
struct MachineStartupTest : testing::Test
{
    // Supplies just a unique path; Profile makes a directory of it. JUCE's own clean-up does not
    // remove a directory with files in it, hence the recursive delete in TearDown.
    juce::TemporaryFile folder;
    void SetUp() override
    {
        SettingsDataInstance = SettingsData {};
        SettingsData::Load();
    }
    void TearDown() override
    {
        // Runs even when an assertion ended the test early, and comes before the delete so that no
        // import is still reading from the folder.
        MachineStartup::Stop();
        folder.getFile().deleteRecursively();
    }
    juce::File Profile(std::initializer_list<std::pair<const char*, const char*>> files)
    {
        const juce::File dir = folder.getFile();
        dir.createDirectory();
        for (const auto& f : files) dir.getChildFile(f.first).replaceWithText(f.second);
        return dir;
    }
};
}

TEST_F(MachineStartupTest, StartPublishesTheMachineSideAndStopTakesAllOfItDown)
{
    MachineStartup::Start();
    ASSERT_TRUE(MachineStartup::IsStarted());
    Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    ASSERT_NE(interp, nullptr);
    ASSERT_NE(Interpreter::ProgramStoreInstance, nullptr);
    // Points into the interpreter object, so it must not outlive it; Stop has to clear both.
    EXPECT_EQ(ProgramTransformInstance, &interp->transform);
    ASSERT_NE(KinematicsCatalogInstance, nullptr);
    EXPECT_EQ(AppServices::KinematicsNameById(1), "Trivial");

    // A second start must not replace what callers already hold.
    MachineStartup::Start();
    EXPECT_EQ(Interpreter::InterpreterInstance, interp);

    // Even without a profile folder a script object is created, so callers find a non-null
    // instance.
    MachineStartup::LoadKinematicsScript(juce::File());
    EXPECT_NE(KinematicsScriptInstance, nullptr);

    MachineStartup::Stop();
    EXPECT_FALSE(MachineStartup::IsStarted());
    EXPECT_EQ(Interpreter::InterpreterInstance, nullptr);
    EXPECT_EQ(Interpreter::ProgramStoreInstance, nullptr);
    EXPECT_EQ(ProgramTransformInstance, nullptr);
    EXPECT_EQ(KinematicsCatalogInstance, nullptr);
    EXPECT_EQ(KinematicsScriptInstance, nullptr);
    MachineStartup::Stop();   // a second stop finds nothing to do
}

TEST_F(MachineStartupTest, TheInterpreterIsPreparedFromTheProfile)
{
    const juce::File profile = Profile({
        { "Parameters.txt", "_workoff_x 1.5\n" },
        { "Kinematics.txt", "function Forward(a, b) { b.X = a.X * 2; return true; }\n" },
    });
    MachineStartup::Start();
    MachineStartup::PrepareInterpreter(profile);
    MachineStartup::LoadKinematicsScript(profile);
    // The value from the parameter file has to reach the modal work offset that the interpreter
    // works with, not just the table of named parameters.
    EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.workOffset.axis[0], 1.5);
    ASSERT_NE(KinematicsScriptInstance, nullptr);
    EXPECT_TRUE(KinematicsScriptInstance->HasRun());
}

TEST_F(MachineStartupTest, WithoutAProfileTheInterpreterKeepsItsDefaults)
{
    MachineStartup::Start();
    MachineStartup::PrepareInterpreter(juce::File());
    MachineStartup::LoadKinematicsScript(juce::File());
    EXPECT_EQ(Interpreter::InterpreterInstance->state.modal.workOffset.axis[0], 0.0);
    // The system parameters are declared all the same.
    EXPECT_FALSE(std::isnan(Interpreter::InterpreterInstance->state.globals.GetValue("_workoff_x")));
    ASSERT_NE(KinematicsScriptInstance, nullptr);
    // HasRun separates a script object that merely exists from one whose text was loaded and
    // executed.
    EXPECT_FALSE(KinematicsScriptInstance->HasRun());
}

// The converter threads exist from start-up to shut-down; a running import is
// stopped before the program store it writes into goes away.
TEST_F(MachineStartupTest, TheConverterThreadsLiveFromStartToStop)
{
    MachineStartup::Start();
    EXPECT_NE(CSV2GCodeThreadInstance, nullptr);
    EXPECT_NE(Dxf2GCodeThreadInstance, nullptr);
    EXPECT_NE(HPGL2GCodeThreadInstance, nullptr);
    EXPECT_NE(Gerber2GCodeThreadInstance, nullptr);
    EXPECT_NE(NCDrill2GCodeThreadInstance, nullptr);
    EXPECT_NE(GCode2DxfInstance, nullptr);
    EXPECT_NE(GCode2CSVInstance, nullptr);

    const juce::File dir = Profile({});
    const juce::File points = dir.getChildFile("points.csv");
    {
        // The inner block closes the stream, so the file is completely written before the import
        // opens it.
        juce::FileOutputStream o(points);
        ASSERT_TRUE(o.openedOk());
        // Many rows make it likely that the import is still busy when Stop is called straight
        // after it, with no wait in between.
        for (int i = 0; i < 400000; ++i) o << i << " " << (i % 7) << "\n";
    }
    ASSERT_TRUE(StartCSVImport(points.getFullPathName()));
    MachineStartup::Stop();
    EXPECT_EQ(CSV2GCodeThreadInstance, nullptr);
    EXPECT_EQ(Dxf2GCodeThreadInstance, nullptr);
    EXPECT_EQ(HPGL2GCodeThreadInstance, nullptr);
    EXPECT_EQ(Gerber2GCodeThreadInstance, nullptr);
    EXPECT_EQ(NCDrill2GCodeThreadInstance, nullptr);
    EXPECT_EQ(GCode2DxfInstance, nullptr);
    EXPECT_EQ(GCode2CSVInstance, nullptr);
    // After Stop a new import must be refused with false, as its thread object is gone.
    EXPECT_FALSE(StartCSVImport(points.getFullPathName()));
}
