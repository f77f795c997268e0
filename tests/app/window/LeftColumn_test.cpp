// The main window's left column on the simulator: its proportions, the
// position tabs in millimetres and inches, a value typed into a position
// panel, the lamps of the IO page, a user page from the profile's panel
// file, jogging through the cross groups, and the override row commands.
// Set VT_SHOT_DIR to keep screenshots of the idle and the jogging window.
#include "AppWindowTest.h"
#include "command/settings/SettingsHandOut.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Axis.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include "gui/panels/Comp_ValueIOOutput.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
// Each test works the real window through its components and the command dispatcher, then pumps
// messages until the simulated machine and the readouts agree. PrepareProfile writes the panel
// file and the display settings whose sizes, digits and slots the tests count on. MoveTo and
// EngineIdle bring the machine to rest before a value is compared, and Edit opens a panel's entry
// field without a mouse. Settings are one global object, so a test that changes units or layout
// follows the write with SettingsHandOut::HandOut or ApplySettings before it looks at the window.
class LeftColumn : public AppWindowTest
{
protected:
    void PrepareProfile() override
    {
        // The state tab reads the panel files when the window is built.
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        // UserPanelFileShowsItsPage depends on these rows: the name becomes the tab's title and
        // the line starting with a semicolon gives no item. Five items remain, in order: the first
        // expression (0), the divider (1), the label (2), the second expression (3) and the codes
        // panel (4). A row added here shifts those indexes.
        ASSERT_TRUE(profile.getChildFile("State2.txt")
                        .replaceWithText("name \"Probe\"\n; rows of the probing routine\nexpr \"1+2\" 1 \"Three\"\n"
                                         "---\nlabel \"Checks\"\nexpr \"3-2\" B \"Flag\"\npanel gcodes\n"));
        SettingsDataInstance.displayNumberOfDecimals = 3;
        SettingsDataInstance.displayNumberOfPosRows = 4;
        // Slots 0 to 3 show axes 0 to 3 and -1 leaves a slot without an axis. Panel 3 is therefore
        // the rotary axis that the inch test expects to stay in degrees.
        for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = i < 4 ? i : -1;
        SettingsDataInstance.units = 0;
    }
    void TearDown() override
    {
        // A test that fails while a jog button is down returns before releasing it, so the jog is
        // ended here, ahead of the base class's teardown. The engine can be absent if the set-up
        // did not get that far.
        if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(0, 0);
        AppWindowTest::TearDown();
    }

    static Layout_MainLeft& Left() { return MainFormInstance->GetLayoutMain().GetLayoutMainLeft(); }
    static bool EngineIdle() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    // Millimetres for a linear axis, whatever units the window shows: an entry of 2.5 inches is
    // expected here as 63.5.
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    // Moves there with a short program and waits until the machine rests there.
    static void MoveTo(const char* code, int axis, double target)
    {
        // This helper has to return void, because gtest's ASSERT macros return from the function
        // they stand in. A failure ends the helper, not the test that called it.
        ASSERT_TRUE(PumpUntil(EngineIdle));
        ASSERT_TRUE(MotionEngineInstance->RunCode(code, nullptr));
        // Idle alone could be seen before the run has begun, so the axis must also stand on its
        // target. Only the axis passed in is compared; pass one that the code really moves, or the
        // wait may end at once.
        ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && std::fabs(Machine(axis) - target) < 1e-6; }))
            << Machine(axis);
        Pump(200);   // a few ticks of the user-interface timer
    }


    // The editor a double click would open on `panel`, already holding `text`.
    static Comp_Panel_Editor* Edit(Comp_PositionPanel& panel, const juce::String& text)
    {
        // The result is null when the panel's command is not enabled, so callers check it before
        // use. The text is set without a change message, and nothing is applied until ApplyEditor
        // is called.
        Comp_Panel_Editor* editor = panel.OpenEditor(panel.ValueCommand());
        if (editor != nullptr) editor->GetEditor().setText(text, false);
        return editor;
    }
};
}

