// A stop acts at once wherever the operator is, through the running window on
// the simulator: the toolbar's Stop and a Stop key over the tool change's
// prompt end the run there (the prompt closes unanswered, the tool stays, the
// next MDI move runs); the emergency-stop key engages on its first press with
// a menu open, over a message box, in the log window and in the G-code
// editor, and the Pause and Stop keys act from a menu and the editor too;
// every stop key acts with each menu and submenu of the menu bar open, while
// the machine moves, at a hold and at a program's pause, and the application
// lives on; and every stop, key or toolbar button, stops a jog while its jog
// key is still held down, which then jogs again only once pressed anew.
// Each case measures the machine's position. The log keeps every emergency
// stop. Keys are the display server's own (xdotool). Set VT_SHOT_DIR to keep
// screenshots.
#include "WindowDriving.h"
#include "KeyDelivery.h"
#include "DisplayReader.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "dialogs/Form_DlgGCode.h"
#include "dialogs/Form_Log.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "interpreter/state/ModalState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include "WindowThreadWatch.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class StopsEverywhereApp : public WindowDriving
{
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own keys";
        WindowDriving::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (juce::ComponentPeer* peer = MainWindowInstance->getPeer())
            keys = std::make_unique<KeyDelivery>((unsigned long) (juce::pointer_sized_int) peer->getNativeHandle());
        // No default key stops a program; an operator binds one.
        CommandItem* stop = Cmd().GetItem(Command::IdProgramStop);
        stop->keyCode = juce::KeyPress::F12Key;
        Cmd().RebuildShortcutList();
    }

    void TearDown() override
    {
        keys.reset();
        WindowDriving::TearDown();
    }

    /// The key presses the display server hands to the main window, and when the last key was sent.
    inline static std::unique_ptr<KeyDelivery> keys;
    inline static double keySentAt = 0.0;

    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static double Y() { return ControllerStateInstance->Snapshot().machinePos[1]; }
    /// How far the machine is in X and Y from where it was at `x`, `y`.
    static double MovedFrom(double x, double y) { return std::hypot(X() - x, Y() - y); }
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static int CurrentTool()
    {
        ModalState m;
        return Command::ReadModalState(m) ? m.currentTool : -100;
    }

    /// One press and release of `key` (xdotool's name) where the display has the keyboard.
    static void PressKey(const char* key)
    {
        keySentAt = juce::Time::getMillisecondCounterHiRes();
        std::system((juce::String("xdotool key ") + key + " > /dev/null 2>&1").toRawUTF8());
    }

    /// The machine moves in X and Y now: seen moving over a fifth of a
    /// second (a run stands a moment where a rapid meets a cut).
    static void ExpectMoving(const char* where)
    {
        double x = X(), y = Y();
        const bool moving = PumpUntil([&] {
            Pump(200);
            const bool moved = MovedFrom(x, y) > 0.1;
            x = X();
            y = Y();
            return moved;
        }, 3000);
        ASSERT_TRUE(moving) << where << ": the machine does not move before the key";
    }

    /// Within 0.2 s of the stop the machine stands: its place at 0.2 s is
    /// where it still is half a second later. The time runs from when the
    /// application has the stop (its control word shows it): a display
    /// server short of processor time may hand a key on late, which is
    /// bounded apart, so a late key is told from a stop that does not act.
    static void ExpectStillWithin200ms(const char* where)
    {
        const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
        const double sent = now();
        const bool taken = PumpUntil([] { return Ctrl() != 0 || AtRest(); }, 5000);
        const double takenAt = now();
        // From when the display server handed the key to the main window,
        // where that is seen; else from when it was sent.
        const double delivered = keys != nullptr ? keys->FirstPressSince(keySentAt) : -1.0;
        const double from = delivered >= 0.0 ? std::max(delivered, sent) : sent;
        if (delivered - keySentAt > 300.0)
            std::cout << "[ key      ] " << where << ": the display server handed the key on " << delivered - keySentAt
                      << " ms after it was sent" << std::endl;
        EXPECT_TRUE(taken && takenAt - from < 1000.0)
            << where << ": the stop is not taken within 1 s of the key (taken " << taken << ", " << takenAt - sent
            << " ms after the key was sent; the display server handed it on "
            << (delivered >= 0.0 ? juce::String(delivered - keySentAt) + " ms after it was sent" : juce::String("unseen"))
            << ")";
        const double lag = takenAt - sent;
        Pump(200);
        const double x = X(), y = Y();
        Pump(500);
        EXPECT_NEAR(MovedFrom(x, y), 0.0, 1e-9)
            << where << ": the machine still moves 0.2 s after the stop was taken (" << lag << " ms after the key)";
    }

    /// A Pause or a Stop is asked for at once (the control word follows the
    /// key), and the machine then slows down along its path to rest.
    static void ExpectAskedAtOnceThenAtRest(const char* where, const std::function<bool()>& asked)
    {
        Pump(100);
        EXPECT_TRUE(asked()) << where << ": not asked for within 0.1 s; control word " << Ctrl();
        double x = X(), y = Y();
        EXPECT_TRUE(PumpUntil([&] {
            Pump(100);
            const bool still = MovedFrom(x, y) == 0.0;
            x = X();
            y = Y();
            return still;
        }, 3000)) << where << ": the machine does not come to rest";
    }

    /// Starts a long cut along X with the toolbar's Start.
    void StartCut()
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        if (!GCode_LoaderInstance->IsLoaded() || !StoreText().contains("X190"))
            Open(Program("cut.nc", "G21 G90\nG1 X190 F300\nM30\n"));
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the run did not start";
        Pump(300);
    }

    static int EmergencyStopsLogged()
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line == "Emergency stop.") ++n;
        return n;
    }

    /// After an emergency stop: it is engaged, and released again for the next case.
    static void ExpectEmergencyStopThenRelease(const char* where)
    {
        EXPECT_TRUE(MotionCtrl::IsHardStop(Ctrl())) << where << ": no emergency stop";
        ASSERT_TRUE(PumpUntil(AtRest, 5000)) << where << ": the run did not end";
        ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000)) << where << ": the e-stop stays";
    }

    /// The toolbar's Stop or Pause, which stays on over a prompt or a dialog.
    static void ClickStopOrPause(int id, const char* over)
    {
        juce::Component* button = ToolbarButton(0, id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << "off at the " << over;
        ClickCentre(*button);
    }

    /// The toolbar's Stop or Pause clicked with the display server's own
    /// pointer, so that the click carries the modifier keys held down (a
    /// jog key's Ctrl) as a hand's does.
    static void ClickStopOrPauseWithTheKeysHeld(int id)
    {
        juce::Component* button = ToolbarButton(0, id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << "off during the jog";
        const juce::Point<int> at = button->localPointToGlobal(button->getLocalBounds().getCentre());
        std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " click 1 > /dev/null 2>&1")
                        .toRawUTF8());
    }

    static void CloseEverything()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (juce::AlertWindow* box = OpenAlert()) box->exitModalState(0);
        Pump(200);
    }

    /// A menu of the menu bar, or one of its submenus at any depth: the
    /// names a hand points at, in order.
    using MenuPath = juce::StringArray;

    /// Every menu of the menu bar and every submenu the window offers now
    /// (a submenu that is off cannot be opened).
    static std::vector<MenuPath> OfferedMenus()
    {
        std::vector<MenuPath> all;
        std::function<void(const juce::PopupMenu&, const MenuPath&)> walk = [&](const juce::PopupMenu& menu,
                                                                                const MenuPath& path) {
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            {
                const juce::PopupMenu::Item& item = it.getItem();
                if (item.subMenu == nullptr || !item.isEnabled) continue;
                MenuPath sub = path;
                sub.add(item.text);
                all.push_back(sub);
                walk(*item.subMenu, sub);
            }
        };
        const juce::StringArray names = MainWindowInstance->getMenuBarNames();
        for (int i = 0; i < names.size(); ++i)
        {
            all.push_back(MenuPath(names[i]));
            walk(MainWindowInstance->getMenuForIndex(i, names[i]), MenuPath(names[i]));
        }
        return all;
    }

    /// The menu windows on the screen, the menu bar's first.
    static std::vector<juce::Component*> MenuWindows()
    {
        std::vector<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* c = desktop.getComponent(i); c->isShowing() && c->getName() == "menu")
                windows.push_back(c);
        return windows;
    }

    /// Opens the menu bar's menu path[0] with a click on its name, then each
    /// submenu after it under the display server's pointer, as a hand does
    /// (from the keyboard when the pointer does not open it); true once the
    /// last one shows.
    static bool OpenMenuPath(const MenuPath& path)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // The keys go where the display has its focus: the main window, which
        // hands them to the menu open over it.
        if (!MainWindowInstance->getPeer()->isFocused()) FocusWindowOf(*MainWindowInstance);
        // The menu bar's menu is open once it shows the submenu's name, or its own first entry.
        juce::String shows = path.size() > 1 ? path[1] : juce::String();
        const juce::StringArray names = MainWindowInstance->getMenuBarNames();
        const juce::PopupMenu top = MainWindowInstance->getMenuForIndex(names.indexOf(path[0]), path[0]);
        for (juce::PopupMenu::MenuItemIterator it(top); shows.isEmpty() && it.next();)
            shows = it.getItem().text;
        if (shows.isEmpty() || OpenMenu(path[0], shows) == nullptr) return false;
        for (int level = 1; level < path.size(); ++level)
        {
            const std::vector<juce::Component*> open = MenuWindows();
            if ((int) open.size() != level) return false;
            juce::Component* entry = Find(path[level], open.back());
            if (entry == nullptr) return false;
            const juce::Point<int> at = entry->localPointToGlobal(entry->getLocalBounds().getCentre());
            std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1")
                            .toRawUTF8());
            const auto shown = [level] { return (int) MenuWindows().size() == level + 1; };
            if (!PumpUntil(shown, 2000))
            {
                ChooseMenuItem(*entry);
                if (!PumpUntil(shown, 2000)) return false;
            }
        }
        // The keys go to the menu opened last, the modal one on top.
        Pump(100);
        return (int) MenuWindows().size() == path.size();
    }
};
}

