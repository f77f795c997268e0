// The "To ..." commands that ask for axis values, and "Start Loop ...", on the
// real engine with the recording controller. The main window is a stand-in
// that records what it was asked to show; the test answers for the user.
#include "ProfileCommandTest.h"
#include "command/settings/SettingsHandOut.h"
#include "command/machine/CoordDialogHandlers.h"
#include "command/machine/MachineHandlers.h"
#include "command/pipe/PipeParameters.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "interpreter/InterpCls.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <cmath>

namespace
{
struct PromptWindow final : MainWindowControl
{
    bool busy = false;
    int dialogs = 0, loopPrompts = 0, lastKind = 0;
    juce::String lastTitle;
    AxisVec lastValues;
    void SetMainWindowVisible(bool) override {}
    void ExecuteMdi(const juce::String&) override {}
    bool IsUserInterfaceBlocked() const override { return busy; }
    bool IsBusy() const override { return busy; }
    void SetBusy(bool b) override { busy = b; }
    bool ShowCoordDialog(const juce::String& title, const AxisVec& shown, int kind) override
    {
        ++dialogs;
        lastTitle = title;
        lastValues = shown;
        lastKind = kind;
        return true;
    }
    bool AskLoopCount() override
    {
        ++loopPrompts;
        return true;
    }
};

class CoordCommands : public ProfileCommandTest
{
protected:
    PromptWindow window;
    std::unique_ptr<GCode_Loader> preview;

    void SetUp() override
    {
        ProfileCommandTest::SetUp();
        if (HasFatalFailure()) return;
        preview = std::make_unique<GCode_Loader>();
        GCode_LoaderInstance = preview.get();
        MainWindowControlInstance = &window;
        command->RefreshAll();
    }
    void TearDown() override
    {
        if (MotionEngineInstance->GetState() != 0)
        {
            MotionEngineInstance->SetCtrlStopHardBegin();
            EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        }
        ProfileCommandTest::TearDown();
        MainWindowControlInstance = nullptr;
        GCode_LoaderInstance = nullptr;
        preview.reset();
    }

    static bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
    {
        for (int waited = 0; waited < ms; waited += 10)
        {
            if (done()) return true;
            Pump(10);
        }
        return done();
    }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static bool AtRest()
    {
        return MotionEngineInstance->GetState() == 0 && ControllerStateInstance->Snapshot().bufferEmpty;
    }
    // Runs G-code as a script would and waits until the machine rests at
    // machine X `endX`.
    void Run(const char* code, double endX)
    {
        ASSERT_TRUE(MotionEngineInstance->RunCode(code, nullptr)) << code;
        ASSERT_TRUE(PumpUntil([endX] { return AtRest() && std::abs(MachineX() - endX) < 1e-9; })) << code;
        command->RefreshAll();
    }
    void Load(const std::string& program)
    {
        m.Load(program);
        preview->Start();
        ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded(); })) << "the preview did not load";
        command->RefreshAll();
    }
};

void ExpectAxes(const AxisVec& v, std::initializer_list<double> expected, const char* what)
{
    int i = 0;
    for (double e : expected)
    {
        EXPECT_NEAR(v.Get(i), e, 1e-9) << what << ", axis " << i;
        ++i;
    }
}
}

TEST_F(CoordCommands, EachKindOffersTheValuesItsCommandChangesInDisplayUnits)
{
    Run("G53 G0 X12.7 Y5.08 Z-2.54 A30", 12.7);
    Run("G92 X5.4", 12.7);    // work X 5.4 at machine X 12.7: a work offset of 7.3
    Run("G43.1 Z2.54", 12.7);

    struct Case { int kind; bool inch; std::initializer_list<double> values; };
    const Case cases[] = {
        { 2, false, { 12.7, 5.08, -2.54, 30 } },
        { 2, true, { 0.5, 0.2, -0.1, 30 } },    // the rotary A stays in degrees
        { 1, false, { 5.4 } },
        { 3, true, { 5.4 / 25.4 } },
        { 4, false, { 7.3, 0, 0, 0 } },
        { 5, true, { 0, 0, 0.1 } },
        { 6, false, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },    // G54 has no table row yet
    };
    for (const Case& c : cases)
    {
        SettingsDataInstance.units = c.inch ? 1 : 0;
        SettingsHandOut::HandOut();
        ExpectAxes(CoordDialogHandlers::CoordDialogValues(c.kind), c.values, ("kind " + std::to_string(c.kind)).c_str());
    }
    SettingsDataInstance.units = 0;
    SettingsHandOut::HandOut();
    Run("G10 L2 P1 X7 Y-3", 12.7);
    ExpectAxes(CoordDialogHandlers::CoordDialogValues(6), { 7, -3, 0 }, "the active system's row");
}