TEST_F(LeftColumn, ProportionsFollowTheSettings)
{
    Layout_MainLeft& left = Left();
    EXPECT_EQ(MainFormInstance->GetLayoutMain().GetMainSplit().GetFirstBounds().getWidth(), left.getWidth());
    const int h = left.getHeight();
    // The sum is 221 + 176 + 33 = 430 pixels. On a lower window the rows would not all fit and the
    // exact positions below would not hold.
    ASSERT_GT(h, 221 + 4 * 44 + 33) << "a window of this display is tall enough for all rows";
    const juce::Rectangle<int> positions = left.GetPositionTab().getBounds(), states = left.GetStateTab().getBounds();
    // Four rows of 44 pixels and 33 more give a height of 209. Starting at y = 1 the tab ends at
    // 210, so the state tab begins at 213.
    EXPECT_EQ(positions, juce::Rectangle<int>(1, 1, left.getWidth() - 1, 4 * 44 + 33));
    EXPECT_EQ(states.getY(), positions.getBottom() + 3);
    EXPECT_EQ(states.getBottom(), h - 47);
    EXPECT_FALSE(left.GetJog().isVisible());
    EXPECT_EQ(left.GetJogPanel().getBounds(), juce::Rectangle<int>(0, h - 46, left.getWidth() - 18, 44));

    SettingsDataInstance.displayJogPanel = 1;
    MainFormInstance->ApplySettings();
    EXPECT_TRUE(left.GetJog().isShowing());
    // The pad is taken out of the state tab's height, not the jog row's: the tab now ends at h -
    // 167, the pad starts there and ends at h - 47, where the tab ended before.
    EXPECT_EQ(left.GetStateTab().getBottom(), h - 47 - 120) << "the docked pad takes its 120 pixels";
    EXPECT_EQ(left.GetJog().getBounds().getY(), h - 47 - 120);
    EXPECT_EQ(left.GetJog().getHeight(), 120);

    SettingsDataInstance.displayPanelPos = 0;
    MainFormInstance->ApplySettings();
    EXPECT_FALSE(left.isVisible());
    // The right area takes the split's whole area, right of the left toolbar.
    Layout_Main& main = MainFormInstance->GetLayoutMain();
    EXPECT_EQ(main.GetLayoutMainRight().getBounds(), main.GetMainSplit().GetArea()) << "the right area takes the width";
    // The same `left` reference is used again after this, so switching the column off and on has
    // to hide and show it, not build a new one.
    SettingsDataInstance.displayPanelPos = 1;
    MainFormInstance->ApplySettings();
    EXPECT_TRUE(left.isVisible());
}

TEST_F(LeftColumn, PositionTabsShowTheSimulatorInMillimetresAndInches)
{
    // The values are chosen to convert without remainder: 25.4 mm is 1 inch and -12.7 mm is -0.5
    // inch.
    MoveTo("G90 G0 X25.4 Y-12.7 A90", 0, 25.4);
    Comp_PositionTab& tabs = Left().GetPositionTab();
    // Index 1 is the machine page and index 0 the work page. The pump gives the interface timer
    // time to fill the page just shown.
    tabs.setCurrentTabIndex(1);
    Pump(200);
    Comp_PositionPanels& machine = tabs.GetMachinePage();
    EXPECT_TRUE(machine.GetPanel(0)->isShowing());
    EXPECT_EQ(machine.GetPanel(0)->GetValueText(), "25.400");
    EXPECT_EQ(machine.GetPanel(1)->GetValueText(), "-12.700");
    SettingsDataInstance.units = 1;
    SettingsHandOut::HandOut();
    Pump(300);
    EXPECT_EQ(machine.GetPanel(0)->GetValueText(), "1.000");
    EXPECT_EQ(machine.GetPanel(1)->GetValueText(), "-0.500");
    EXPECT_EQ(machine.GetPanel(3)->GetValueText(), "90.000") << "degrees stay degrees";
    tabs.setCurrentTabIndex(0);
    Pump(300);
    EXPECT_EQ(tabs.GetWorkPage().GetPanel(0)->GetValueText(), "1.000") << "no offsets yet";
}