// Before, the toolbar's Stop looked enabled while the prompt was up but took
// no click; the only ways out were the emergency stop or OK, which went on
// with the program and made the change.
TEST_F(StopsEverywhereApp, StopAtTheToolChangePromptEndsTheRunThereAndKeepsTheTool)
{
    struct Case { const char* how; std::function<void()> stop; };
    const Case cases[] = {
        { "the toolbar's Stop", [] { ClickStopOrPause(Command::IdProgramStop, "prompt"); } },
        { "a Stop key", [] {
              FocusWindowOf(*OpenAlert());
              PressKey("F12");
          } },
    };
    Open(Program("change.nc", "G21 G90\nG1 X5 F600\nT3 M6\nG1 X60 F600\nM30\n"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G0 X0");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(X()) < 1e-6; }, 10000));
        const int before = CurrentTool();
        ClickToolbar(Command::IdProgramStart);
        juce::AlertWindow* prompt = WaitForAlert();
        ASSERT_NE(prompt, nullptr) << "no prompt";
        ASSERT_TRUE(prompt->getDescription().contains("Change tool " + juce::String(before) + " to 3"))
            << prompt->getDescription();
        Pump(300);
        Shot("stop-at-prompt-before.png");
        c.stop();
        const double at = X();
        ExpectStillWithin200ms(c.how);
        EXPECT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 2000)) << "the prompt stays open";
        EXPECT_TRUE(PumpUntil(AtRest, 3000)) << "the run goes on";
        Shot("stop-at-prompt-after.png");
        // Nothing answers the prompt later: the tool and the place stay.
        if (OpenAlert() != nullptr) ClickAlertButton("OK");
        Pump(1000);
        EXPECT_NEAR(X(), at, 1e-9) << "the lines after the prompt ran";
        EXPECT_NEAR(at, 5.0, 1e-6);
        EXPECT_EQ(CurrentTool(), before) << "the tool changed although no change was made";
        EXPECT_FALSE(MotionCtrl::IsHardStop(Ctrl())) << "Stop is no emergency stop";

        // The machine is free for the next move.
        TypeLine(CompGCodeInstance->GetMDI(), "G1 X12 F600");
        EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(X() - 12.0) < 1e-6; }, 10000))
            << "the MDI move after the stop did not run: X " << X();
        EXPECT_EQ(Ctrl(), 0);
    }
}

