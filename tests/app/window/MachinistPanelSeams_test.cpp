// What a machinist meets in the first hour, done through the window on the
// simulator: mouse presses and keys go to the windows' peers at the controls'
// places, as the display server would deliver them. The panel header buttons
// (an axis to zero, the feed override row, the jog pad), Escape in a dialog at
// rest and while jogging, the log window while a program runs, and the
// position panel's menu. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/MyDocumentWindow.h"
#include "gui/layout/Layout_Main.h"
#include "gui/layout/Layout_MainLeft.h"
#include "gui/panels/Comp_FeedPanel.h"
#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_JogButtonV.h"
#include "gui/panels/Comp_JogDrawableButton.h"
#include "gui/panels/Comp_JogPanel.h"
#include "gui/panels/Comp_PositionPanel.h"
#include "gui/panels/Comp_PositionPanels.h"
#include "gui/panels/Comp_PositionTab.h"
#include "gui/panels/Comp_StateSpeed.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueIOJog.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace
{
// Every test here starts from the settings pinned in PrepareProfile and drives the window through
// the helpers below. Input goes in as clicks and keys or as commands, and results are read back
// from the motion engine, the controller snapshot and the panels. Most effects arrive while
// messages are pumped, so the checks wait with PumpUntil instead of reading once.
class MachinistPanelSeams : public AppWindowTest
{
protected:
    // The tests' expected numbers rest on these values: three position rows make GetPanel(0) to
    // GetPanel(2) usable, and the feed override of 1.0 is the start from which one click must give
    // 1.1. Change one here and the tests that count on it must follow.
    void PrepareProfile() override
    {
        SettingsDataInstance.displayNumberOfPosRows = 3;
        // Fills the order with 0, 1, 2, -1, -1, -1, -1, -1, -1, so that the panel index and the
        // axis index agree for X, Y and Z.
        for (int i = 0; i < 9; ++i) SettingsDataInstance.displayAxisOrder[i] = i < 3 ? i : -1;
        SettingsDataInstance.units = 0;
        SettingsDataInstance.speedFeedOverride = 1.0;
        SettingsDataInstance.displayJogPanel = 0;
        SettingsDataInstance.displayWorkPosBtnMode = 1;
        SettingsDataInstance.displayMachinePosBtnMode = 1;
    }

    // A failed ASSERT leaves a test early, perhaps with a jog still going, so the jog is ended
    // here before the base class tears down. The null check covers a setup that never got as far
    // as the engine.
    void TearDown() override
    {
        if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(0, 0);
        AppWindowTest::TearDown();
    }

    static Layout_MainLeft& Left() { return MainFormInstance->GetLayoutMain().GetLayoutMainLeft(); }
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }
    // Both conditions are needed: the engine state must be 0 and the command layer must not report
    // the machine busy. It is passed as it stands to PumpUntil.
    static bool EngineIdle() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double Machine(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    // A panel header's icon button sits at (3, 3), 38 x 38.
    static void ClickHeaderIcon(juce::Component& panel) { ClickAt(panel, { 22, 22 }); }

    // The window is not touched after the key is delivered, since Escape may close and delete it.
    // A failed ASSERT here returns from this helper, not from the test that called it.
    static void PressKey(juce::Component& window, const juce::KeyPress& key)
    {
        ASSERT_NE(window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress(key);
        Pump(50);
    }

    // Walks from the highest index down because JUCE keeps the frontmost window last; with several
    // windows of the type, the front one is returned. Hidden windows are passed over, and nullptr
    // means none is visible.
    template <typename T> static T* FindOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = dynamic_cast<T*>(desktop.getComponent(i)); c != nullptr && c->isVisible()) return c;
        return nullptr;
    }

    // Depth first, with the root itself tried before its children. Visibility is not looked at, so
    // callers that need a shown control check isShowing() themselves.
    template <typename T> static T* FindInside(juce::Component& root)
    {
        if (auto* c = dynamic_cast<T*>(&root)) return c;
        for (juce::Component* child : root.getChildren())
            if (T* found = FindInside<T>(*child)) return found;
        return nullptr;
    }

    // The name must match exactly, and hidden components count too. The first match in depth-first
    // order wins, so a name used twice inside the root gives the earlier one.
    static juce::Component* FindNamed(juce::Component& root, const juce::String& name)
    {
        if (root.getName() == name) return &root;
        for (juce::Component* child : root.getChildren())
            if (juce::Component* found = FindNamed(*child, name)) return found;
        return nullptr;
    }

    // Runs one line of G-code and waits until the engine is idle and the given axis is within 1e-6
    // of its target. Idle alone could be seen before the move begins, and the target alone before
    // the run has ended. Other axes named in the code are not checked.
    static void MoveTo(const char* code, int axis, double target)
    {
        ASSERT_TRUE(PumpUntil(EngineIdle));
        ASSERT_TRUE(MotionEngineInstance->RunCode(code, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return EngineIdle() && std::fabs(Machine(axis) - target) < 1e-6; }))
            << Machine(axis);
        Pump(300);
    }

    // Gives nullptr both when no dialog came up and when it is of another class, so callers assert
    // on the result before using it.
    static MyDocumentWindow* OpenShiftDialog()
    {
        MainFormInstance->ShowDialog(MainForm::DlgShift);
        Pump(200);
        return dynamic_cast<MyDocumentWindow*>(MainFormInstance->GetDialogWindow());
    }
};
}

