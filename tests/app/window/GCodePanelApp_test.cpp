// The G-code panel inside the running application: keys typed while the line
// list has the focus reach the main window, menu commands land in the MDI
// history and run again from it, and a program of a million lines builds with
// progress shown, scrolls and is walked by the simulation bar.
// Set VT_SHOT_DIR to keep screenshots of the window with a sample and with
// the large program.
#include "AppWindowTest.h"
#include "app/AppStartup.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
class GCodePanelApp : public AppWindowTest
{
protected:
    static Comp_GCode& Panel() { return *CompGCodeInstance; }

    static void Open(const juce::File& file)
    {
        ASSERT_TRUE(PumpUntil([] { return !Command::IsMachineBusy(); }, 5000)) << "the machine stays busy";
        Cmd().Files().OpenFile(file);
        ASSERT_GT(Interpreter::ProgramStoreInstance->GetLineCount(), 0);
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); }, 60000)) << "no preview";
        Pump(100);
    }

    static void Press(const juce::KeyPress& key)
    {
        ASSERT_NE(MainWindowInstance->getPeer(), nullptr);
        MainWindowInstance->getPeer()->handleKeyPress(key);
    }

    // Short G1 moves with an arc every 50 lines, in a square spiral so the path
    // keeps moving away from its start.
    juce::File WriteLargeProgram(int lines) const
    {
        const juce::File file = dir.getChildFile("large.nc");
        std::FILE* f = std::fopen(file.getFullPathName().toRawUTF8(), "w");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return file;
        std::fprintf(f, "G21 G90 G17 F3000\n");
        double x = 0.0;
        for (int i = 1; i < lines - 1; ++i)
        {
            if (i % 50 == 0)
            {
                std::fprintf(f, "G2 X%.3f Y0 I0.5 J0\n", x + 1.0);
                x += 1.0;
            }
            else
            {
                x += 0.01;
                std::fprintf(f, "G1 X%.3f Y%.3f\n", x, (i % 2) * 0.01);
            }
        }
        std::fprintf(f, "M30\n");
        std::fclose(f);
        return file;
    }
};
}

// Backspace is bound to pause and the list box would take it for itself; the
// list hands it on, and an unbound character starts an MDI line.
TEST_F(GCodePanelApp, KeysInTheLineListReachTheMainWindow)
{
    CommandItem* pause = Cmd().GetItem(Command::IdProgramPause);
    pause->keyCode = juce::KeyPress::backspaceKey;
    Cmd().RebuildShortcutList();
    Open(juce::File(VT_SAMPLES_DIR).getChildFile("Square.nc"));
    MotionEngine::SetFeedOverride(0.5);
    ASSERT_EQ(Cmd().ExecuteCommand(Command::IdProgramStart), 1);
    ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() > 3; })) << "the run never moved";

    juce::ListBox& list = Panel().GetList();
    // The window system hands the focus over in its own time on a busy machine.
    MainWindowInstance->toFront(true);
    ASSERT_TRUE(PumpUntil([&] { list.grabKeyboardFocus(); return list.hasKeyboardFocus(true); }, 3000));
    Press(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 3000))
        << "the pause key did not reach the main window";
    Cmd().ExecuteCommand(227, nullptr, 1);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000));
    ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 3000)) << "the e-stop stays";

    // Up and Down stay with the list.
    Panel().SelectRow(3);
    ASSERT_TRUE(PumpUntil([&] { list.grabKeyboardFocus(); return list.hasKeyboardFocus(true); }, 3000));
    Press(juce::KeyPress(juce::KeyPress::downKey));
    Pump(50);
    EXPECT_EQ(Panel().GetSelectedRow(), 4);

    Press(juce::KeyPress('q', juce::ModifierKeys(), 'q'));
    Pump(100);
    EXPECT_EQ(Panel().GetMDI().getText(), "q");
    EXPECT_TRUE(Panel().GetMDI().hasKeyboardFocus(true));
}