// Before, Escape with a menu open only closed the menu while the machine went
// on cutting, and the editor kept Escape for itself.
TEST_F(StopsEverywhereApp, TheEmergencyStopKeyEngagesOnItsFirstPressWhereverTheKeyboardIs)
{
    struct Case { const char* where; std::function<juce::Component*()> open; };
    const Case cases[] = {
        { "a menu open", [] {
              FocusWindowOf(*MainWindowInstance);
              return OpenMenu("Machine", "Stop");
          } },
        { "a message box open", [] {
              // A typed line while the program runs is refused in a box.
              TypeLine(CompGCodeInstance->GetMDI(), "G0 X1");
              juce::AlertWindow* box = WaitForAlert();
              if (box != nullptr) FocusWindowOf(*box);
              return static_cast<juce::Component*>(box);
          } },
        { "the log window's text focused", [] {
              juce::Component* item = OpenMenu("Help", "Show Log");
              if (item == nullptr) return item;
              ClickMenuItem(*item);
              if (!PumpUntil([] { return MainFormInstance->GetLogWindow() != nullptr; }, 3000)) return item;
              juce::DocumentWindow* log = MainFormInstance->GetLogWindow();
              juce::TextEditor* text = FindIn<juce::TextEditor>(*log);
              if (text == nullptr) return static_cast<juce::Component*>(nullptr);
              FocusWindowOf(*log);
              ClickToType(*text);
              return static_cast<juce::Component*>(text);
          } },
        { "the G-code editor focused", [] {
              juce::DocumentWindow* window = MainFormInstance->GetEditorWindow();
              if (window == nullptr) return static_cast<juce::Component*>(nullptr);
              auto* code = FindIn<juce::CodeEditorComponent>(*window);
              if (code == nullptr) return static_cast<juce::Component*>(nullptr);
              FocusWindowOf(*window);
              ClickToType(*code);
              return static_cast<juce::Component*>(code);
          } },
    };
    Open(Program("cut.nc", "G21 G90\nG1 X190 F300\nM30\n"));
    // The editor is opened at rest (Program > Edit is off during a run) and left open.
    juce::Component* edit = OpenMenu("Program", "Edit");
    ASSERT_NE(edit, nullptr);
    ClickMenuItem(*edit);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() != nullptr; }, 3000)) << "no editor";
    MainWindowInstance->toFront(true);
    Pump(300);

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        StartCut();
        if (HasFatalFailure()) return;
        juce::Component* where = c.open();
        ASSERT_NE(where, nullptr) << "could not open it";
        Pump(200);
        ExpectMoving(c.where);
        Shot((juce::String("estop-key-") + juce::String(&c - cases) + "-before.png").toRawUTF8());
        const int logged = EmergencyStopsLogged();
        PressKey("Escape");
        ExpectStillWithin200ms(c.where);
        Shot((juce::String("estop-key-") + juce::String(&c - cases) + "-after.png").toRawUTF8());
        ExpectEmergencyStopThenRelease(c.where);
        EXPECT_TRUE(PumpUntil([&] { return EmergencyStopsLogged() > logged; }, 2000)) << "the log lacks the emergency stop";
        CloseEverything();
        if (HasFatalFailure()) return;
    }
}