TEST_F(MachinistPanelSeams, AxisButtonOfThePositionPanelZeroesTheAxis)
{
    // X and Y get different values other than zero, so the checks below can tell an X that was
    // zeroed from a Y left alone at 7.
    MoveTo("G90 G0 X12 Y7", 0, 12.0);
    Comp_PositionTab& tab = Left().GetPositionTab();
    tab.setCurrentTabIndex(0);   // Work
    Pump(300);
    Comp_PositionPanel* workX = tab.GetWorkPage().GetPanel(0);
    ASSERT_TRUE(workX->isShowing());
    // The panel must show 12 before the click. A panel still at its earlier value could read 0 and
    // pass the next check without the button having done anything.
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(workX->GetValue() - 12.0) < 1e-6; })) << workX->GetValue();
    Shot("panel-position-work.png");

    // The click lands at (22, 22), the middle of the icon: 3 + 38 / 2 = 22 in both directions.
    ClickHeaderIcon(*workX);
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(workX->GetValue()) < 1e-6; })) << "the work X stayed at " << workX->GetValue();
    EXPECT_NEAR(Machine(0), 12.0, 1e-6) << "zeroing the work position moves nothing";
    EXPECT_NEAR(tab.GetWorkPage().GetPanel(1)->GetValue(), 7.0, 1e-6) << "only the clicked axis";

    // The machine page's button sets the machine position itself.
    tab.setCurrentTabIndex(1);
    Pump(300);
    Comp_PositionPanel* machineY = tab.GetMachinePage().GetPanel(1);
    ASSERT_TRUE(machineY->isShowing());
    // Y still stands at 7 from the move above, so a machine position of 0 can come only from this
    // click. The value is read from the controller, not from the panel.
    ClickHeaderIcon(*machineY);
    EXPECT_TRUE(PumpUntil([] { return std::fabs(Machine(1)) < 1e-6; })) << Machine(1);
    tab.setCurrentTabIndex(0);
}

TEST_F(MachinistPanelSeams, RightClickMenuOfTheWorkPanelHasItsSeparator)
{
    Comp_PositionTab& tab = Left().GetPositionTab();
    tab.setCurrentTabIndex(0);
    Pump(300);
    Comp_PositionPanel* workZ = tab.GetWorkPage().GetPanel(2);
    ClickAt(*workZ, { workZ->getWidth() / 2, 20 }, true);
    Pump(300);
    Shot("panel-position-menu.png");
    // dismissAllActiveMenus() returns true when it found a menu open, so this one call both proves
    // that the click opened a menu and closes it again.
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu opened on the right click";
    Pump(100);
    // Its entries: 927, 926, a separator, 947; nothing else.
    std::vector<int> ids;
    std::vector<bool> separators;
    // The entries are read from a freshly built menu, since the one on screen has been dismissed.
    // It is kept in a local because the iterator refers to it for the whole loop. Submenus would
    // not be entered.
    const juce::PopupMenu menu = workZ->CreateMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ids.push_back(it.getItem().itemID);
        separators.push_back(it.getItem().isSeparator);
        EXPECT_FALSE(it.getItem().text.containsIgnoreCase("Not Implemented"));
    }
    // A separator carries the item ID 0, which is why 0 stands between 926 and 947. Comparing
    // whole vectors fixes the order and the number of entries as well.
    EXPECT_EQ(ids, (std::vector<int> { 927, 926, 0, 947 }));
    EXPECT_EQ(separators, (std::vector<bool> { false, false, true, false }));
}

