// The profile's "Keys.txt" never takes the emergency stop off its key, in the
// running application on the simulator: an empty file, one whose only line
// cannot be read, one without an e-stop line and one that gives Escape to
// Start each start with the stop on Escape and say so in the window (alert,
// status line, log); Escape at rest starts nothing; Escape during an MDI move
// stops it where it is and the pipe's "isestop" answers 1. A file that puts
// the stop on another key keeps that key. Keys are the display server's own
// (xdotool).
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
struct KeysCase
{
    const char* name;
    std::string bytes;    // the file; "-" for none (the first start writes the defaults)
    const char* said;     // what the start says (alert, status line and log); empty for nothing
    const char* stopKey;  // xdotool's name of the key that stops
};

class KeysFileApp : public WindowDriving, public ::testing::WithParamInterface<KeysCase>
{
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
        WindowDriving::SetUp();
    }

    void PrepareProfile() override
    {
        const std::string& bytes = GetParam().bytes;
        if (bytes == "-") return;
        const juce::File keys = Command::GetProfileFolder().getChildFile("Keys.txt");
        ASSERT_TRUE(keys.getParentDirectory().createDirectory().wasOk());
        // An empty block would delete the file rather than empty it.
        ASSERT_TRUE(keys.create().wasOk());
        if (!bytes.empty()) { ASSERT_TRUE(keys.replaceWithData(bytes.data(), bytes.size())); }
    }

    static void PressKey(const char* key)
    {
        std::system((juce::String("xdotool key ") + key + " > /dev/null 2>&1").toRawUTF8());
    }

    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
};

TEST_P(KeysFileApp, TheEmergencyStopKeepsItsKeyAndTheStartSaysWhatTheFileLacked)
{
    const KeysCase& c = GetParam();
    const juce::String said(c.said);
    if (said.isNotEmpty())
    {
        juce::AlertWindow* alert = WaitForAlert();
        ASSERT_NE(alert, nullptr) << "the start said nothing";
        EXPECT_TRUE(alert->getDescription().contains(said)) << alert->getDescription();
        EXPECT_TRUE(MainFormInstance->GetStatusText().contains("Keys.txt")) << MainFormInstance->GetStatusText();
        const juce::String log = MainFormInstance->GetLogLines().joinIntoString("\n");
        EXPECT_TRUE(log.contains(said)) << log;
        Answer("OK");
    }
    else
    {
        Pump(300);
        EXPECT_EQ(OpenAlert(), nullptr) << "a message at start";
    }
    if (HasFatalFailure()) return;

    // At rest with a program loaded, Escape starts nothing; where it is the
    // stop's key it engages the stop.
    Open(Program("short.nc", "G21 G90\nG1 X5 F600\nM30\n"));
    FocusWindowOf(*MainWindowInstance);
    const double atRest = X();
    PressKey("Escape");
    const bool escapeStops = std::string(c.stopKey) == "Escape";
    EXPECT_EQ(PumpUntil([] { return Command::IsEmergencyStopEngaged(); }, 1000), escapeStops);
    ASSERT_TRUE(PumpUntil(AtRest, 5000));
    EXPECT_EQ(X(), atRest) << "Escape started the program";
    if (Command::IsEmergencyStopEngaged()) ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0 && !CommandInstance->IsEmergencyStopEngaged(); }, 3000))
        << "the stop is not released";

    // The road: an MDI move through the pipe, the stop key in the window.
    PipeClient pipe(dir);
    ASSERT_TRUE(pipe.Send("mdi G1 X50 F600\n"));
    ASSERT_TRUE(PumpUntil([] { return X() > 2.0; }, 10000)) << "the move did not start: X " << X();
    FocusWindowOf(*MainWindowInstance);
    const double before = X();
    PressKey(c.stopKey);
    EXPECT_TRUE(PumpUntil([] { return MotionCtrl::IsHardStop(Ctrl()) || Command::IsEmergencyStopEngaged(); }, 1000)) << "no stop within 1 s; control word "
                                                                               << Ctrl();
    Pump(200);
    const double stoppedAt = X();
    Pump(500);
    EXPECT_NEAR(X(), stoppedAt, 1e-9) << "still moving 0.2 s after the stop";
    EXPECT_LT(stoppedAt, before + 5.0) << "the move ran on";
    EXPECT_LT(stoppedAt, 45.0);
    EXPECT_EQ(pipe.Ask("isestop"), "1\n");
}

constexpr const char* defaultsUsed = "The default key bindings are used in this run";
const KeysCase keysCases[] = {
    { "NoFile", "-", "", "Escape" },
    { "Empty", "", defaultsUsed, "Escape" },
    { "StrayBytes", "\x12\xa3\xe0\xd2%\xa0\x12\x85\x97\xfc\xecj\n", defaultsUsed, "Escape" },
    { "Nul", std::string("Machine/Emergency Stop=27\0\n", 27), defaultsUsed, "Escape" },
    { "NoEStopLine", "Machine/Pause=8\n", "the file gives the emergency stop no key; it keeps Escape", "Escape" },
    { "EscapeToStart", "Machine/Emergency Stop=27\nMachine/Start=27\n",
      "\"Machine/Start\" is not given Escape, which is the emergency stop's key", "Escape" },
    { "EscapeToStartAlone", "Machine/Start=27\n", "\"Machine/Start\" is not given Escape", "Escape" },
    // 268435657 is F12.
    { "EStopOnF12", "Machine/Emergency Stop=268435657\n", "", "F12" },
};

INSTANTIATE_TEST_SUITE_P(Files, KeysFileApp, ::testing::ValuesIn(keysCases),
                         [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });
}