// Before, a menu took the Pause key (Backspace) and did nothing with it, and
// the editor kept every key.
TEST_F(StopsEverywhereApp, PauseAndStopKeysActFromAMenuAndTheEditor)
{
    Open(Program("cut.nc", "G21 G90\nG1 X190 F300\nM30\n"));
    juce::Component* edit = OpenMenu("Program", "Edit");
    ASSERT_NE(edit, nullptr);
    ClickMenuItem(*edit);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetEditorWindow() != nullptr; }, 3000)) << "no editor";
    juce::DocumentWindow* editor = MainFormInstance->GetEditorWindow();
    Form_Editor* form = EditorForm(*editor);
    ASSERT_NE(form, nullptr);
    MainWindowInstance->toFront(true);
    Pump(300);

    StartCut();
    FocusWindowOf(*MainWindowInstance);
    ASSERT_NE(OpenMenu("Machine", "Stop"), nullptr);
    ExpectMoving("a menu open");
    PressKey("BackSpace");
    ExpectAskedAtOnceThenAtRest("Pause with a menu open", [] { return MotionCtrl::IsPaused(Ctrl()); });
    EXPECT_EQ(Ctrl(), MotionCmd::CtrlPause) << "no hold";
    CloseEverything();
    ClickToolbar(Command::IdProgramPause);
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000)) << "no resume";
    Pump(300);

    // In the editor a key that edits text stays the editor's: Backspace
    // deletes a character and the machine goes on; the Stop key stops.
    auto* code = FindIn<juce::CodeEditorComponent>(*editor);
    ASSERT_NE(code, nullptr);
    FocusWindowOf(*editor);
    ClickToType(*code);
    ASSERT_TRUE(code->hasKeyboardFocus(true)) << "the click did not give the editor the keys";
    code->moveCaretToEnd(false);
    const juce::String text = form->GetDocument().getAllContent();
    PressKey("BackSpace");
    Pump(200);
    EXPECT_LT(form->GetDocument().getAllContent().length(), text.length()) << "Backspace did not edit the text";
    EXPECT_EQ(Ctrl(), 0) << "Backspace in the editor held the run";
    ExpectMoving("the editor focused");
    Shot("stop-key-editor-before.png");
    PressKey("F12");
    ExpectAskedAtOnceThenAtRest("Stop in the editor", [] { return Ctrl() >= MotionCmd::CtrlStopSoftBegin || AtRest(); });
    EXPECT_TRUE(PumpUntil(AtRest, 5000)) << "Stop did not end the run";
    EXPECT_FALSE(MotionCtrl::IsHardStop(Ctrl()));
    Shot("stop-key-editor-after.png");
}

// Before, a run waiting at a program dialog took no Stop: the interpreter
// waited for the answer on the engine's thread, which alone acts on a stop,
// and only the emergency stop ended the wait. Stop from the toolbar or the
// pipe now ends the run at the dialog, the dialog closes unanswered, and the
// move that would have used its value never runs.
TEST_F(StopsEverywhereApp, StopAtAProgramDialogClosesItAndEndsTheRunThere)
{
    struct Case { const char* how; std::function<void()> stop; };
    const Case cases[] = {
        { "the toolbar's Stop", [] { ClickStopOrPause(Command::IdProgramStop, "dialog"); } },
        { "the pipe's stop", [this] { ASSERT_TRUE(PipeClient(dir).Send("stop\n")) << "the pipe is not read"; } },
    };
    Open(Program("dialog.nc", "G21 G90\n(name,Cut)\n(dlg,End X,1,40,0,100)\nG1 X#<_Cut-End_X> F600\nM30\n"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G0 X0");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && std::fabs(X()) < 1e-6; }, 10000));
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() != nullptr; }, 5000)) << "no dialog";
        Pump(300);
        Shot("stop-at-dialog-before.png");
        c.stop();
        ExpectStillWithin200ms(c.how);
        EXPECT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() == nullptr; }, 2000))
            << "the dialog stays open; control word " << Ctrl() << ", engine " << MotionEngineInstance->GetState();
        EXPECT_TRUE(PumpUntil(AtRest, 3000)) << "the run goes on";
        Shot("stop-at-dialog-after.png");
        Pump(1000);
        EXPECT_NEAR(X(), 0.0, 1e-9) << "the line after the dialog ran";
        EXPECT_EQ(OpenAlert(), nullptr) << "a stop is no error: " << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : juce::String());
        EXPECT_FALSE(MotionCtrl::IsHardStop(Ctrl())) << "Stop is no emergency stop";
        if (OpenAlert() != nullptr) ClickAlertButton("OK");

        // The machine is free for the next move.
        TypeLine(CompGCodeInstance->GetMDI(), "G1 X12 F600");
        EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(X() - 12.0) < 1e-6; }, 10000))
            << "the MDI move after the stop did not run: X " << X();
        EXPECT_EQ(Ctrl(), 0);
    }
}

// A Pause while the program waits for a dialog's answer holds the run, not
// the question: the dialog stays, its answer is taken, and the move that uses
// it waits for the resume.
TEST_F(StopsEverywhereApp, PauseAtAProgramDialogKeepsItAndHoldsTheMoveAfterItUntilTheResume)
{
    Open(Program("dialog.nc", "G21 G90\n(name,Cut)\n(dlg,End X,1,40,0,100)\nG1 X#<_Cut-End_X> F600\nM30\n"));
    ASSERT_TRUE(PumpUntil(AtRest));
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() != nullptr; }, 5000)) << "no dialog";
    Pump(300);
    ClickStopOrPause(Command::IdProgramPause, "dialog");
    Pump(500);
    ASSERT_NE(OnScreen<Form_DlgGCode>(), nullptr) << "the pause closed the dialog";
    EXPECT_NE(Ctrl(), 0) << "the pause was not taken";

    juce::Button* ok = ButtonOf(*OnScreen<Form_DlgGCode>(), "OK");
    ASSERT_NE(ok, nullptr);
    ClickCentre(*ok);
    ASSERT_TRUE(PumpUntil([] { return OnScreen<Form_DlgGCode>() == nullptr; }, 2000));
    Pump(1500);
    EXPECT_NEAR(X(), 0.0, 1e-9) << "the move after the dialog ran during the pause";
    EXPECT_NE(MotionEngineInstance->GetState(), 0) << "the run ended";

    ClickToolbar(Command::IdProgramPause);
    EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(X() - 40.0) < 1e-6; }, 15000))
        << "the resumed run did not reach the answer's X: " << X();
}

