// A machinist's first hour on the simulator, through the window: mouse clicks
// and key presses delivered at the controls' places, never handler calls.
// A program with a 6 s dwell runs to its end; pause, resume and stop from the
// toolbar; the controller's cycle time and the fixed jog pad changed in the
// settings dialog take effect at its OK; a run starts from the line selected
// in the line list through its pop-up menu.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/FileHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/GuiInstances.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "gui/layout/Layout_MainLeft.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
class MachinistSeams : public AppWindowTest
{
protected:
    // ---- input as a person gives it: AppWindowTest

    template <class T>
    static T* FindOf(juce::Component& root, const std::function<bool(T&)>& match)
    {
        for (juce::Component* child : root.getChildren())
        {
            if (auto* t = dynamic_cast<T*>(child))
                if (match(*t)) return t;
            if (T* c = FindOf<T>(*child, match)) return c;
        }
        return nullptr;
    }

    static bool NoAlert() { return OpenAlert() == nullptr; }
};
}

// A spindle warm-up dwell of 6 s: the run waits it out and ends normally.
TEST_F(MachinistSeams, AProgramWithASixSecondDwellRunsToItsEnd)
{
    Open(Program("dwell.nc", "G21 G90\nG0 X0 Y0\nG4 P6\nG0 X20\nM30\n"));
    const auto began = juce::Time::getMillisecondCounter();
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 2000)) << "Start did not start";
    Pump(3000);
    Shot("dwell-midway.png");
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 20000)) << "the run did not end";
    EXPECT_GE(juce::Time::getMillisecondCounter() - began, 6000u) << "the dwell was not made";
    Pump(300);
    const juce::AlertWindow* alert = OpenAlert();
    EXPECT_EQ(alert, nullptr) << alert->getName();
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 20.0, 1e-6) << "the move after the dwell";
}

// Pause holds the machine, a second Pause resumes it, Stop ends the run.
TEST_F(MachinistSeams, PauseResumeAndStopFromTheToolbar)
{
    Open(Program("long.nc", "G21 G90\nG0 X0 Y0\nG1 X100 F300\nG1 Y100\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == MotionEngine::EngineRunning; }, 3000));
    Pump(500);
    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 5000)) << "not paused";
    Pump(300);
    const double heldAt = ControllerStateInstance->Snapshot().machinePos[0];
    Pump(500);
    EXPECT_DOUBLE_EQ(ControllerStateInstance->Snapshot().machinePos[0], heldAt) << "the paused machine moved";
    Shot("paused.png");

    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 5000)) << "not resumed";
    ASSERT_TRUE(PumpUntil([&] { return ControllerStateInstance->Snapshot().machinePos[0] > heldAt + 0.5; }, 5000))
        << "the resumed machine did not move on";

    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 10000)) << "Stop did not end the run";
    EXPECT_LT(ControllerStateInstance->Snapshot().machinePos[0], 99.0) << "the run went on to its end";
    EXPECT_TRUE(NoAlert());
}

