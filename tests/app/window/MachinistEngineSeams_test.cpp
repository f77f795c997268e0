// A machinist's first hour on the simulator, through the window: mouse clicks
// and key presses delivered at the controls' places, never handler calls.
// A program with a 6 s dwell runs to its end; pause, resume and stop from the
// toolbar; the controller's cycle time and the fixed jog pad changed in the
// settings dialog take effect at its OK; a run starts from the line selected
// in the line list through its pop-up menu.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "command/Command.h"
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