// The engine thread changes the offsets while it runs; the readout converts
// with the engine's published copies and must still follow each change: a
// coordinate system chosen between two dwells, and G54 and G92 typed as MDI
// lines on the idle machine.
TEST_F(LeftColumn, TheWorkReadoutFollowsOffsetsChosenInARunAndFromMdi)
{
    Comp_PositionTab& tabs = Left().GetPositionTab();
    tabs.setCurrentTabIndex(0);
    Comp_PositionPanel& workX = *tabs.GetWorkPage().GetPanel(0);
    // G10 puts the G55 origin at machine X5. In the first dwell machine 10 reads 10.000 under G54,
    // in the second the same point reads 10 - 5 = 5.000, and the last move to work 20 ends at
    // machine 25. Each two-second dwell holds the machine still long enough for the readout to be
    // caught.
    OpenProgram("offsets.nc", "G21 G90\nG10 L2 P2 X5\nG54 G0 X10\nG4 P2\nG55\nG4 P2\nG0 X20\nM2\n");
    ClickToolbar(228);
    // Machine and readout are tested together, so a work value counts only at the machine position
    // it was worked out for.
    const auto shows = [&](double machine, const char* work) {
        return std::fabs(Machine(0) - machine) < 1e-6 && workX.GetValueText() == work;
    };
    ASSERT_TRUE(PumpUntil([&] { return shows(10.0, "10.000"); })) << workX.GetValueText();
    ASSERT_TRUE(PumpUntil([&] { return shows(10.0, "5.000"); })) << "G55 in the second dwell: " << workX.GetValueText();
    // Had the program already ended, the 5.000 could have come from a refresh at rest, which would
    // not show that the readout follows the running engine.
    EXPECT_NE(MotionEngineInstance->GetState(), 0) << "seen while the program ran";
    ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && shows(25.0, "20.000"); })) << workX.GetValueText();

    TypeLine(CompGCodeInstance->GetMDI(), "G54");
    ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && shows(25.0, "25.000"); }, 5000)) << workX.GetValueText();
    // G92 names the present point X3 without motion, an offset of 25 - 3 = 22. The later G0 X4
    // must then bring the machine to 26.
    TypeLine(CompGCodeInstance->GetMDI(), "G92 X3");
    ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && shows(25.0, "3.000"); }, 5000)) << workX.GetValueText();
    TypeLine(CompGCodeInstance->GetMDI(), "G0 X4");
    ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && shows(26.0, "4.000"); }, 5000)) << workX.GetValueText();
    Shot("work-readout-g92.png");
}

TEST_F(LeftColumn, ValueTypedIntoAPositionPanelSetsThePosition)
{
    MoveTo("G90 G0 X10", 0, 10.0);
    Left().GetPositionTab().setCurrentTabIndex(0);
    Comp_PositionPanel& work = *Left().GetPositionTab().GetWorkPage().GetPanel(0);
    SettingsDataInstance.displayDoEval = 0;

    // Not a number: refused in the editor, nothing runs.
    Comp_Panel_Editor* editor = Edit(work, "-");
    ASSERT_NE(editor, nullptr) << "926 is enabled while the machine rests";
    // A refusal leaves the editor open with the reason as its caption, so the test closes it
    // itself.
    EXPECT_FALSE(work.ApplyEditor(*editor));
    EXPECT_EQ(editor->GetCaptionText(), "Not a number");
    EXPECT_TRUE(EngineIdle()) << "no script was started";
    editor->Close();

    // Four decimals on show: the value was cut, not rounded.
    work.SetDecimals(4);
    // The decimals are set before the editor is applied, since they decide where the entry is cut.
    // Rounding would have shown 12.3457.
    editor = Edit(work, "12.345678");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(work.ApplyEditor(*editor));
    ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && work.GetValueText() == "12.3456"; }))
        << work.GetValueText();
    EXPECT_NEAR(Machine(0), 10.0, 1e-9) << "the machine did not move; the work position was offset";

    // The machine panel in inches evaluates an expression: 10/4 in = 63.5 mm.
    SettingsDataInstance.units = 1;
    SettingsHandOut::HandOut();
    SettingsDataInstance.displayDoEval = 1;
    Comp_PositionPanel& machine = *Left().GetPositionTab().GetMachinePage().GetPanel(0);
    editor = Edit(machine, "10/4");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(machine.ApplyEditor(*editor));
    // Unlike the work panel, which shifts an offset, the machine panel moves the axis to the value
    // typed.
    ASSERT_TRUE(PumpUntil([] { return EngineIdle() && std::fabs(Machine(0) - 63.5) < 1e-6; })) << Machine(0);
}