// Through the dialog's page list, a slider's "+" button, a toggle
// and OK: the new cycle time reaches the machine and the fixed jog pad shows,
// without a restart.
TEST_F(MachinistSeams, SettingsTakeEffectAtTheirOk)
{
    Layout_MainLeft& left = MainFormInstance->GetLayoutMain().GetLayoutMainLeft();
    ASSERT_EQ(SettingsDataInstance.displayJogPanel, 0);
    ASSERT_FALSE(left.GetJog().isVisible());
    const double cycle = SettingsDataInstance.cycleTime;

    // "File", then "Settings ...", clicked with the display server's own
    // pointer: the menu's window takes real clicks only. Without the tool
    // the dialog is opened by its command.
    if (std::system("command -v xdotool > /dev/null 2>&1") == 0)
    {
        auto* bar = FindOf<juce::MenuBarComponent>(*MainWindowInstance, [](juce::MenuBarComponent&) { return true; });
        ASSERT_NE(bar, nullptr);
        MainWindowInstance->toFront(true);
        Pump(300);
        // The pointer is brought there first and the click follows once the
        // window has seen it arrive, as a hand does.
        auto clickAt = [](juce::Component& c) {
            const juce::Point<int> at = c.localPointToGlobal(c.getLocalBounds().getCentre());
            const bool moved = std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y)
                                            + " > /dev/null 2>&1").toRawUTF8()) == 0;
            Pump(150);
            return moved && std::system("xdotool click 1 > /dev/null 2>&1") == 0;
        };
        juce::Component* file = Find("File", bar);
        ASSERT_NE(file, nullptr) << "no File in the menu bar";
        // A busy display may miss the first click, and the person clicks again.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt)
        {
            ASSERT_TRUE(clickAt(*file));
            opened = PumpUntil([] { return Find("Settings ...") != nullptr; }, 2000);
        }
        ASSERT_TRUE(opened) << "the File menu did not open";
        Shot("file-menu.png");
        ASSERT_TRUE(clickAt(*Find("Settings ...")));
    }
    else
        Cmd().ExecuteCommand(115);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->IsSettingsOpen(); }, 3000));
    juce::Component* window = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Desktop::getInstance().getComponent(i)->getName() == "Vantrello Settings")
            window = juce::Desktop::getInstance().getComponent(i);
    ASSERT_NE(window, nullptr);
    auto* form = FindOf<Form_Settings>(*window, [](Form_Settings&) { return true; });
    ASSERT_NE(form, nullptr);
    juce::ListBox* pages = nullptr;   // the page list, beside the page
    for (juce::Component* c : form->getChildren())
        if (auto* l = dynamic_cast<juce::ListBox*>(c)) pages = l;
    ASSERT_NE(pages, nullptr);
    // A page is chosen by clicking its row in the list.
    auto page = [&](const char* caption) {
        const auto& all = SettingsPageList::GetPages();
        for (int row = 0; row < (int) all.size(); ++row)
            if (all[(size_t) row]->GetCaption() == caption)
            {
                pages->scrollToEnsureRowIsOnscreen(row);
                Pump(50);
                ClickAt(*pages, pages->getRowPosition(row, true).getCentre());
                return SettingsDataInstance.settingsPageNumber == row && form->GetCurrentPage() != nullptr;
            }
        return false;
    };
    Shot("settings-open.png");
    ASSERT_TRUE(page("204 Motion:Advanced"));
    auto* cycleTime = FindOf<MySlider>(*form, [](MySlider& s) {
        return s.GetCaptionLabel()->getText().startsWith("Cycle Time");
    });
    ASSERT_NE(cycleTime, nullptr);
    ClickCentre(*cycleTime->GetPlusButton());
    EXPECT_NEAR(cycleTime->GetValue(), cycle + 0.001, 1e-9);
    Shot("settings-cycle.png");

    ASSERT_TRUE(page("02 User Interface"));
    auto* jogPanel = FindOf<MyRadioButton>(*form, [](MyRadioButton& r) {
        return r.GetCaptionLabel()->getText().startsWith("Jog Panel");
    });
    ASSERT_NE(jogPanel, nullptr);
    ClickCentre(*jogPanel->GetButton(0));
    EXPECT_TRUE(jogPanel->GetButtonState(0));
    Shot("settings-jogpanel.png");

    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));
    EXPECT_NEAR(SettingsDataInstance.cycleTime, cycle + 0.001, 1e-9) << "the cycle time is not in force";
    EXPECT_EQ(SettingsDataInstance.displayJogPanel, 1);
    EXPECT_TRUE(left.GetJog().isVisible()) << "the fixed jog pad waits for a restart";
    EXPECT_GT(left.GetJog().getHeight(), 0);
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); }, 5000)) << "the controller stayed closed";
    EXPECT_TRUE(NoAlert());
    Shot("after-settings.png");

    // The machine runs with the new cycle: a short move still ends.
    Open(Program("short.nc", "G21 G90\nG0 X5\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 2000)) << "Start did not start";
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 20000)) << "the run did not end";
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 5.0, 1e-6);
    EXPECT_TRUE(NoAlert());
}