namespace
{
/// The display server's (xdotool's) name of a key binding: "ctrl+Right".
juce::String KeyName(int64_t binding)
{
    const int mods = (int) ((binding >> 32) & 7);
    const int code = (int) (binding & 0xffffffff);
    juce::String name;
    if (code == juce::KeyPress::leftKey) name = "Left";
    else if (code == juce::KeyPress::rightKey) name = "Right";
    else if (code == juce::KeyPress::upKey) name = "Up";
    else if (code == juce::KeyPress::downKey) name = "Down";
    else if (code == juce::KeyPress::insertKey) name = "Insert";
    else if (code == juce::KeyPress::deleteKey) name = "Delete";
    else return {};
    return juce::String((mods & 1) != 0 ? "shift+" : "") + ((mods & 2) != 0 ? "ctrl+" : "")
           + ((mods & 4) != 0 ? "alt+" : "") + name;
}
}

// Before, a stop key pressed while a jog key was held arrived with the jog
// key's Ctrl (Escape as Ctrl+Escape), matched no binding and did nothing:
// the jog ran on until the jog key was let go. And the toolbar's Stop and
// Pause were off during a keyboard jog (nothing told them a jog ran); once
// on, their stop cut the jog's speed at once, and the key still held started
// the jog again the moment the machine was at rest. Every stop now brakes
// the jog to rest, and the key held through it jogs again only once it is
// let go and pressed anew.
TEST_F(StopsEverywhereApp, EveryStopStopsTheJogOfEachJogKeyHeldDownUntilTheKeyIsPressedAgain)
{
    struct Stop { const char* name; const char* key; int id; };
    const Stop stops[] = { { "Escape", "Escape", Command::IdEmergencyStop },
                           { "the Pause key", "BackSpace", Command::IdProgramPause },
                           { "the Stop key", "F12", Command::IdProgramStop },
                           { "the toolbar's Stop", nullptr, Command::IdProgramStop },
                           { "the toolbar's Pause", nullptr, Command::IdProgramPause } };
    // The continuous and the step jog keys of X, Y and Z, as installed; a
    // step long enough to be stopped on its way.
    std::vector<int> jogIds;
    for (int i = 0; i < 6; ++i) jogIds.push_back(CommandId::JogFirst + i);
    for (int i = 0; i < 6; ++i) jogIds.push_back(CommandId::JogStepFirst + i);
    SettingsDataInstance.jogStep = 25;
    // At the default deceleration (25/s²) a jog at 5/s brakes to rest in
    // 0.2 s; a Pause or a Stop brakes it as letting the key go does.
    SettingsDataInstance.jogSpeed = 5;
    auto at = [](int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; };
    auto keyDown = [](const juce::String& key) { std::system(("xdotool keydown " + key + " > /dev/null 2>&1").toRawUTF8()); };
    // The key before its modifiers, as a hand lets go: a key still repeating
    // after its Ctrl would be another key (Up alone shows the MDI history).
    auto keyUp = [](const juce::String& key) {
        juce::StringArray parts = juce::StringArray::fromTokens(key, "+", "");
        juce::String names;
        for (int i = parts.size(); --i >= 0;) names << " " << parts[i];
        std::system(("xdotool keyup" + names + " > /dev/null 2>&1").toRawUTF8());
    };
    for (const Stop& stop : stops)
    {
        // Room to jog every way.
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G90 G0 X60 Y60 Z15");
        ASSERT_TRUE(PumpUntil([&] { return AtRest() && std::fabs(at(2) - 15) < 1e-6; }, 20000));
        for (const int id : jogIds)
        {
            const juce::String jogKey = KeyName(Cmd().GetKeyForCommand(id));
            ASSERT_TRUE(jogKey.isNotEmpty()) << "no default key for " << id;
            SCOPED_TRACE(juce::String(stop.name) + " with " + jogKey + " held");
            const bool step = id >= CommandId::JogStepFirst;
            const int axis = (id - (step ? CommandId::JogStepFirst : CommandId::JogFirst)) / 2;
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000));
            FocusWindowOf(*MainWindowInstance);
            const double start = at(axis);
            keyDown(jogKey);
            EXPECT_TRUE(PumpUntil([&] { return std::fabs(at(axis) - start) > 0.5; }, 3000)) << "the key does not jog";
            const int logged = EmergencyStopsLogged();
            if (stop.key != nullptr) PressKey(stop.key);
            else ClickStopOrPauseWithTheKeysHeld(stop.id);
            // A loaded display delivers the click or the key late, and a
            // loaded simulator brakes late by the clock: the stop is awaited
            // by the control word and the rest by the position (it once
            // failed by a fixed 0.4 s while still braking, 0.1 mm from rest).
            EXPECT_TRUE(PumpUntil([] { return Ctrl() != 0; }, 5000)) << "the stop was not taken";
            const int ctrl = Ctrl();
            double stopped = at(axis);
            EXPECT_TRUE(PumpUntil([&] {
                const double before = at(axis);
                Pump(200);
                stopped = at(axis);
                return std::fabs(stopped - before) < 1e-9;
            }, 10000)) << "still moving 10 s after the stop";
            // At rest, it stays there while the jog key is still held: a
            // repeat of the held key (one every few tens of milliseconds)
            // taken as a new press would jog again.
            Pump(600);
            EXPECT_NEAR(at(axis), stopped, 1e-9) << "the held key jogged again";
            keyUp(jogKey);
            if (stop.id == Command::IdEmergencyStop)
            {
                EXPECT_TRUE(MotionCtrl::IsHardStop(ctrl)) << "no emergency stop: control word " << ctrl;
                EXPECT_TRUE(PumpUntil([&] { return EmergencyStopsLogged() > logged; }, 2000)) << "not logged";
                ReleaseEmergencyStop();
            }
            else
            {
                EXPECT_NE(ctrl, 0) << "not asked for";
                EXPECT_FALSE(MotionCtrl::IsHardStop(ctrl)) << "an emergency stop";
            }
            // A Pause ends a jog's own run as Stop does: nothing is left held.
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000)) << "control word " << Ctrl();

            // Let go and, as a hand does, pressed again a moment later: the key jogs.
            Pump(300);
            const double again = at(axis);
            keyDown(jogKey);
            EXPECT_TRUE(PumpUntil([&] { return std::fabs(at(axis) - again) > 0.5; }, 3000)) << "pressed again, no jog";
            if (step) Cmd().ExecuteCommand(Command::IdProgramStop);
            keyUp(jogKey);
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000)) << "control word " << Ctrl();
        }
    }
}