TEST_F(MachinistPanelSeams, FeedIconOpensTheOverrideRowAndItsButtonsMoveTheOverride)
{
    Comp_StateTab& states = Left().GetStateTab();
    states.setCurrentTabIndex(0);   // Speed
    Pump(300);
    Comp_FeedPanel& feed = states.GetSpeedPage().GetFeedPanel();
    ASSERT_TRUE(feed.isShowing());
    // The icon is a toggle, so the row has to be closed at the start; the last click of the test
    // closes it again.
    ASSERT_FALSE(feed.IsOverrideVisible());
    ClickHeaderIcon(feed);
    ASSERT_TRUE(feed.IsOverrideVisible()) << "the feed icon did not open the override row";
    Pump(200);
    EXPECT_EQ(feed.getHeight(), 77);
    Shot("panel-feed-override.png");

    // One click adds 0.1 to the factor: 1.0 becomes 1.1, shown as 110.0%. Reset takes it back to
    // 1.0.
    ClickCentre(feed.GetIncreaseButton());
    EXPECT_NEAR(SettingsDataInstance.speedFeedOverride, 1.1, 1e-9);
    EXPECT_EQ(feed.GetPercentText(), "110.0%");
    ClickCentre(feed.GetResetButton());
    EXPECT_NEAR(SettingsDataInstance.speedFeedOverride, 1.0, 1e-9);

    ClickHeaderIcon(feed);
    EXPECT_FALSE(feed.IsOverrideVisible());
}

TEST_F(MachinistPanelSeams, JogPanelIconOpensThePadAndItsButtonsJog)
{
    ASSERT_TRUE(PumpUntil(EngineIdle));
    Comp_JogPanel& jogPanel = Left().GetJogPanel();
    ASSERT_TRUE(jogPanel.isShowing());
    ClickHeaderIcon(jogPanel);
    juce::CallOutBox* box = nullptr;
    // The predicate assigns box on each pass, so once the assertion holds, box points to the
    // call-out that was found.
    ASSERT_TRUE(PumpUntil([&] { return (box = FindOnDesktop<juce::CallOutBox>()) != nullptr; }, 3000))
        << "the jog pad did not open";
    // The search starts in the call-out because the left layout has a jog pad of its own; a wider
    // search could return that one.
    Comp_Jog* pad = FindInside<Comp_Jog>(*box);
    ASSERT_NE(pad, nullptr);
    Pump(200);
    Shot("jog-pad.png");

    const double x0 = Machine(0);
    // A missing name and a component that is no button both end as nullptr here, so the assertion
    // below covers the two cases.
    auto* step = dynamic_cast<juce::Button*>(FindNamed(*pad, "X+ Step"));
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(step->isShowing());
    ClickCentre(*step);
    // The step is measured from the position read before the click, so the test does not depend on
    // where X stood. Waiting for idle as well makes sure the axis has stopped there and is not
    // just passing.
    EXPECT_TRUE(PumpUntil([&] { return EngineIdle() && std::fabs(Machine(0) - (x0 + SettingsDataInstance.jogStep)) < 1e-6; }))
        << Machine(0) - x0;
    juce::PopupMenu::dismissAllActiveMenus();
    // dismiss() only posts a message to the box, so the loop has to be pumped afterwards for it to
    // go away.
    box->dismiss();
    Pump(200);
}

TEST_F(MachinistPanelSeams, EscapeInADialogAtRestIsCancelWithoutEmergencyStop)
{
    ASSERT_TRUE(PumpUntil(EngineIdle));
    MyDocumentWindow* dialog = OpenShiftDialog();
    ASSERT_NE(dialog, nullptr);
    Shot("dialog-shift.png");
    // The SafePointer turns null when the dialog is deleted, which lets the test see the closing
    // without reading through a pointer that has gone stale.
    juce::Component::SafePointer<MyDocumentWindow> safe(dialog);
    PressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(PumpUntil([&] { return safe == nullptr; }, 3000)) << "Escape did not close the dialog";
    // Leaves time for a stop that arrives a little after the dialog has closed, so that the check
    // of the control state would catch it.
    Pump(100);
    EXPECT_EQ(Ctrl(), 0) << "Escape at rest engaged the emergency stop";
    EXPECT_EQ(MainFormInstance->GetDialogWindow(), nullptr);

    // The same with the keyboard inside one of its text fields.
    dialog = OpenShiftDialog();
    ASSERT_NE(dialog, nullptr);
    safe = dialog;
    auto* field = FindInside<juce::TextEditor>(*dialog);
    if (field != nullptr)
    {
        // JUCE offers a key to the focused component first and then to its parents, so with the
        // focus here the field gets Escape before the dialog does. Without a text field the first
        // case is simply repeated.
        field->grabKeyboardFocus();
        Pump(100);
    }
    PressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(PumpUntil([&] { return safe == nullptr; }, 3000));
    EXPECT_EQ(Ctrl(), 0);
}