// A row clicked in the line list, then "Start From Selected Line" in its
// pop-up menu: the run begins at that line.
TEST_F(MachinistSeams, StartFromTheLineSelectedInTheLineList)
{
    Open(Program("lines.nc", "G21 G90\nG0 X1\nG0 X2\nG0 X3\nG0 X4 Y1\nM30\n"));
    juce::ListBox& list = CompGCodeInstance->GetList();
    const int row = 3;
    ClickAt(list, list.getRowPosition(row, true).getCentre());
    ASSERT_EQ(CompGCodeInstance->GetSelectedRow(), row);
    ClickAt(list, list.getRowPosition(row, true).getCentre(), true);
    ASSERT_TRUE(PumpUntil([] { return Find("Start From Selected Line") != nullptr; }, 3000)) << "no pop-up menu";
    Shot("line-menu.png");
    ChooseMenuItem(*Find("Start From Selected Line"));
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 2000)) << "no run started";
    EXPECT_EQ(Interpreter::InterpreterInstance->state.globals.GetValue("_start_firstline"), row + 1.0);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 20000));
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[1], 1.0, 1e-6) << "the program's end was not reached";
    EXPECT_TRUE(NoAlert());
}

namespace
{
double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

/// Pumps the window for `ms`, noting how long the machine stood at `x`.
int64_t MsAt(double x, int ms)
{
    int64_t at = 0;
    for (int waited = 0; waited < ms; waited += 10)
    {
        const auto t = juce::Time::getMillisecondCounter();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        if (std::abs(MachineX() - x) < 1e-9) at += juce::Time::getMillisecondCounter() - t;
    }
    return at;
}

bool Enabled(int id) { return CommandInstance->GetItem(id)->enabled.load(); }
}

// Pause during the first move, resume: both dwells after it are made, the
// second one at X10, and the run reaches X15.
TEST_F(MachinistSeams, DwellsAfterAHoldAndItsResumeAreMade)
{
    Open(Program("dwells.nc", "G21 G90\nG0 X0\nG1 X5 F300\nG4 P2\nG1 X10\nG4 P2\nG1 X15\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 1.0; }, 5000)) << "the first move did not start";
    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 5000)) << "not paused";
    Pump(1000);
    Shot("held-before-dwells.png");
    ClickToolbar(230);
    ASSERT_TRUE(PumpUntil([] { return std::abs(MachineX() - 5.0) < 1e-9; }, 5000));
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 5.5; }, 5000)) << "the first dwell did not end";
    EXPECT_GE(MsAt(10.0, 6000), 1800) << "the dwell at X10 was not made";
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 10000));
    EXPECT_NEAR(MachineX(), 15.0, 1e-9);
    EXPECT_TRUE(NoAlert());
}