namespace
{
/// A program that keeps the machine moving for minutes, wherever a stop left
/// it: a rapid to a circle, then round it again and again.
const char* const circles = "G21 G90\nG0 X150 Y60\n"
                            "G2 X150 Y60 I-50 F600\nG2 X150 Y60 I-50\nG2 X150 Y60 I-50\nG2 X150 Y60 I-50\n"
                            "G2 X150 Y60 I-50\nG2 X150 Y60 I-50\nG2 X150 Y60 I-50\nG2 X150 Y60 I-50\nM30\n";
}

// Before, the emergency-stop key with a submenu open ended the application:
// closing the menus deleted the submenu that had the key, and the key's
// handler looked at it afterwards. Each menu and submenu the running window
// offers, at every depth, with the Pause key (it holds the run, and at the
// hold resumes it), the Stop key and the emergency-stop key while the
// machine moves; after each the application answers its pipe.
TEST_F(StopsEverywhereApp, EachStopKeyActsWithEachMenuAndSubmenuOpenWhileMoving)
{
    const juce::File program = Program("circles.nc", circles);
    auto start = [&] {
        ASSERT_TRUE(PumpUntil(AtRest));
        if (!StoreText().contains("I-50")) Open(program);
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the run did not start";
    };
    start();
    if (HasFatalFailure()) return;
    const std::vector<MenuPath> menus = OfferedMenus();
    // The five menus and the submenus a run leaves on, three levels deep.
    ASSERT_GE(menus.size(), 30u);
    PipeClient pipe(dir);
    for (const MenuPath& menu : menus)
    {
        const juce::String name = menu.joinIntoString(" > ");
        SCOPED_TRACE(name);
        const char* where = name.toRawUTF8();
        if (AtRest()) start();
        ASSERT_TRUE(OpenMenuPath(menu)) << "could not open it";
        ExpectMoving(where);
        // Pause holds the run, the menu staying open; at the hold it resumes.
        PressKey("BackSpace");
        Pump(100);
        EXPECT_TRUE(MotionCtrl::IsPaused(Ctrl())) << "Pause not asked for within 0.1 s";
        EXPECT_TRUE(PumpUntil([] { return Ctrl() == MotionCmd::CtrlPause; }, 2000)) << "no hold";
        EXPECT_EQ(MenuWindows().size(), (size_t) menu.size()) << "Pause closed the menu";
        PressKey("BackSpace");
        EXPECT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 2000)) << "Pause at the hold did not resume";
        ExpectMoving(where);
        PressKey("F12");
        Pump(100);
        EXPECT_TRUE(Ctrl() >= MotionCmd::CtrlStopSoftBegin || AtRest()) << "Stop not asked for within 0.1 s";
        EXPECT_TRUE(PumpUntil(AtRest, 3000)) << "Stop did not end the run";
        EXPECT_FALSE(MotionCtrl::IsHardStop(Ctrl()));

        // The emergency stop closes the menus.
        juce::PopupMenu::dismissAllActiveMenus();
        start();
        ASSERT_TRUE(OpenMenuPath(menu)) << "could not open it again";
        ExpectMoving(where);
        Shot("estop-submenu-before.png");
        const int logged = EmergencyStopsLogged();
        PressKey("Escape");
        ExpectStillWithin200ms(where);
        EXPECT_EQ(pipe.Ask("isestop"), "1\n") << "the pipe does not answer, or the stop is not engaged";
        EXPECT_TRUE(MenuWindows().empty()) << "the menus stay open";
        EXPECT_TRUE(PumpUntil([&] { return EmergencyStopsLogged() > logged; }, 2000)) << "the log lacks the stop";
        ExpectEmergencyStopThenRelease(where);
        if (HasFatalFailure()) return;
    }
}