TEST_F(LeftColumn, PositionEntryIsRefusedWhileAProgramRuns)
{
    Comp_PositionPanel& work = *Left().GetPositionTab().GetWorkPage().GetPanel(1);
    // The editor is opened while the machine still rests, so the refusal has to come from
    // ApplyEditor when the value is sent, not from the panel declining to open.
    Comp_Panel_Editor* editor = Edit(work, "5");
    ASSERT_NE(editor, nullptr);
    MotionEngine::SetFeedOverride(2.5);
    Cmd().Files().OpenFile(juce::File(VT_SAMPLES_DIR).getChildFile("Square.nc"));
    // Loading can finish after OpenFile has returned, so the start has to wait for it.
    ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }));
    Cmd().RefreshAll();
    ASSERT_EQ(Cmd().ExecuteCommand(228), 1);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() > 3; }));
    const double before = work.GetValue();
    EXPECT_FALSE(work.ApplyEditor(*editor));
    EXPECT_EQ(editor->GetCaptionText(), "Not while the machine runs");
    Cmd().ExecuteCommand(227, nullptr, 1);
    // The engine must have come to state 0 before the emergency stop is released.
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    ReleaseEmergencyStop();
    // A panel without a number yet gives NaN; the comparison is then passed over and the caption
    // check above carries the test.
    EXPECT_TRUE(std::isnan(before) || work.GetValue() != 5.0) << "the refused value was not applied";
    editor->Close();
}

TEST_F(LeftColumn, IOLampsFollowTheSimulatorOutputs)
{
    Comp_StateTab& states = Left().GetStateTab();
    states.setCurrentTabIndex(1);
    Pump(200);
    Comp_ValueIO* outputs = states.GetIOPage().GetRow(0);
    ASSERT_NE(dynamic_cast<Comp_ValueIOOutput*>(outputs), nullptr);
    const juce::Colour on(Comp_ValueIO::OnColour), off(Comp_ValueIO::OffColour);
    // Waiting for the off colour first gives a known starting point, so the later change to on can
    // only come from the command.
    ASSERT_TRUE(PumpUntil([&] { return outputs->GetLEDs().GetLED(0)->GetColour() == off; })) << "connected, all off";
    Cmd().RefreshAll();
    ASSERT_EQ(Cmd().ExecuteCommand(268), 1) << "Output 3";
    // Lamps are counted from 0 and labelled from 1, so output 3 is lamp 2. Lamp 0 is checked as
    // well, to show that the neighbours stay off.
    ASSERT_TRUE(PumpUntil([&] { return outputs->GetLEDs().GetLED(2)->GetColour() == on; }));
    EXPECT_EQ(outputs->GetLEDs().GetLED(0)->GetColour(), off);
    EXPECT_EQ(outputs->GetLEDs().GetLED(2)->GetText(), "3");
    Cmd().RefreshAll();
    // The same command switches the output back, so it is a toggle and its effect depends on the
    // state before.
    Cmd().ExecuteCommand(268);
    ASSERT_TRUE(PumpUntil([&] { return outputs->GetLEDs().GetLED(2)->GetColour() == off; }));
}

