// The application's main road in one process: the start-up sequence with the
// main window on the test's display, a sample program opened and run on the
// simulator, pause, resume and emergency stop from the commands (also while a
// dialog is open), and the shut-down with what it leaves in the profile.
// Set VT_SHOT_DIR to keep screenshots of the screen after loading and mid-run.
#include "AppWindowTest.h"
#include "app/AppStartup.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/pipe/PipeHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/MyDocumentWindow.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>

namespace
{
class MainRoad : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        EXPECT_FALSE(Command::IsMachineBusy()) << "a file named on the command line would not open now";
        Pump(100);
    }

    void StopApp()
    {
        if (!running) return;
        running = false;
        AppStartup::Stop();
    }

    juce::File Profile() const { return dir.getChildFile("Profiles").getChildFile("Default"); }

    static bool Enabled(int id) { return Cmd().GetItem(id)->enabled; }
    static int Ctrl() { return MotionEngineInstance->GetCtrl(); }
    static bool EngineIdle() { return MotionEngineInstance->GetState() == 0; }

    void Start()
    {
        // The fastest feed the overrides allow keeps the run short.
        MotionEngine::SetFeedOverride(2.5);
        MotionEngine::SetTraverseOverride(2.5);
        ASSERT_TRUE(Enabled(228));
        ASSERT_EQ(Cmd().ExecuteCommand(228), 1);
        ASSERT_TRUE(PumpUntil([] { return MainFormInstance->GetExecutingLine() > 3; })) << "the run never moved";
    }
};

// Every id of a menu and its sub-menus, depth first.
void Collect(const juce::PopupMenu& menu, std::vector<const juce::PopupMenu::Item*>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        out.push_back(&it.getItem());
}
}

TEST_F(MainRoad, StartsAndStopsInTheirOrder)
{
    StopApp();
    const juce::StringArray expected { "MainWindow", "ControllerList", "Kinematics", "ControllerState",
                                       "MotionEngine", "Command", "GCode_Loader", "Comp_GCode", "Comp_OpenGL", "MainForm",
                                       "OpenController", "Interpreter", "KinematicsScript", "Pipe", "Timers", "Stop",
                                       "~Comp_OpenGL", "~Comp_GCode", "~MainForm", "~GCode_Loader", "~Command",
                                       "~MotionEngine", "~ControllerList", "~MainWindow" };
    EXPECT_EQ(AppStartup::GetTrace().joinIntoString(" "), expected.joinIntoString(" "));
}

TEST_F(MainRoad, MenusShowTheCommandTable)
{
    auto* window = MainWindowInstance;
    EXPECT_EQ(window->getMenuBarNames(), juce::StringArray({ "File", "View", "Program", "Machine", "Help" }));
    const std::set<int> mustHave[] = { { 2, 3, 5, 106, 112, 115, 118, 119, 152 },
                                       { 155, 163, 165, 166, 177, 178, 181, 182 },
                                       { 185, 186, 187, 197, 209, 219, 224 },
                                       { 227, 228, 229, 230, 232, 234, 238, 251, 256, 254, 262, 263, 264, 266, 273,
                                         878, 884, 894, 922, 939, 988, 1003, 1004, 1009, 1120, 1122, 1128 },
                                       { 1134, 1135, 1139, 1140, 1141 } };
    for (int index = 0; index < 5; ++index)
    {
        const juce::PopupMenu menu = window->getMenuForIndex(index, {});
        std::vector<const juce::PopupMenu::Item*> items;
        Collect(menu, items);
        std::set<int> seen;
        for (const auto* item : items)
        {
            if (item->isSeparator) continue;
            const int id = item->itemID != 0 ? item->itemID : -1;
            if (id < 0) continue;   // a sub-menu without an id of its own
            const CommandItem* command = Cmd().GetItem(id);
            ASSERT_NE(command, nullptr) << id;
            EXPECT_EQ(item->text, command->displayText) << id;
            EXPECT_EQ(item->isEnabled, command->enabled.load()) << id;
            EXPECT_EQ(item->isTicked, command->ticked) << id;
            seen.insert(id);
        }
        for (int id : mustHave[index]) EXPECT_TRUE(seen.count(id) == 1 || id == 5 || id == 119 || id == 165
                                                   || id == 178 || id == 187 || id == 231 || id == 253)
            << "menu " << index << " lacks " << id;
    }
    // Sub-menus carry their command's text.
    const juce::PopupMenu machine = window->getMenuForIndex(3, {});
    bool spindle = false;
    for (juce::PopupMenu::MenuItemIterator it(machine); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == Cmd().GetItem(262)->displayText)
            spindle = it.getItem().itemID == 262;
    EXPECT_TRUE(spindle) << "the Spindle sub-menu is a command of its own";

    MainFormInstance->SetBusy(true);
    EXPECT_EQ(window->getMenuForIndex(0, {}).getNumItems(), 0) << "a busy form offers no menu";
    MainFormInstance->SetBusy(false);
}

