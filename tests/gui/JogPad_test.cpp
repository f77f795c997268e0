// The jog pad on the headless machine: a held button jogs until its release,
// a step button interrupts a running jog and moves one step, and a jog whose
// mouse button is no longer held stops at the next watch turn.
#include "../motion/EngineTestMachine.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_JogPanel.h"
#include <gtest/gtest.h>

namespace
{
// Every test gets its own engine and recording controller. SetUp leaves them connected with known
// jog settings, and TearDown stops the motion before the machine goes away. The tests press
// buttons by setting their state and read the result back from the engine, not from the pad.
struct JogPad : ::testing::Test
{
    // Copied when the fixture is built, before SetUp changes anything, so TearDown can put the
    // whole record back.
    SettingsData saved = SettingsDataInstance;
    std::unique_ptr<EngineTestMachine> m;
    void SetUp() override
    {
        // The skip returns from SetUp at once and leaves m null, yet TearDown still runs
        // afterwards and has to cope with that.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        m = std::make_unique<EngineTestMachine>();
        ASSERT_TRUE(m->started);
        m->OpenRecorder();
        // A jog needs a connected controller, so the bodies start only once the snapshot reports
        // the firmware as accepted. A failed wait ends SetUp and the body does not run.
        ASSERT_TRUE(EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().firmwareAccepted; }));
        SettingsDataInstance.jogSpeed = 5;
        SettingsDataInstance.jogStep = 0.5;
        SettingsDataInstance.jogTimeout = 5000;
        // Called after the three jog fields are written, so that what is handed out already holds
        // the test's values.
        SettingsHandOut::HandOut();
    }
    void TearDown() override
    {
        // The jog is stopped while the engine still exists. After a skipped SetUp there may be no
        // engine, hence the null check.
        if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(0, 0);
        m.reset();
        SettingsDataInstance = saved;
    }
    // Gives the engine's jog direction bits, with 0 for no jog. The speed is fetched because the
    // call takes a place for it, and is then dropped.
    static int Running()
    {
        double speed = 0;
        return MotionEngineInstance->GetJogDir(&speed);
    }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }
};
}

TEST_F(JogPad, HeldButtonJogsUntilReleased)
{
    Comp_Jog pad;
    Comp_JogDrawableButton* plus = pad.GetGroup(0)->FindButton("X+");
    ASSERT_NE(plus, nullptr);
    // Setting the state stands in for the mouse press. No real mouse button is held during these
    // tests, which the watch test further down relies on.
    plus->setState(juce::Button::buttonDown);
    // Comparing for equality, not just testing the bit, also shows that no other axis was started.
    EXPECT_EQ(Running(), Axis::JogBit('X', true));
    EXPECT_TRUE(pad.IsWatching());
    plus->setState(juce::Button::buttonNormal);
    EXPECT_EQ(Running(), 0);
    EXPECT_FALSE(pad.IsWatching());
}

TEST_F(JogPad, HoveringAnotherButtonStopsARunningJog)
{
    Comp_Jog pad;
    pad.GetGroup(0)->FindButton("X+")->setState(juce::Button::buttonDown);
    ASSERT_NE(Running(), 0);
    // The X+ button never gets its release here. Merely hovering over Y- must bring the bits to 0,
    // and must not swap the X jog for a Y jog.
    pad.GetGroup(1)->FindButton("Y-")->setState(juce::Button::buttonOver);
    EXPECT_EQ(Running(), 0);
}