TEST_F(GCodePanelApp, MenuCommandsAreRecordedAndRunAgainFromTheHistory)
{
    Comp_MDI& mdi = Panel().GetMDI();
    mdi.ClearHistory();
    const int singleStep = 232;   // single step, ticked while on
    auto ticked = [&] {
        Cmd().RefreshAll();
        return (bool) Cmd().GetItem(singleStep)->ticked;
    };
    const bool before = ticked();

    SettingsDataInstance.displayCommandHistory = 0;
    ASSERT_TRUE(MainWindowInstance->RunCommand(singleStep));
    EXPECT_EQ(mdi.GetHistoryCount(), 0) << "recorded with the setting off";
    ASSERT_EQ(ticked(), !before);

    SettingsDataInstance.displayCommandHistory = 1;
    ASSERT_TRUE(MainWindowInstance->RunCommand(singleStep));
    ASSERT_EQ(ticked(), before);
    ASSERT_EQ(mdi.GetHistoryCount(), 1);
    const juce::String text = "//" + Cmd().GetItem(singleStep)->displayText;
    EXPECT_EQ(mdi.GetHistoryLine(0)->text, text);
    EXPECT_EQ(mdi.GetHistoryLine(0)->commandId, singleStep);
    // The MDI menu is left out.
    MainWindowInstance->RunCommand(199);
    ASSERT_EQ(mdi.GetHistoryCount(), 1);
    EXPECT_EQ(mdi.GetHistoryLine(0)->commandId, singleStep);
    ASSERT_TRUE(MainWindowInstance->RunCommand(singleStep));

    // Picked from the history and run with Return: single step toggles back.
    ASSERT_EQ(ticked(), !before);
    mdi.historyItemSelected(mdi.GetHistoryLine(0)->text, mdi.GetHistoryLine(0)->commandId);
    EXPECT_EQ(mdi.getText(), text);
    Press(juce::KeyPress(juce::KeyPress::returnKey));
    Pump(50);
    EXPECT_EQ(ticked(), before) << "the recorded command did not run again";
    EXPECT_TRUE(mdi.getText().isEmpty());
    SettingsDataInstance.displayCommandHistory = 0;
}

TEST_F(GCodePanelApp, AMillionLineProgramBuildsScrollsAndIsWalked)
{
    Open(juce::File(VT_SAMPLES_DIR).getChildFile("Square.nc"));
    Shot("sample.png");

    const int lines = 1000000;
    const juce::File file = WriteLargeProgram(lines);
    Cmd().Files().OpenFile(file);
    ASSERT_EQ(Interpreter::ProgramStoreInstance->GetLineCount(), lines);
    // Progress while the preview builds: a value between the ends, shown.
    double seen = 0.0;
    ASSERT_TRUE(PumpUntil([&] {
        const double p = *MainFormInstance->GetProgressValueRef();
        if (p > 0.0 && p < 1.0)
        {
            if (seen == 0.0) Shot("large-building.png");
            seen = p;
        }
        return GCode_LoaderInstance->IsLoaded();
    }, 60000)) << "no preview";
    EXPECT_GT(seen, 0.0) << "no progress was shown while the preview built";
    Pump(200);
    ASSERT_EQ(Panel().GetLineCount(), lines);

    juce::ListBox& list = Panel().GetList();
    const int rowHeight = list.getRowHeight();
    for (int row : { lines / 2, lines - 1 })
    {
        Panel().SelectRow(row);
        Pump(100);
        const juce::Rectangle<int> bounds = list.getRowPosition(row, true);
        ASSERT_TRUE(list.getLocalBounds().contains(bounds.getCentre())) << row;
        // What is on the screen there is that row's number and text.
        const juce::Image shown = list.createComponentSnapshot(bounds);
        juce::Image expected(juce::Image::ARGB, bounds.getWidth(), rowHeight, true);
        {
            juce::Graphics g(expected);
            g.fillAll(list.findColour(juce::ListBox::backgroundColourId));
            Panel().paintListBoxItem(row, g, bounds.getWidth(), rowHeight, true);
        }
        juce::Image other(juce::Image::ARGB, bounds.getWidth(), rowHeight, true);
        {
            juce::Graphics g(other);
            g.fillAll(list.findColour(juce::ListBox::backgroundColourId));
            Panel().paintListBoxItem(row - 7, g, bounds.getWidth(), rowHeight, true);
        }
        int same = 0, differ = 0;
        for (int y = 0; y < rowHeight; ++y)
            for (int x = 0; x < bounds.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt(x, y).getARGB();
                same += a == expected.getPixelAt(x, y).getARGB();
                differ += a != other.getPixelAt(x, y).getARGB();
            }
        EXPECT_GT(same, rowHeight * bounds.getWidth() * 95 / 100) << "row " << row << " is not painted as itself";
        EXPECT_GT(differ, 0) << row;
        if (row == lines / 2) Shot("large-middle.png");
    }

    // The bar walks along the path: the simulated point moves on and the
    // selected row follows.
    Comp_Sim& sim = Panel().GetSim();
    list.deselectAllRows();
    Pump(50);
    int lastRow = -1;
    double lastX = -1.0;
    for (double v : { 0.1, 0.3, 0.5, 0.7, 0.9 })
    {
        sim.SetPosition(v);
        ASSERT_TRUE(PumpUntil([&] { return Panel().GetSelectedRow() > lastRow; }, 5000)) << v;
        const int row = Panel().GetSelectedRow();
        const AxisVec p = Panel().GetSelectedPosition();
        EXPECT_GT(p.X(), lastX) << v;
        EXPECT_NEAR((double) row / lines, v, 0.05) << "the path is spread evenly over the lines";
        const juce::Rectangle<int> bounds = list.getRowPosition(row, true);
        EXPECT_TRUE(list.getLocalBounds().contains(bounds.getCentre())) << "row " << row << " is off the screen";
        lastRow = row;
        lastX = p.X();
    }
    Shot("large-walked.png");
}