TEST_F(CoordCommands, ADialogOpensBehindTheOverlayAndOnlyOkRunsTheScript)
{
    ASSERT_TRUE(command->GetItem(881)->enabled);
    EXPECT_EQ(command->ExecuteCommand(881), 1);
    ASSERT_EQ(window.dialogs, 1);
    EXPECT_EQ(window.lastKind, 1);
    EXPECT_EQ(window.lastTitle, "Move") << "the parent's text without trailing dots";
    EXPECT_TRUE(window.busy);

    // What Form_DlgCoord's OK writes.
    PipeParameters::Write("_coord_x_dlg", 4);
    PipeParameters::Write("_coord_x_en_dlg", 1);
    for (int result : { 1, 0 })
    {
        command->CoordDialogs().OnCoordDialogClosed(result, 1);
        EXPECT_FALSE(window.busy);
        Pump(100);
        EXPECT_EQ(MotionEngineInstance->GetState(), 0) << "result " << result << " ran the script";
    }
    EXPECT_NEAR(MachineX(), 0.0, 1e-9);

    command->ExecuteCommand(881);
    command->CoordDialogs().OnCoordDialogClosed(2, 1);
    EXPECT_FALSE(window.busy);
    ASSERT_TRUE(PumpUntil([] { return AtRest() && std::abs(MachineX() - 4.0) < 1e-9; })) << MachineX();

    // The command went off while the dialog was open: OK runs nothing.
    command->ExecuteCommand(881);
    PipeParameters::Write("_coord_x_dlg", 9);
    command->GetItem(881)->enabled = false;
    command->CoordDialogs().OnCoordDialogClosed(2, 1);
    Pump(200);
    EXPECT_NEAR(MachineX(), 4.0, 1e-9);
}

TEST_F(CoordCommands, ADisabledCommandOpensNothing)
{
    window.busy = true;    // another dialog is open: the rules turn the commands off
    command->RefreshAll();
    for (int id : { 881, 904, 925, 945, 961, 990 })
    {
        EXPECT_EQ(command->ExecuteCommand(id), 1) << id;
        EXPECT_EQ(window.dialogs, 0) << id;
    }
}

TEST_F(CoordCommands, StartLoopRunsTheLoadedProgramTheChosenNumberOfTimes)
{
    command->ExecuteCommand(254);
    EXPECT_EQ(window.loopPrompts, 0) << "no program: nothing to ask for";

    // Relative: every pass moves one more millimetre.
    Load("G91 G1 X1 F6000\nG90");
    command->ExecuteCommand(254);
    ASSERT_EQ(window.loopPrompts, 1);
    command->CoordDialogs().OnLoopCountChosen(0);
    Pump(200);
    EXPECT_EQ(MotionEngineInstance->GetState(), 0) << "Cancel starts nothing";

    command->CoordDialogs().OnLoopCountChosen(3);
    ASSERT_TRUE(PumpUntil([] { return AtRest() && std::abs(MachineX() - 3.0) < 1e-9; })) << MachineX();
    Pump(500);
    EXPECT_NEAR(MachineX(), 3.0, 1e-9) << "a fourth pass ran";
    EXPECT_EQ(MotionEngineInstance->GetRunKind(), 0);
}

TEST_F(CoordCommands, ALoopAnsweredAfterTheMachineStartedElsewhereStartsNothingMore)
{
    // The program pause holds the run, so the machine is busy when the answer comes.
    Load("G91 G1 X1 F6000\nM0\nG90");
    command->ExecuteCommand(254);
    ASSERT_EQ(window.loopPrompts, 1);
    // While the prompt was open, the program was started by other means.
    ASSERT_TRUE(PumpUntil([this] {
        if (MotionEngineInstance->GetState() == MotionEngine::EngineIdle && std::abs(MachineX()) < 1e-9)
            command->Machine().Start(0, 0);
        return MotionEngineInstance->GetState() != MotionEngine::EngineIdle && std::abs(MachineX() - 1.0) < 1e-9;
    })) << MachineX();
    command->CoordDialogs().OnLoopCountChosen(5);
    EXPECT_EQ(MotionEngineInstance->GetRunKind(), 1) << "the running start's pass count changed";
    Pump(100);
    EXPECT_TRUE(m.Alerts().empty()) << "a refused start was tried: " << m.Alerts().front();
    command->Machine().StopProgram();
    ASSERT_TRUE(PumpUntil(AtRest));
    Pump(500);
    EXPECT_NEAR(MachineX(), 1.0, 1e-9);
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
}

TEST_F(CoordCommands, AStartRefusedDuringALoopStartsNoPassOverTheRunningOne)
{
    // Each pass holds at the program pause, so the engine is busy there.
    Load("G91 G1 X1 F6000\nM0\nG90");
    command->ExecuteCommand(254);
    ASSERT_EQ(window.loopPrompts, 1);
    command->CoordDialogs().OnLoopCountChosen(2);
    ASSERT_TRUE(PumpUntil([] {
        return MotionEngineInstance->GetState() != MotionEngine::EngineIdle && std::abs(MachineX() - 1.0) < 1e-9;
    })) << MachineX();
    // A start from elsewhere while the pass waits is refused; its end must
    // not try the next pass over the one that holds the engine.
    MotionEngineInstance->Start(&Command::MotionEngineDone, 0, 0, 1, juce::String());
    Pump(1000);
    const size_t alerts = m.Alerts().size();
    EXPECT_LE(alerts, 1u) << "refused starts keep coming: " << m.Alerts().back();
    Pump(500);
    EXPECT_EQ(m.Alerts().size(), alerts) << "refused starts keep coming";
    EXPECT_NEAR(MachineX(), 1.0, 1e-9);
    EXPECT_NE(MotionEngineInstance->GetState(), MotionEngine::EngineIdle) << "the pass still holds at its pause";

    // A stop ends the loop: no further pass.
    command->Machine().StopProgram();
    ASSERT_TRUE(PumpUntil(AtRest));
    Pump(500);
    EXPECT_EQ(MotionEngineInstance->GetState(), MotionEngine::EngineIdle);
    EXPECT_EQ(MotionEngineInstance->GetRunKind(), 0);
    EXPECT_NEAR(MachineX(), 1.0, 1e-9) << "a pass ran after the stop";
}