TEST_F(MachinistPanelSeams, EmergencyStopKeyInADialogWhileJoggingStopsAndCancels)
{
    ASSERT_TRUE(PumpUntil(EngineIdle));
    MyDocumentWindow* dialog = OpenShiftDialog();
    ASSERT_NE(dialog, nullptr);
    juce::Component::SafePointer<MyDocumentWindow> safe(dialog);
    ASSERT_TRUE(MotionEngineInstance->Jog(Axis::JogBit('X', true), 5.0));
    // The jog must be under way before Escape is pressed; otherwise this would be the case at
    // rest, where the key must not stop anything.
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetJogDir(nullptr) != 0; }, 3000));
    PressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(PumpUntil([] { return Ctrl() >= MotionCmd::CtrlStopHardBegin; }, 3000)) << "no emergency stop";
    EXPECT_TRUE(PumpUntil([&] { return safe == nullptr; }, 3000)) << "the dialog stayed open";
    // The machine comes to rest.
    double last = Machine(0);
    // Each pass pumps 200 ms and compares the new position with the previous one. If last is 3.0
    // and the passes read 3.4 and 3.4, the first returns false and the second true. Exact equality
    // is meant: at rest the value no longer changes.
    EXPECT_TRUE(PumpUntil([&] {
        Pump(200);
        const double now = Machine(0);
        const bool still = now == last;
        last = now;
        return still;
    }, 5000));
    ReleaseEmergencyStop();
    EXPECT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000));
}

TEST_F(MachinistPanelSeams, LogWindowStaysOpenWhileAProgramRuns)
{
    OpenSample("Square.nc");
    // Logged while no log window exists; the check further down finds the line in the window's
    // text, so opening must bring earlier lines along.
    MainForm::LogAdd("before the window", false);
    Pump(100);
    Cmd().ExecuteCommand(1140);
    Pump(200);
    juce::DocumentWindow* log = MainFormInstance->GetLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_NE(dynamic_cast<MyDocumentWindow*>(log), nullptr);
    EXPECT_FALSE(log->isUsingNativeTitleBar());
    // The window must not be modal, since a program is started and stopped while it is open.
    EXPECT_FALSE(log->isCurrentlyModal());
    EXPECT_EQ(log->getName(), "Vantrello Log");
    auto* text = FindInside<juce::TextEditor>(*log);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->getText().contains("before the window"));

    // Start works with the log open.
    MotionEngine::SetFeedOverride(2.5);
    MotionEngine::SetTraverseOverride(2.5);
    // The enabled flags are brought up to date first, so the next check sees the state with the
    // log window open.
    Cmd().RefreshAll();
    ASSERT_TRUE(Cmd().GetItem(228)->enabled) << "Start is off while the log is open";
    ASSERT_EQ(Cmd().ExecuteCommand(228), 1);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() > 3; })) << "the run never moved";

    // Lines from another thread arrive while it is open, timed ones with their time.
    std::thread([] {
        MainForm::LogAdd("from the worker", false);
        MainForm::LogAdd("timed line", true);
    }).join();
    EXPECT_TRUE(PumpUntil([&] { return text->getText().contains("from the worker"); }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return text->getText().contains("timed line ("); }, 3000));
    Shot("log-window-running.png");

    // Clear reaches it too.
    MainForm::LogClear();
    EXPECT_TRUE(PumpUntil([&] { return text->getText().isEmpty(); }, 3000));
    Cmd().ExecuteCommand(229);   // Stop
    ASSERT_TRUE(PumpUntil(EngineIdle, 20000));

    // It keeps its place and size for the next time.
    log->setBounds(100, 120, 600, 400);
    // From here on log and text must not be used, as the window goes away; the test asks the main
    // form for the new one.
    static_cast<MyDocumentWindow*>(log)->CloseWithResult(0);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetLogWindow() == nullptr; }, 3000));
    EXPECT_EQ(SettingsDataInstance.displayLogW, 600);
    EXPECT_EQ(SettingsDataInstance.displayLogH, 400);
    // The saved position is the window's centre, not its corner: 100 + 600 / 2 = 400 and 120 + 400
    // / 2 = 320. Reopening reverses this, 400 - 300 = 100 and 320 - 200 = 120, which the last
    // check confirms.
    EXPECT_EQ(SettingsDataInstance.displayLogX, 400);
    EXPECT_EQ(SettingsDataInstance.displayLogY, 320);
    Cmd().ExecuteCommand(1140);
    Pump(200);
    ASSERT_NE(MainFormInstance->GetLogWindow(), nullptr);
    EXPECT_EQ(MainFormInstance->GetLogWindow()->getBounds(), juce::Rectangle<int>(100, 120, 600, 400));
}