// The release happened outside the window or after the focus moved away:
// the button never heard of it, and the mouse is not held any more.
TEST_F(JogPad, AJogWhoseMouseIsNoLongerHeldStops)
{
    // The second pass has a time-out of 0 and expects the same result: the watch must start and
    // must stop the jog even then.
    for (int timeout : { 5000, 0 })
    {
        SettingsDataInstance.jogTimeout = timeout;
        SettingsHandOut::HandOut();
        // A new pad for each pass, so the second one does not inherit a watch or a pressed button
        // from the first.
        Comp_Jog pad;
        pad.GetGroup(2)->FindButton("Z-")->setState(juce::Button::buttonDown);
        ASSERT_EQ(Running(), Axis::JogBit('Z', false));
        EXPECT_TRUE(pad.IsWatching()) << "watched also without a time-out: " << timeout;
        // One watch turn is run by hand instead of waiting for it. The button still believes it is
        // down while the mouse is not, so this single turn has to end the jog.
        pad.WatchTick();
        EXPECT_EQ(Running(), 0) << timeout;
        EXPECT_FALSE(pad.IsWatching());
    }
}

TEST_F(JogPad, DestroyingThePadStopsItsJog)
{
    {
        // The inner block ends the pad's life while the engine lives on, so the check after it
        // sees what the pad's destruction left running.
        Comp_Jog pad;
        pad.GetGroup(0)->FindButton("X-")->setState(juce::Button::buttonDown);
        ASSERT_NE(Running(), 0);
    }
    EXPECT_EQ(Running(), 0);
}

TEST_F(JogPad, StepButtonInterruptsAJogAndMovesOneStep)
{
    Comp_Jog pad;
    pad.GetGroup(0)->FindButton("X+")->setState(juce::Button::buttonDown);
    ASSERT_NE(Running(), 0);
    Comp_JogDrawableButton* step = pad.GetGroup(1)->FindButton("Y+ Step");
    ASSERT_TRUE(step->IsStep());
    step->setState(juce::Button::buttonDown);
    EXPECT_EQ(Running(), 0) << "the continuous jog stopped";
    // Once everything has come to rest, Y stands one step further on.
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; }));
    // Read only after the engine is back in state 0, so that neither the run-out of the jog nor
    // anything the first press set off is counted in the step measured below.
    const double y0 = ControllerStateInstance->Snapshot().machinePos[1];
    // A button reports a change only when its state differs, so it has to go back to normal before
    // it can be pressed a second time.
    step->setState(juce::Button::buttonNormal);
    step->setState(juce::Button::buttonDown);
    // The target is y0 plus the jogStep of 0.5 from SetUp, met within a millionth, so a second
    // step or a leftover jog would fail here.
    EXPECT_TRUE(EngineTestMachine::WaitFor(
        [&] { return std::fabs(ControllerStateInstance->Snapshot().machinePos[1] - (y0 + 0.5)) < 1e-6; }, 5000))
        << ControllerStateInstance->Snapshot().machinePos[1] << " from " << y0;
}

TEST_F(JogPad, LayoutOfThreeGroups)
{
    SettingsDataInstance.displayNumberOfPosRows = 3;
    // The first three places show axes 0 to 2 and the other six hold -1 for no axis, which is why
    // group 3 is expected to be hidden.
    for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = i < 3 ? i : -1;
    Comp_Jog pad;
    pad.setSize(10, 140);
    // The button size follows from the height alone: (140 - 20) / 3 = 40.
    const int s = (140 - 20) / 3;
    // The pad replaces the width of 10 it was given by its own: 3 * 40 + 3 * 9 + 20 = 167.
    EXPECT_EQ(pad.getWidth(), 3 * s + 3 * 9 + 20);
    EXPECT_TRUE(pad.GetGroup(2)->isVisible());
    EXPECT_FALSE(pad.GetGroup(3)->isVisible());
    // One group and one gap past the left margin: 10 + 40 + 9 = 59.
    EXPECT_EQ(pad.GetGroup(1)->getX(), 10 + s + 9);
    EXPECT_EQ(pad.GetGroup(0)->FindButton("X+ Step")->getHeight(), s / 2);
}