// The report's cases at rest in a run: with Machine > Options, View > Show
// or a submenu three levels deep open, each stop key at a hold (the
// toolbar's Pause), at a program's pause (M0) and at a single-step pause.
// The emergency stop engages, Stop ends the run where it stands, and Pause
// resumes it; the application answers its pipe after each.
TEST_F(StopsEverywhereApp, EachStopKeyActsWithASubmenuOpenAtAHoldAndAtAProgramPause)
{
    const MenuPath menus[] = { MenuPath({ "Machine", "Options" }), MenuPath({ "View", "Show" }),
                               MenuPath({ "Machine", "Options", "Override", "Feed" }) };
    // Moves relative to where the machine stands, so each run moves.
    const juce::File held = Program("held.nc", "G21 G91\nG1 X30 F600\nM30\n");
    const juce::File paused = Program("paused.nc", "G21 G91\nG1 X3 F600\nM0\nG1 X3\nM30\n");
    const juce::File stepped = Program("stepped.nc", "G21 G91\nG1 X3 F600\nG1 X3\nG1 X3\nM30\n");
    auto atPause = [] {
        return MotionEngineInstance->GetInterpolatorState() == MotionCmd::StateProgramPause && Ctrl() == MotionCmd::CtrlPause;
    };
    struct State { const char* name; std::function<void()> reach; };
    const State states[] = {
        { "a hold", [&] {
              Open(held);
              ClickToolbar(Command::IdProgramStart);
              ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the run did not start";
              Pump(300);
              ClickStopOrPause(Command::IdProgramPause, "run");
              ExpectAskedAtOnceThenAtRest("the hold", [] { return Ctrl() == MotionCmd::CtrlPause; });
          } },
        { "a program pause", [&] {
              Open(paused);
              ClickToolbar(Command::IdProgramStart);
              ASSERT_TRUE(PumpUntil(atPause, 5000)) << "no pause at M0";
          } },
        { "a single-step pause", [&] {
              Open(stepped);
              Cmd().ExecuteCommand(CommandId::SingleStep);
              ASSERT_TRUE(SettingsDataInstance.singleStepEnabled != 0);
              ClickToolbar(Command::IdProgramStart);
              ASSERT_TRUE(PumpUntil(atPause, 5000)) << "no single-step pause";
              Cmd().ExecuteCommand(CommandId::SingleStep);
          } },
    };
    const char* const keys[] = { "Escape", "F12", "BackSpace" };
    PipeClient pipe(dir);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < 3; ++k)
        {
            const MenuPath& menu = menus[(s + k) % 3];
            SCOPED_TRACE(juce::String(keys[k]) + " at " + states[s].name + " with " + menu.joinIntoString(" > ") + " open");
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000));
            states[s].reach();
            if (HasFatalFailure()) return;
            ASSERT_TRUE(OpenMenuPath(menu)) << "could not open it";
            Shot("stop-keys-at-rest-before.png");
            const double x = X();
            PressKey(keys[k]);
            if (k == 0)
            {
                ExpectStillWithin200ms("the emergency stop");
                EXPECT_EQ(pipe.Ask("isestop"), "1\n") << "the pipe does not answer, or the stop is not engaged";
                EXPECT_TRUE(MenuWindows().empty()) << "the menus stay open";
                ExpectEmergencyStopThenRelease("the emergency stop");
            }
            else if (k == 1)
            {
                EXPECT_TRUE(PumpUntil(AtRest, 3000)) << "Stop did not end the run";
                Pump(500);
                EXPECT_EQ(X(), x) << "the run went on after Stop";
                EXPECT_FALSE(MotionCtrl::IsHardStop(Ctrl()));
                EXPECT_EQ(pipe.Ask("isestop"), "0\n") << "the pipe does not answer";
            }
            else
            {
                EXPECT_TRUE(PumpUntil([&] { return std::fabs(X() - x) > 0.5; }, 3000)) << "Pause did not resume the run";
                EXPECT_EQ(pipe.Ask("isestop"), "0\n") << "the pipe does not answer";
                Cmd().ExecuteCommand(Command::IdProgramStop);
            }
            CloseEverything();
            ASSERT_TRUE(PumpUntil(AtRest, 5000));
        }
}