// The smaller faults seen on the way: a dialog's title is whole and carries no
// file path, the menus' shortcut texts keep off the edge, the jog row's bar
// leaves its caption alone, and the 3D view keeps its scene behind the
// settings dialog.
TEST_F(MachinistPanelSeams, DialogTitlesMenusAndTheIORowAsShown)
{
    OpenSample("Square.nc");
    auto* bar = FindInside<juce::MenuBarComponent>(*MainWindowInstance);
    ASSERT_NE(bar, nullptr);
    ClickAt(*bar, { 130, bar->getHeight() / 2 });   // "Program"
    Pump(300);
    Shot("menu-program.png");
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    Pump(200);
    EXPECT_EQ(Ctrl(), 0);

    MainFormInstance->ShowDialog(MainForm::DlgTrans);
    Pump(300);
    juce::DocumentWindow* dialog = MainFormInstance->GetDialogWindow();
    ASSERT_NE(dialog, nullptr);
    Shot("dialog-trans.png");
    const juce::String title = dialog->getName();
    // One title bar height is kept free at each side of the title. The font is three quarters of
    // the bar height, capped at 32: a bar of 30 gives 22.5, a bar of 40 gives 24.
    const int room = dialog->getWidth() - 2 * dialog->getTitleBarHeight();
    EXPECT_LE(juce::Font((float) juce::jmin(dialog->getTitleBarHeight(), 32) * 0.75f).getStringWidth(title), room)
        << "the title does not fit beside the close button";
    PressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetDialogWindow() == nullptr; }, 3000));

    Comp_StateTab& states = Left().GetStateTab();
    states.setCurrentTabIndex(1);   // IO
    Pump(300);
    auto* jog = FindInside<Comp_ValueIOJog>(states);
    ASSERT_NE(jog, nullptr);
    ASSERT_TRUE(jog->isShowing());
    const juce::Rectangle<int> pot = jog->GetPot().getBounds();
    const int captionRight = 5 + juce::Font(16.0f).getStringWidth("Jog:");
    // Either way of avoiding the caption will do: the bar starts at least 20 down, or it starts to
    // the right of the text. The next check makes sure that a bar placed lower is not cut off by
    // the row.
    EXPECT_TRUE(pot.getY() >= 20 || pot.getX() >= captionRight) << "the bar covers the caption";
    EXPECT_GE(jog->getHeight(), pot.getBottom());
    Shot("io-tab.png");
    states.setCurrentTabIndex(0);

    // From here to the end nothing is asserted; the two screenshots, with the settings over the
    // view and beside it, are for a person to look at.
    MainWindowInstance->setBounds(0, 0, 1280, 1000);
    Pump(1000);
    MainFormInstance->ShowSettings();
    Pump(1500);
    Shot("settings-over-the-view.png");
    if (auto* w = FindOnDesktop<MyDocumentWindow>()) w->setBounds(860, 500, 400, 300);
    Pump(1500);
    Shot("settings-beside-the-view.png");
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    Pump(300);
}