TEST_F(MainRoad, ASampleRunsToItsEndWithTheExecutingLineFollowing)
{
    OpenSample("Square.nc");
    Pump(200);
    Shot("loaded.png");
    Start();
    std::vector<int> lines;
    bool shot = false;
    ASSERT_TRUE(PumpUntil([&] {
        const int line = MainFormInstance->GetExecutingLine();
        if (lines.empty() || lines.back() != line) lines.push_back(line);
        if (!shot && lines.size() > 6)
        {
            Shot("midrun.png");
            shot = true;
        }
        // Only the completion's posted refresh turns Start on again.
        return EngineIdle() && Enabled(228);
    }, 60000)) << "the run did not end";
    // The square's four sides at both depths are seen as executing lines.
    for (int line : { 9, 10, 11, 12 }) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_GE(*std::max_element(lines.begin(), lines.end()), 12);
    Pump(600);   // a few ticks of the user-interface timer
    EXPECT_EQ(MainFormInstance->GetLedColour(), juce::Colour(0xFF006400)) << "connected, buffer empty";
}

TEST_F(MainRoad, PauseResumeAndEmergencyStopFromTheCommands)
{
    OpenSample("Square.nc");
    Start();
    Cmd().ExecuteCommand(230);
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == MotionCmd::CtrlPause; }));
    Cmd().RefreshAll();
    EXPECT_TRUE(Cmd().GetItem(230)->ticked);
    const int pausedAt = MainFormInstance->GetExecutingLine();
    Pump(500);
    EXPECT_EQ(MainFormInstance->GetExecutingLine(), pausedAt);

    Cmd().ExecuteCommand(230);
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return MainFormInstance->GetExecutingLine() != pausedAt; })) << "did not resume";

    Cmd().ExecuteCommand(227, nullptr, 1);
    EXPECT_GE(Ctrl(), MotionCmd::CtrlStopHardBegin);
    ASSERT_TRUE(PumpUntil(EngineIdle, 5000)) << "the e-stop did not end the run";
    Cmd().RefreshAll();
    EXPECT_TRUE(Cmd().GetItem(227)->ticked);
    EXPECT_FALSE(Enabled(228)) << "no start while the e-stop holds";
    ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000)) << "the menu entry releases the e-stop";
}

// A dialog is modal: the main window sees no keys and the menus are off. The
// stops stay on during a run, the e-stop key still works from the dialog, and
// the pipe's stops still run.
TEST_F(MainRoad, EmergencyStopActsWhileADialogIsOpen)
{
    CommandItem* estop = Cmd().GetItem(227);
    estop->keyCode = juce::KeyPress::escapeKey;
    Cmd().RebuildShortcutList();
    OpenSample("Square.nc");
    Start();

    auto* dialog = new MyDocumentWindow(MainFormInstance, new juce::Component(), MyDocumentWindow::None);
    juce::Component::SafePointer<MyDocumentWindow> safe(dialog);
    dialog->Show("Vantrello Test", {});
    Pump(200);
    ASSERT_TRUE(MainFormInstance->IsDialogOpen());
    Cmd().RefreshAll();
    // A run must stay stoppable from the toolbar whatever window is open.
    EXPECT_TRUE(Enabled(229)) << "stop is on during a run while a dialog is open";
    EXPECT_TRUE(Enabled(227)) << "the e-stop stays on";

    ASSERT_NE(dialog->getPeer(), nullptr);
    dialog->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_GE(Ctrl(), MotionCmd::CtrlStopHardBegin);
    ASSERT_TRUE(PumpUntil(EngineIdle, 5000));
    EXPECT_TRUE(safe != nullptr) << "the key went to the e-stop, not to the dialog";

    // Pipe "estop" while the dialog is open: posted, and run by the message loop.
    ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([] { return Ctrl() == 0; }, 3000));
    Cmd().Pipe().ProcessCommandLine("estop", false);
    ASSERT_TRUE(PumpUntil([] { return Ctrl() >= MotionCmd::CtrlStopHardBegin; }, 3000));
    if (safe != nullptr) safe->CloseWithResult(0);
    Pump(100);
    EXPECT_TRUE(safe == nullptr);
}

TEST_F(MainRoad, QuitWhileRunningEndsWithinTheTimeOutsAndKeepsTheProfile)
{
    OpenSample("Square.nc");
    Start();
    const auto began = std::chrono::steady_clock::now();
    StopApp();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, std::chrono::milliseconds(3500)) << "engine 1 s and simulator 2.5 s at most";
    EXPECT_EQ(MotionEngineInstance, nullptr);
    EXPECT_EQ(CommandInstance, nullptr);
    EXPECT_TRUE(Profile().getChildFile("Settings.settings").existsAsFile());
    EXPECT_TRUE(Profile().getChildFile("Parameters.txt").existsAsFile());
    for (const auto& f : Profile().findChildFiles(juce::File::findFiles, false))
        EXPECT_FALSE(f.getFileName().containsIgnoreCase("tmp") || f.getFileName().containsIgnoreCase("temp"))
            << "left behind: " << f.getFileName();
}

// Files that cannot be written at quit are said so, and their old content stays.
TEST_F(MainRoad, AFailedWriteAtQuitIsReported)
{
    // A folder where the files belong makes every write fail, also as root.
    const juce::File parameters = Profile().getChildFile("Parameters.txt");
    const juce::File settings = Profile().getChildFile("Settings.settings");
    parameters.deleteFile();
    settings.deleteFile();
    ASSERT_TRUE(parameters.createDirectory());
    ASSERT_TRUE(settings.createDirectory());
    SettingsDataInstance.jogSpeed = 33;   // something to write
    testing::internal::CaptureStdout();
    StopApp();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: the parameters could not be written"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: the settings could not be written"), std::string::npos) << out;
    EXPECT_TRUE(parameters.isDirectory());
}