// During an 8 s dwell: Pause is confirmed at once and a second Pause resumes
// the run, which goes on after the dwell; in a second run Stop ends it at
// once, nothing moves afterwards, and Start and Open come back without any
// other action.
TEST_F(MachinistSeams, PauseAndStopDuringADwellActAtOnce)
{
    Open(Program("dwell8.nc", "G21 G90\nG0 X0\nG1 X5 F600\nG4 P8\nG1 X10\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return std::abs(MachineX() - 5.0) < 1e-9; }, 5000));
    Pump(500);
    ClickToolbar(230);
    EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 300))
        << "the pause waits for the dwell";
    Shot("paused-in-dwell.png");
    ClickToolbar(230);
    EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 300)) << "the resume was not taken";
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 15000)) << "the run did not go on";
    EXPECT_NEAR(MachineX(), 10.0, 1e-9);

    Open(Program("dwell8back.nc", "G21 G90\nG1 X5 F600\nG4 P8\nG1 X0\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 2000));
    ASSERT_TRUE(PumpUntil([] { return std::abs(MachineX() - 5.0) < 1e-9; }, 5000));
    Pump(1000);
    const auto stopped = juce::Time::getMillisecondCounter();
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 8000));
    EXPECT_LT(juce::Time::getMillisecondCounter() - stopped, 1000u) << "the stop waited for the dwell";
    EXPECT_TRUE(PumpUntil([] { return Enabled(CommandId::ProgramStart) && Enabled(CommandId::FileOpen); }, 1000))
        << "the controls stay off after the stop";
    Shot("stopped-in-dwell.png");
    EXPECT_GE(MsAt(5.0, 8000), 7900) << "the machine moved after the stop";
    EXPECT_TRUE(NoAlert());
}

// Stop in the middle of the sample square, and a run that ends on the travel
// limit: the spindle stops, and M5 is shown as the active spindle state.
TEST_F(MachinistSeams, TheSpindleStopsWhenARunEndsByStopOrByError)
{
    OpenSample("Square.nc");
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().spindle > 11000; }, 10000)) << "no spindle";
    ASSERT_TRUE(PumpUntil([] { return MachineX() > 10.0; }, 15000));
    ClickToolbar(229);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    Pump(1000);
    Shot("square-stopped.png");
    EXPECT_EQ(ControllerStateInstance->Snapshot().spindle, 0.0) << "the spindle turns after the stop";
    ModalState modal {};
    ASSERT_TRUE(MotionEngineInstance->GetModalState(modal));
    EXPECT_EQ(modal.spindle, 0) << "M3 still shown";

    Open(Program("limit.nc", "G21 G90\nM3 S9000\nM8\nG1 X5 F600\nG53 G0 X250\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no alert";
    EXPECT_TRUE(OpenAlert()->getDescription().contains("Machine limit reached")) << OpenAlert()->getDescription();
    Shot("limit-alert.png");
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    Pump(500);
    EXPECT_EQ(ControllerStateInstance->Snapshot().spindle, 0.0) << "the spindle turns after the error";
    ASSERT_TRUE(MotionEngineInstance->GetModalState(modal));
    EXPECT_EQ(modal.spindle, 0);
    EXPECT_EQ(modal.flood, 0);
}

// A touch-off on the simulator, which has no probe: the run ends at the probe
// with an alert that names it, and the offset line after it never runs.
// The same for an input read.
TEST_F(MachinistSeams, ARequestTheSimulatorCannotAnswerEndsTheRunWithItsLine)
{
    const double before = Interpreter::InterpreterInstance->setup.coordSystems.GetEntry(1)->offset.X();
    Open(Program("touch.nc", "G21 G90\nG0 X1\nG38.3 X-20 F300\nG10 L20 P1 X0\nG0 X5\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no alert";
    EXPECT_EQ(OpenAlert()->getDescription(), "Error. Line 3: the simulator cannot answer G38.3 (probe).");
    Shot("probe-refused.png");
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    EXPECT_NEAR(MachineX(), 1.0, 1e-9);
    EXPECT_EQ(Interpreter::InterpreterInstance->setup.coordSystems.GetEntry(1)->offset.X(), before)
        << "the offset was set from a probe that never measured";
    OpenAlert()->exitModalState(1);
    Pump(200);

    Open(Program("input.nc", "G21 G90\nG0 X2\nM67 P1 Q100\nG0 X5\nM30\n"));
    ClickToolbar(228);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "no alert";
    EXPECT_EQ(OpenAlert()->getDescription(), "Error. Line 3: the simulator cannot answer M67 (input read).");
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    EXPECT_NEAR(MachineX(), 2.0, 1e-9);
}