// The settings password: its own title, text and buttons, asked once per run.
TEST_F(MachinistPanelSeams, SettingsPasswordIsAskedOncePerRun)
{
    const juce::String savedPassword(SettingsDataInstance.password);
    // wcsncpy fills the 31 characters completely: five for the text and 26 zeros, so no tail of a
    // longer earlier password stays behind in them.
    std::wcsncpy(SettingsDataInstance.password, L"chips", 31);
    SettingsDataInstance.passwordAccepted = 0;
    // Set back with seen = {} before each further attempt, so asked tells about the latest attempt
    // alone.
    struct Seen { bool asked = false; juce::String title, message, label; juce::StringArray buttons; } seen;
    // Answers the prompt from inside its modal loop, as a person at the keyboard would.
    auto answer = [&seen](const char* typed) {
        // The command does not return while the prompt is open, so the answer is scheduled before
        // it is executed and fires inside the prompt's own loop. The callback writes to seen by
        // reference, so the test must still be running when it fires.
        juce::Timer::callAfterDelay(300, [&seen, typed] {
            juce::AlertWindow* alert = OpenAlert();
            if (alert == nullptr) return;
            seen.asked = true;
            seen.title = alert->getName();
            for (int i = 0; i < alert->getNumChildComponents(); ++i)
                if (auto* b = dynamic_cast<juce::TextButton*>(alert->getChildComponent(i))) seen.buttons.add(b->getButtonText());
            if (juce::TextEditor* field = alert->getTextEditor("password"))
            {
                field->setText(typed);
                field->grabKeyboardFocus();
            }
            alert->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        });
    };
    answer("wrong");
    Cmd().ExecuteCommand(115);
    Pump(300);
    ASSERT_TRUE(seen.asked) << "no password prompt";
    EXPECT_EQ(seen.title, "Password Required");
    EXPECT_TRUE(seen.buttons.contains("OK") && seen.buttons.contains("Cancel")) << seen.buttons.joinIntoString(",");
    EXPECT_FALSE(MainFormInstance->IsSettingsOpen()) << "a wrong password opened the settings";

    seen = {};
    answer("chips");
    Cmd().ExecuteCommand(115);
    Pump(300);
    EXPECT_TRUE(seen.asked);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->IsSettingsOpen(); }, 3000));
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // The dialog must be closed before the third attempt, or the final check that it is open would
    // prove nothing.
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));

    // Not asked again in this run.
    seen = {};
    answer("wrong");
    Cmd().ExecuteCommand(115);
    // Longer than the 300 ms of the scheduled answer, so the callback has run by the time asked is
    // checked. With no prompt up it finds no alert and leaves asked false.
    Pump(500);
    EXPECT_FALSE(seen.asked) << "asked a second time";
    EXPECT_TRUE(MainFormInstance->IsSettingsOpen());
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    Pump(200);
    std::wcsncpy(SettingsDataInstance.password, savedPassword.toWideCharPointer(), 31);
}

// Escape that closes a menu closes only the menu, with the keys and the mouse
// of the display server (the menu's own window may not have the keyboard).
TEST_F(MachinistPanelSeams, EscapeThatClosesAMenuIsNoEmergencyStop)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    ASSERT_TRUE(PumpUntil(EngineIdle));
    auto* bar = FindInside<juce::MenuBarComponent>(*MainWindowInstance);
    ASSERT_NE(bar, nullptr);
    MainWindowInstance->toFront(true);
    Pump(300);
    // The tool moves the real pointer in screen coordinates, so the place in the menu bar is
    // converted first.
    const juce::Point<int> at = bar->localPointToGlobal(juce::Point<int>(130, bar->getHeight() / 2));
    const auto xdotool = [](const juce::String& args) {
        return std::system(("xdotool " + args + " > /dev/null 2>&1").toRawUTF8());
    };
    ASSERT_EQ(xdotool("mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1"), 0);
    // An open JUCE pop-up menu counts as a modal component, so a count above 0 stands for an open
    // menu and 0 for a closed one.
    ASSERT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000))
        << "no menu opened";
    Shot("menu-open-by-mouse.png");
    ASSERT_EQ(xdotool("key Escape"), 0);
    EXPECT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 3000))
        << "the menu stayed open";
    // Gives an Escape that also reached the main window time to act before the control state is
    // read.
    Pump(300);
    EXPECT_EQ(Ctrl(), 0) << "the Escape that closed the menu engaged the emergency stop";
    // Closes the menu if the key did not: a failed EXPECT lets the test go on, and the menu would
    // otherwise stay open into the teardown.
    juce::PopupMenu::dismissAllActiveMenus();
}
