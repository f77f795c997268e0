// A settings file with numbers that are out of range, not finite or no
// numbers at all, as a user meets it: the start-up alert names each value and
// the one used instead, the window comes up whole (readouts, panel bars), the
// preview reads the whole program, and a traverse sent through the command
// pipe ends. Set VT_SHOT_DIR to keep the screenshot.
#include "AppWindowTest.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_PositionTab.h"
#include <gtest/gtest.h>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace
{
class SettingsValuesApp : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        const char* values[][2] = {
            { "speedTraverse", "-5" },            // once 0.001 mm/min: a G0 X10 of a week
            { "displayLineLimit", "1e-320" },     // once 1: the preview stopped after a line
            { "displayAxisEnabled0", "nan" },     // once 0: no X readout
            { "displayAxisEnabled1", "1e308" },
            { "displayAxisEnabled2", "-inf" },
            { "displayNumberOfPosRows", "nan" },
            { "displayBar1", "1e308" },
            { "displayTimeLimit", "-1e308" },
            { "motorMaxSpeed0", "inf" },
            { "speedFeed", "-0" },
            { "jogSpeed", "nan" },
        };
        juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Settings>\r\n";
        for (const auto& v : values) xml << "  <" << v[0] << ">" << v[1] << "</" << v[0] << ">\r\n";
        xml << "</Settings>\r\n";
        ASSERT_TRUE(profile.getChildFile("Settings.settings").replaceWithText(xml));
        Profile::Prepare(dir.getChildFile("vantrello"), {});
    }

    static Layout_MainLeft& Left() { return MainFormInstance->GetLayoutMain().GetLayoutMainLeft(); }
};

TEST_F(SettingsValuesApp, BrokenNumbersAreNamedAndTheMachineStillWorks)
{
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000)) << "no alert at start";
    const juce::String text = alert->getDescription();
    for (const char* said : {
             "The setting \"speedTraverse\" holds \"-5\", which is below its least value 0.001; 2400 is used instead.",
             "The setting \"displayLineLimit\" holds \"1e-320\", which is not a whole number; 2500000 is used instead.",
             "The setting \"displayAxisEnabled0\" holds \"nan\", which is not a finite number; 1 is used instead.",
             "The setting \"motorMaxSpeed0\" holds \"inf\", which is not a finite number; 40 is used instead.",
             "The setting \"displayBar1\" holds \"1e308\"",
             // -0 is zero, and zero is no feed rate.
             "The setting \"speedFeed\" holds \"-0\", which is below its least value 0.001; 2100 is used instead.",
         })
        EXPECT_TRUE(text.contains(said)) << said << "\nnot in:\n" << text;
    EXPECT_TRUE(MainFormInstance->GetLogLines().joinIntoString("\n").contains("\"jogSpeed\" holds \"nan\""));
    Shot("settings-values-alert.png");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000)) << "OK did not close the alert";

    // The window is whole: a readout for each of X, Y and Z, and the panel
    // bar at its stored width.
    const SettingsData& s = SettingsDataInstance;
    EXPECT_EQ(s.speedTraverse, 2400.0);
    EXPECT_EQ(s.displayBar1, 260);
    Comp_PositionPanels& work = Left().GetPositionTab().GetWorkPage();
    for (int axis = 0; axis < 3; ++axis)
    {
        Comp_PositionPanel* panel = work.GetPanel(axis);
        ASSERT_NE(panel, nullptr) << axis;
        EXPECT_TRUE(panel->isShowing()) << axis;
        EXPECT_GT(panel->getHeight(), 10) << axis;
    }
    Shot("settings-values-window.png");

    // The preview reads the whole program.
    OpenProgram("square.nc", "G21 G90\nG1 X10 F300\nG1 Y20\nG1 X30\nG1 Y0\nM30\n");
    EXPECT_EQ(GCode_LoaderInstance->GetFileMax().X(), 30.0);
    EXPECT_EQ(GCode_LoaderInstance->GetFileMax().Y(), 20.0);

    // A traverse through the command pipe ends, at the traverse speed used.
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    SendToPipe("mdi G0 X10");
    EXPECT_TRUE(PumpUntil([] {
        return !Command::IsMachineBusy() && std::fabs(ControllerStateInstance->Snapshot().machinePos[0] - 10.0) < 1e-6;
    }, 20000)) << "X at " << ControllerStateInstance->Snapshot().machinePos[0];
}
}