TEST_F(LeftColumn, UserPanelFileShowsItsPage)
{
    Comp_StateTab& states = Left().GetStateTab();
    ASSERT_EQ(states.getNumTabs(), 3);
    EXPECT_EQ(states.getTabNames()[2], "Probe");
    states.setCurrentTabIndex(2);
    Pump(300);
    Comp_StateParams* page = states.GetUserPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetItemCount(), 5);
    // The row asks for one decimal, so 1+2 reads 3.0; the B row shows its result 3-2 = 1 as a
    // truth value.
    EXPECT_EQ(dynamic_cast<Comp_BaseValue*>(page->GetItem(0))->GetValueText(), "3.0");
    EXPECT_EQ(dynamic_cast<Comp_BaseValue*>(page->GetItem(3))->GetValueText(), "True");
    auto* codes = dynamic_cast<Comp_BaseText*>(page->GetItem(4));
    ASSERT_NE(codes, nullptr);
    EXPECT_TRUE(codes->GetText().contains("G54")) << codes->GetText();
    // Choosing a tab also stores its index in the settings.
    EXPECT_EQ(SettingsDataInstance.displayTabState, 2);
    Shot("idle-user-page.png");
}

TEST_F(LeftColumn, JogThroughTheCrossGroups)
{
    SettingsDataInstance.displayJogPanel = 1;
    SettingsDataInstance.displayJogCrossXY = 1;
    SettingsDataInstance.jogSpeed = 5;
    SettingsDataInstance.jogTimeout = 5000;
    SettingsHandOut::HandOut();
    MainFormInstance->ApplySettings();
    // The pad is looked up after ApplySettings, which rebuilds it for the cross; a button found
    // earlier would belong to the old layout.
    Comp_Jog& pad = Left().GetJog();
    ASSERT_TRUE(pad.IsCrossXY()) << "the pad was rebuilt with the cross";
    ASSERT_TRUE(pad.isShowing());
    Left().GetStateTab().setCurrentTabIndex(2);
    Comp_JogDrawableButton* diagonal = pad.GetGroup(0)->FindButton("X-Y+");
    ASSERT_NE(diagonal, nullptr);
    ASSERT_TRUE(diagonal->isShowing());
    const double x0 = Machine(0), y0 = Machine(1);
    // Setting the button's state stands in for holding the mouse down. One button drives two axes,
    // so both X falling and Y rising are waited for.
    diagonal->setState(juce::Button::buttonDown);
    ASSERT_TRUE(PumpUntil([&] { return Machine(0) < x0 - 0.5 && Machine(1) > y0 + 0.5; }, 5000));
    Shot("jogging.png");
    diagonal->setState(juce::Button::buttonNormal);
    double speed = 0;
    // The direction is read with no pump in between: letting go must clear it at once, while the
    // axes may still need time to come to rest.
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 0);
    ASSERT_TRUE(PumpUntil(EngineIdle, 5000));
    Pump(300);
    Left().GetPositionTab().setCurrentTabIndex(1);
    Pump(300);
    Comp_PositionPanel& x = *Left().GetPositionTab().GetMachinePage().GetPanel(0);
    EXPECT_EQ(x.GetValueText(), juce::String(Machine(0), 3)) << "the tab shows where the jog ended";
}

TEST_F(LeftColumn, ShowCommandsToggleTheOverrideRows)
{
    Comp_StateSpeed& speed = Left().GetStateTab().GetSpeedPage();
    // The starting visibility is read, not assumed, and each command is then checked to flip its
    // own row and leave the other alone.
    const bool feed = speed.GetFeedPanel().IsOverrideVisible(), spindle = speed.GetSpindlePanel().IsOverrideVisible();
    ASSERT_EQ(Cmd().ExecuteCommand(246), 1);
    EXPECT_NE(speed.GetFeedPanel().IsOverrideVisible(), feed);
    EXPECT_EQ(speed.GetSpindlePanel().IsOverrideVisible(), spindle);
    ASSERT_EQ(Cmd().ExecuteCommand(252), 1);
    EXPECT_NE(speed.GetSpindlePanel().IsOverrideVisible(), spindle);
    Cmd().ExecuteCommand(246);
    EXPECT_EQ(speed.GetFeedPanel().IsOverrideVisible(), feed);
}