TEST_F(JogPad, JogPanelShowsTheSpeedPerMinuteAndItsIconStopsAJog)
{
    SettingsDataInstance.displayNumberOfDecimals = 3;
    SettingsDataInstance.displayJogPanel = 1;
    SettingsDataInstance.jogSpeed = 12;
    Comp_JogPanel panel;
    for (int units : { 0, 1 })
    {
        SettingsDataInstance.units = units;
        panel.UpdateState();
        // The setting is per second and the panel shows it per minute: 12 * 60 = 720.00, and in
        // inches 720 / 25.4 = 28.35. Both have two decimals although the display setting asks for
        // three.
        EXPECT_EQ(panel.GetValueText(), units == 0 ? "720.00" : "28.35");
    }
    Comp_Jog pad;
    pad.GetGroup(0)->FindButton("X+")->setState(juce::Button::buttonDown);
    ASSERT_NE(Running(), 0);
    // Panel and pad are not connected to each other here, so the stop has to go through the engine
    // they share.
    panel.PanelIconClicked(&panel);
    EXPECT_EQ(Running(), 0);
}

TEST_F(JogPad, CrossGroupJogsDiagonallyAndTakesTheSecondAxisPlace)
{
    // Set before the pad is created, because the groups are laid out when the pad is built.
    SettingsDataInstance.displayJogCrossXY = 1;
    SettingsDataInstance.displayNumberOfPosRows = 3;
    for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = i < 3 ? i : -1;
    Comp_Jog pad;
    pad.setSize(10, 140);
    ASSERT_TRUE(pad.IsCrossXY());
    EXPECT_EQ(pad.GetGroup(1), nullptr) << "the cross serves Y too";
    const int s = (140 - 20) / 3;
    EXPECT_EQ(pad.GetGroup(0)->GetDisplayPosition(), 0);
    EXPECT_EQ(pad.GetGroup(2)->GetDisplayPosition(), 2);
    // With s = 40 the cross is 3 * 40 + 6 = 126 wide, so the Z group starts at 10 + 126 + 9 + 9 =
    // 154. The absent Y group takes no button width.
    EXPECT_EQ(pad.GetGroup(2)->getX(), 10 + (3 * s + 6) + 9 + 9) << "the second axis leaves only its gap";
    EXPECT_EQ(pad.getWidth(), (3 * s + 6) + s + 3 * 9 + 20);

    Comp_JogDrawableButton* diagonal = pad.GetGroup(0)->FindButton("X+Y+");
    ASSERT_NE(diagonal, nullptr);
    // The top right cell: two cells and the spacing of 6 put it at x = 86, y = 0.
    EXPECT_EQ(diagonal->getBounds(), juce::Rectangle<int>(2 * s + 6, 0, s, s));
    const double x0 = MachineX(), y0 = ControllerStateInstance->Snapshot().machinePos[1];
    diagonal->setState(juce::Button::buttonDown);
    EXPECT_EQ(Running(), Axis::JogBit('X', true) | Axis::JogBit('Y', true));
    EXPECT_TRUE(EngineTestMachine::WaitFor([&] {
        // One snapshot serves both comparisons, so X and Y are judged at the same moment.
        const ControllerStatus st = ControllerStateInstance->Snapshot();
        return st.machinePos[0] > x0 + 0.1 && st.machinePos[1] > y0 + 0.1;
    }, 5000)) << "both axes move";
    diagonal->setState(juce::Button::buttonNormal);
    EXPECT_EQ(Running(), 0);

    Comp_JogDrawableButton* yMinusStep = pad.GetGroup(0)->FindButton("Y- Step");
    ASSERT_NE(yMinusStep, nullptr);
    EXPECT_TRUE(yMinusStep->IsStep());
    EXPECT_EQ(yMinusStep->GetJogBits(), Axis::JogBit('Y', false));

    SettingsDataInstance.displayJogCrossXY = 0;
    // The pad already exists, so the changed setting is applied by building it again, after which
    // Y has a group of its own.
    pad.Build();
    EXPECT_NE(pad.GetGroup(1), nullptr) << "rebuilt without the cross";
}