// Once, Escape with Machine > Options open during a move at F300 stopped the
// machine 1.2 s late. The machine's place is sampled off the window's thread
// every 2 ms, and the window's thread is pinged from another thread meanwhile,
// so a late stop tells whether the window's thread was held and for how long.
// Repeated, as the late stop came once in five.
TEST_F(StopsEverywhereApp, EscapeWithMachineOptionsOpenStopsAtOnceEachTime)
{
    Open(Program("slow.nc", "G21 G90\nG1 X190 F300\nM30\n"));
    PipeClient pipe(dir);
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE("round " + juce::String(round + 1));
        StartCut();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenMenuPath(MenuPath({ "Machine", "Options" }))) << "could not open it";
        ExpectMoving("Machine > Options open");

        struct Sample { double ms, x; };
        std::vector<Sample> samples;
        samples.reserve(20000);
        std::atomic<bool> sampling { true };
        // How long the window's thread takes to run a message posted to it.
        WindowThreadWatch watch;
        std::thread sampler([&] {
            while (sampling.load())
            {
                samples.push_back({ juce::Time::getMillisecondCounterHiRes(), X() });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        Pump(300);
        PressKey("Escape");
        const double returned = juce::Time::getMillisecondCounterHiRes();
        const bool taken = PumpUntil([] { return MotionCtrl::IsHardStop(Ctrl()) || AtRest(); }, 5000);
        const double takenAt = juce::Time::getMillisecondCounterHiRes();
        Pump(700);
        sampling.store(false);
        sampler.join();
        watch.End();
        ASSERT_TRUE(taken) << "the emergency stop was not taken within 5 s";
        // Timed from when the display server handed the key to the window
        // (seen on a connection of the test's own), else from when xdotool
        // had sent it: a server short of processor time is not the window's delay.
        const double delivered = keys != nullptr ? keys->FirstPressSince(keySentAt) : -1.0;
        const double sent = delivered >= 0.0 ? std::max(delivered, returned) : returned;
        const double takenAfter = takenAt - sent;
        double lastChange = 0.0;
        for (size_t i = 1; i < samples.size(); ++i)
            if (samples[i].x != samples[i - 1].x) lastChange = samples[i].ms - sent;
        std::cout << "[ Escape   ] handed on by the display server "
                  << (delivered >= 0.0 ? juce::String(delivered - keySentAt) + " ms" : juce::String("(unseen)"))
                  << " after it was sent; taken " << takenAfter << " ms after that, last move " << lastChange
                  << " ms after it; the window's thread held at most " << watch.Longest() << " ms" << std::endl;
        EXPECT_LT(lastChange, 300.0) << "the machine moved on " << lastChange << " ms after the key (taken after "
                                     << takenAfter << " ms; the window's thread held at most " << watch.Longest()
                                     << " ms)";
        EXPECT_EQ(pipe.Ask("isestop"), "1\n");
        EXPECT_TRUE(MenuWindows().empty()) << "the menus stay open";
        ExpectEmergencyStopThenRelease("Machine > Options open");
        if (HasFatalFailure()) return;
    }
}

// The emergency-stop key at a hold (the toolbar's Pause during a cut) with
// each menu of the menu bar open, and with its deepest submenu the window
// offers then open (every depth from one to four): it engages at once,
// closes the menus, the log keeps it and the application answers its pipe.
// Each case holds a run of its own, from the same place. (Every one of the
// 36 menus and submenus a hold offers took 95 s on a loaded machine; the
// menus differ in their items, not in how they take the key, and every one
// of them is walked while the machine moves.)
TEST_F(StopsEverywhereApp, TheEmergencyStopKeyActsWithEachMenuAndItsDeepestSubmenuOpenAtAHold)
{
    const juce::File program = Program("held.nc", "G21 G90\nG0 X20 Y20\nG1 X120 F600\nM30\n");
    auto hold = [&] {
        ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000));
        if (!StoreText().contains("X120")) Open(program);
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([] { return X() > 22.0; }, 10000)) << "the cut did not begin";
        ClickStopOrPause(Command::IdProgramPause, "run");
        ExpectAskedAtOnceThenAtRest("the hold", [] { return Ctrl() == MotionCmd::CtrlPause; });
    };
    hold();
    if (HasFatalFailure()) return;
    // Each top menu (the walk lists it before its submenus), then the
    // first of its deepest submenus.
    std::vector<MenuPath> menus;
    MenuPath deepest;
    for (const MenuPath& path : OfferedMenus())
    {
        if (path.size() == 1)
        {
            if (deepest.size() > 1) menus.push_back(deepest);
            menus.push_back(path);
            deepest = path;
        }
        else if (path.size() > deepest.size())
            deepest = path;
    }
    if (deepest.size() > 1) menus.push_back(deepest);
    ASSERT_GE(menus.size(), 8u);
    size_t depth = 0;
    for (const MenuPath& path : menus) depth = std::max(depth, (size_t) path.size());
    EXPECT_GE(depth, 4u) << "no submenu four levels deep";
    juce::StringArray names;
    for (const MenuPath& path : menus) names.add(path.joinIntoString(" > "));
    RecordProperty("menus", names.joinIntoString("; ").toStdString());
    PipeClient pipe(dir);
    bool first = true;
    for (const MenuPath& menu : menus)
    {
        const juce::String name = menu.joinIntoString(" > ");
        SCOPED_TRACE(name);
        if (!first) hold();
        first = false;
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenMenuPath(menu)) << "could not open it";
        ASSERT_EQ(Ctrl(), MotionCmd::CtrlPause) << "the hold ended";
        const int logged = EmergencyStopsLogged();
        const double x = X();
        PressKey("Escape");
        EXPECT_TRUE(PumpUntil([] { return MotionCtrl::IsHardStop(Ctrl()); }, 1000)) << "not taken within 1 s";
        EXPECT_EQ(pipe.Ask("isestop"), "1\n") << "the pipe does not answer, or the stop is not engaged";
        EXPECT_TRUE(MenuWindows().empty()) << "the menus stay open";
        EXPECT_TRUE(PumpUntil([&] { return EmergencyStopsLogged() > logged; }, 2000)) << "the log lacks the stop";
        EXPECT_EQ(X(), x) << "moved from the hold";
        ExpectEmergencyStopThenRelease(name.toRawUTF8());
        if (HasFatalFailure()) return;
    }
}

// Before, a key press another reader of the window's display connection had
// read into the connection's queue waited there until more bytes came: with
// Machine > Options > Override > Feed open while the machine moved, the
// emergency-stop key acted 45 to 830 ms late (median about 200 ms) when the
// connection was read once every pump, and once in CI over 1.7 s. Here the
// connection is read so between the window's turns, as a timer's round trip
// reads it.
TEST_F(StopsEverywhereApp, AKeyAnotherReaderTookFromTheDisplayStillStopsAtOnce)
{
    Open(Program("circles.nc", circles));
    std::vector<double> lags;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE("round " + juce::String(round + 1));
        ASSERT_TRUE(PumpUntil(AtRest));
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 5000)) << "the run did not start";
        ASSERT_TRUE(OpenMenuPath(MenuPath({ "Machine", "Options", "Override", "Feed" }))) << "could not open it";
        ExpectMoving("Machine > Options > Override > Feed");
        PressKey("Escape");
        const double sent = juce::Time::getMillisecondCounterHiRes();
        const bool taken = PumpUntil([] {
            ReadTheWindowsDisplayConnection();
            return MotionCtrl::IsHardStop(Ctrl()) || AtRest();
        }, 5000);
        lags.push_back(juce::Time::getMillisecondCounterHiRes() - sent);
        EXPECT_TRUE(taken) << "the emergency stop was not taken";
        EXPECT_LT(lags.back(), 1000.0) << "the key waited";
        EXPECT_TRUE(PumpUntil([] { return MenuWindows().empty(); }, 2000)) << "the menus stay open";
        ExpectEmergencyStopThenRelease("Machine > Options > Override > Feed");
        if (HasFatalFailure()) return;
    }
    std::sort(lags.begin(), lags.end());
    std::cout << "[ Escape   ] taken after";
    for (const double lag : lags) std::cout << " " << juce::roundToInt(lag);
    std::cout << " ms" << std::endl;
    // The catch-up's tick, not the next bytes by chance.
    EXPECT_LT(lags[lags.size() / 2], 100.0) << "the key waited in the display connection's queue";
}
