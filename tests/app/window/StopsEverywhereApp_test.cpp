// A stop acts at once wherever the operator is, through the running window on
// the simulator: the toolbar's Stop and a Stop key over the tool change's
// prompt end the run there (the prompt closes unanswered, the tool stays, the
// next MDI move runs); the emergency-stop key engages on its first press with
// a menu open, over a message box, in the log window and in the G-code
// editor, and the Pause and Stop keys act from a menu and the editor too,
// and each of them stops a jog while its jog key is still held down.
// Each case measures the machine's position. The log keeps every emergency
// stop. Keys are the display server's own (xdotool). Set VT_SHOT_DIR to keep
// screenshots.
#include "WindowDriving.h"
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
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>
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
        // No default key stops a program; an operator binds one.
        CommandItem* stop = Cmd().GetItem(Command::IdProgramStop);
        stop->keyCode = juce::KeyPress::F12Key;
        Cmd().RebuildShortcutList();
    }

    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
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
        std::system((juce::String("xdotool key ") + key + " > /dev/null 2>&1").toRawUTF8());
    }

    /// The machine moves along X now.
    static void ExpectMoving(const char* where)
    {
        const double before = X();
        Pump(200);
        ASSERT_GT(std::fabs(X() - before), 0.1) << where << ": the machine does not move before the key";
    }

    /// Within 0.2 s of the stop the machine stands: its place at 0.2 s is
    /// where it still is half a second later.
    static void ExpectStillWithin200ms(const char* where)
    {
        Pump(200);
        const double at = X();
        Pump(500);
        EXPECT_NEAR(X(), at, 1e-9) << where << ": the machine still moves 0.2 s after the stop";
    }

    /// A Pause or a Stop is asked for at once (the control word follows the
    /// key), and the machine then slows down along its path to rest.
    static void ExpectAskedAtOnceThenAtRest(const char* where, const std::function<bool()>& asked)
    {
        Pump(100);
        EXPECT_TRUE(asked()) << where << ": not asked for within 0.1 s; control word " << Ctrl();
        double last = X();
        EXPECT_TRUE(PumpUntil([&] {
            Pump(100);
            const double now = X();
            const bool still = now == last;
            last = now;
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

    static void CloseEverything()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (juce::AlertWindow* box = OpenAlert()) box->exitModalState(0);
        Pump(200);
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
// the jog ran on until the jog key was let go.
TEST_F(StopsEverywhereApp, EachStopKeyStopsTheJogOfEachJogKeyHeldDown)
{
    struct StopKey { const char* key; int id; };
    const StopKey stopKeys[] = { { "Escape", Command::IdEmergencyStop },
                                 { "BackSpace", Command::IdProgramPause },
                                 { "F12", Command::IdProgramStop } };
    // The continuous and the step jog keys of X, Y and Z, as installed; a
    // step long enough to be stopped on its way.
    std::vector<int> jogIds;
    for (int i = 0; i < 6; ++i) jogIds.push_back(CommandId::JogFirst + i);
    for (int i = 0; i < 6; ++i) jogIds.push_back(CommandId::JogStepFirst + i);
    SettingsDataInstance.jogStep = 25;
    SettingsDataInstance.jogSpeed = 10;
    auto at = [](int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; };
    for (const StopKey& stop : stopKeys)
    {
        // Room to jog every way.
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G90 G0 X60 Y60 Z15");
        ASSERT_TRUE(PumpUntil([&] { return AtRest() && std::fabs(at(2) - 15) < 1e-6; }, 20000));
        for (const int id : jogIds)
        {
            const juce::String jogKey = KeyName(Cmd().GetKeyForCommand(id));
            ASSERT_TRUE(jogKey.isNotEmpty()) << "no default key for " << id;
            SCOPED_TRACE(juce::String(stop.key) + " with " + jogKey + " held");
            const int axis = (id - (id >= CommandId::JogStepFirst ? CommandId::JogStepFirst : CommandId::JogFirst)) / 2;
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000));
            FocusWindowOf(*MainWindowInstance);
            const double start = at(axis);
            std::system(("xdotool keydown " + jogKey + " > /dev/null 2>&1").toRawUTF8());
            EXPECT_TRUE(PumpUntil([&] { return std::fabs(at(axis) - start) > 0.5; }, 3000)) << "the key does not jog";
            const int logged = EmergencyStopsLogged();
            PressKey(stop.key);
            Pump(50);
            const int ctrl = Ctrl();
            // At rest within 0.4 s (Pause and Stop slow down first), and it
            // stays there while the jog key is still held.
            Pump(350);
            const double stopped = at(axis);
            Pump(600);
            EXPECT_NEAR(at(axis), stopped, 1e-9) << "still moving";
            std::system(("xdotool keyup " + jogKey + " > /dev/null 2>&1").toRawUTF8());
            if (stop.id == Command::IdEmergencyStop)
            {
                EXPECT_TRUE(MotionCtrl::IsHardStop(ctrl)) << "no emergency stop: control word " << ctrl;
                EXPECT_TRUE(PumpUntil([&] { return EmergencyStopsLogged() > logged; }, 2000)) << "not logged";
                ReleaseEmergencyStop();
            }
            else EXPECT_FALSE(MotionCtrl::IsHardStop(ctrl)) << "an emergency stop";
            // A Pause may still hold a step jog where it stopped: Stop ends it.
            Pump(300);
            if (MotionCtrl::IsPaused(Ctrl())) Cmd().ExecuteCommand(Command::IdProgramStop);
            ASSERT_TRUE(PumpUntil([] { return AtRest() && Ctrl() == 0; }, 5000)) << "control word " << Ctrl();
        }
    }
}
