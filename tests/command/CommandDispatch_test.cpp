// The dispatcher, the command state rules and the run-control commands on
// the real engine thread with the test tools' recording controller. The test's
// main thread is the message thread: posted completions are pumped here.
#include "CommandTest.h"
#include "LogCapture.h"
#include "command/dispatch/CommandExports.h"
#include "command/dispatch/CommandInstances.h"
#include "command/machine/MachineHandlers.h"
#include "command/scripts/ScriptHandlers.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "core/SettingsData.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/juce_events.h>

namespace
{
std::vector<int> hookCalls;
void Hook(int id) { hookCalls.push_back(id); }

struct BlockedWindow final : MainWindowControl
{
    bool blocked = true;
    void SetMainWindowVisible(bool) override {}
    void ExecuteMdi(const juce::String&) override {}
    bool IsUserInterfaceBlocked() const override { return blocked; }
};

class CommandMachine : public CommandTest
{
protected:
    std::unique_ptr<GCode_Loader> preview;

    // The program as the application loads it: into the store, then previewed.
    void Load(const std::string& program)
    {
        m.Load(program);
        preview->Start();
        ASSERT_TRUE(PumpUntil([this] { return preview->IsLoaded(); })) << "the preview did not load";
    }

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        preview = std::make_unique<GCode_Loader>();
        GCode_LoaderInstance = preview.get();
        MakeCommand();
        hookCalls.clear();
    }
    void TearDown() override
    {
        CommandTest::TearDown();
        MainWindowControlInstance = nullptr;
        GCode_LoaderInstance = nullptr;
        preview.reset();
    }

    bool PumpUntil(const std::function<bool()>& done, int ms = 15000)
    {
        for (int waited = 0; waited < ms; waited += 10)
        {
            if (done()) return true;
            Pump(10);
        }
        return done();
    }

    bool Enabled(int id) const { return command->GetItem(id)->enabled; }
    bool Ticked(int id) const { return command->GetItem(id)->ticked; }
};
}

TEST_F(CommandMachine, IdsWithoutHandlerAnswerZeroAndStillReachTheHook)
{
    cmd_RegisterCallback(&Hook);
    EXPECT_EQ(command->ExecuteCommand(119, nullptr, 0), 0);
    EXPECT_EQ(command->ExecuteCommand(5000, nullptr, 0), 0);
    EXPECT_EQ(command->ExecuteCommand(-3, nullptr, 0), 0);
    EXPECT_EQ(command->ExecuteCommand(231, nullptr, 0), 1);
    EXPECT_EQ(hookCalls, (std::vector<int> { 119, 5000, -3, 231 }));
    cmd_RegisterCallback(nullptr);
    command->ExecuteCommand(231, nullptr, 0);
    EXPECT_EQ(hookCalls.size(), 4u);
}

TEST_F(CommandMachine, WithoutControllerOnlyTheMachineFreeEntriesAreOn)
{
    command->RefreshAll();
    // The emergency stop too: engaged now, it holds for the controller opened next.
    for (int id : { 155, 163, 182, 1134, 3, 152, 232, 227 }) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : { 228, 229, 230, 260, 262, 266, 880, 1004, 1006, 277, 1144 }) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(command->FindByKey(0), 0);
}

TEST_F(CommandMachine, StartNeedsAConnectedIdleMachineAndAProgram)
{
    m.OpenRecorder();
    command->RefreshAll();
    EXPECT_TRUE(Enabled(227));
    EXPECT_FALSE(Enabled(228));
    EXPECT_TRUE(Enabled(880)) << "a script may run on an idle connected machine";
    Load("G1 X1 F600");
    command->RefreshAll();
    EXPECT_TRUE(Enabled(228));
    EXPECT_TRUE(Enabled(1144));
}

// A start that cannot run (from a key or the pipe, whose buttons may be off)
// says why on the status line and in the log, and starts nothing.
TEST_F(CommandMachine, ARefusedStartSaysWhy)
{
    LogCapture log("log: ", "status: ");
    auto refused = [&](const char* why) {
        log.lines.clear();
        command->Machine().Start(0, 0);
        const std::string text = std::string("Not started: ") + why;
        EXPECT_EQ(log.lines, std::vector<std::string>({ "status: " + text, "log: " + text }));
    };
    Load("G1 X20 F600\n");
    refused("no controller is connected.");
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);

    m.OpenRecorder();
    Interpreter::ProgramStoreInstance->Clear();
    refused("no program is loaded.");
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);

    m.SetHook([](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    Load("G1 X20 F600\n");
    log.lines.clear();
    command->Machine().Start(0, 0);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    ASSERT_TRUE(PumpUntil([&] { return m.cycle > 50; }));
    refused("the machine is busy.");
    EXPECT_NE(MotionEngineInstance->GetState(), 0) << "the run under way goes on";
}

TEST_F(CommandMachine, AnOpenDialogTurnsOffEverythingButViewManualsAndEStop)
{
    m.OpenRecorder();
    Load("G1 X1 F600");
    BlockedWindow window;
    MainWindowControlInstance = &window;
    command->RefreshAll();
    for (int id : { 155, 181, 1134, 1135, 227 }) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : { 2, 3, 152, 199, 228, 232, 240, 260, 880, 1004, 1122, 1140, 1144 }) EXPECT_FALSE(Enabled(id)) << id;
    window.blocked = false;
    command->RefreshAll();
    EXPECT_TRUE(Enabled(228));
}

TEST_F(CommandMachine, IgnoreLimitsTogglesBetweenThreeAndZero)
{
    SettingsDataInstance.ignoreLimits = 0;
    command->ExecuteCommand(234);
    EXPECT_EQ(SettingsDataInstance.ignoreLimits, 3);
    EXPECT_TRUE(Ticked(234));
    command->ExecuteCommand(234);
    EXPECT_EQ(SettingsDataInstance.ignoreLimits, 0);
    EXPECT_FALSE(Ticked(234));
    SettingsDataInstance.ignoreLimits = -1;
    command->RefreshAll();
    EXPECT_FALSE(Ticked(234));
    SettingsDataInstance.ignoreLimits = 0;
}

// Start, pause, resume from the commands; the completion's posted refresh
// alone turns Start back on.
TEST_F(CommandMachine, PauseResumeAndTheCompletionRefresh)
{
    m.OpenRecorder();
    // Slow the virtual clock down so the run lasts long enough to pause it.
    m.SetHook([](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    Load("G1 X20 F600\nG1 Y5\n");
    command->RefreshAll();
    ASSERT_EQ(command->ExecuteCommand(228), 1);
    EXPECT_FALSE(Enabled(228)) << "the start refreshes at once";
    ASSERT_TRUE(PumpUntil([&] { return m.cycle > 200; }));

    command->ExecuteCommand(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }));
    command->RefreshAll();
    EXPECT_TRUE(Enabled(230));
    EXPECT_TRUE(Ticked(230));
    EXPECT_TRUE(Enabled(229));
    EXPECT_FALSE(Enabled(228));
    EXPECT_FALSE(Enabled(1122)) << "reconnecting would cut the paused run";
    EXPECT_FALSE(Enabled(1123));

    command->ExecuteCommand(230);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return Enabled(228); })) << "no refresh came with the end of the run";
    EXPECT_EQ(MotionEngineInstance->GetState(), 0);
    EXPECT_FALSE(Ticked(230));
}

TEST_F(CommandMachine, PauseAndStopDoNothingInTheWrongState)
{
    m.OpenRecorder();
    m.SetHook([](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    Load("G1 X20 F600\n");
    command->RefreshAll();
    command->ExecuteCommand(228);
    ASSERT_TRUE(PumpUntil([&] { return m.cycle > 100; }));
    ASSERT_TRUE(MotionEngineInstance->SetCtrlStopSoftBegin());
    command->RefreshAll();
    EXPECT_FALSE(Enabled(230));
    EXPECT_FALSE(Enabled(229)) << "a soft stop under way (6) is past what Stop may ask";
    command->ExecuteCommand(230);
    EXPECT_NE(MotionEngineInstance->GetCtrl(), MotionCmd::CtrlPauseBegin);
    ASSERT_TRUE(PumpUntil([&] { return Enabled(228); }));
}

// A key or an input fires the e-stop with state 1: it engages and a second
// press never releases it; the menu entry (state 0) releases a hard stop.
TEST_F(CommandMachine, EStopFromAKeyOnlyEngagesTheMenuReleases)
{
    m.OpenRecorder();
    m.SetHook([](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    Load("G1 X20 F600\n");
    command->RefreshAll();
    command->ExecuteCommand(228);
    ASSERT_TRUE(PumpUntil([&] { return m.cycle > 100; }));
    command->ExecuteCommand(227, nullptr, 1);
    EXPECT_GE(MotionEngineInstance->GetCtrl(), MotionCmd::CtrlStopHardBegin);
    command->ExecuteCommand(227, nullptr, 1);
    EXPECT_GE(MotionEngineInstance->GetCtrl(), MotionCmd::CtrlStopHardBegin) << "a second key press released the e-stop";
    // Within the double-click time of the engage a release is the second
    // click of a double click on the button: ignored.
    command->ExecuteCommand(227, nullptr, 0);
    EXPECT_GE(MotionEngineInstance->GetCtrl(), MotionCmd::CtrlStopHardBegin) << "released within the double-click time";
    command->RefreshAll();
    EXPECT_TRUE(Ticked(227));
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0; }));

    std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 50));
    command->ExecuteCommand(227, nullptr, 0);
    EXPECT_EQ(MotionEngineInstance->GetCtrl(), 0);
    command->RefreshAll();
    EXPECT_FALSE(Ticked(227));
}

TEST_F(CommandMachine, ValueDialogParamsNameOneAxisOrNone)
{
    auto& globals = Interpreter::InterpreterInstance->state.globals;
    const Command::AxisValue y { 1, 12.5 };
    ScriptHandlers::SetValueDialogParams(&y);
    EXPECT_EQ(globals.GetValue("_coord_y_dlg"), 12.5);
    EXPECT_EQ(globals.GetValue("_coord_y_en_dlg"), 1.0);
    EXPECT_EQ(globals.GetValue("_coord_x_en_dlg"), 0.0);
    const Command::AxisValue none { 9, 3.0 };
    ScriptHandlers::SetValueDialogParams(&none);
    for (const char* name : { "_coord_y_dlg", "_coord_y_en_dlg", "_coord_w_dlg", "_coord_w_en_dlg" })
        EXPECT_EQ(globals.GetValue(name), 0.0) << name;
    ScriptHandlers::SetValueDialogParams(nullptr);
}

TEST_F(CommandMachine, EditToolTableOpensTheMainFormsDialogWithoutTestingItsFlag)
{
    struct Window final : MainWindowControl
    {
        std::vector<int> dialogs;
        void SetMainWindowVisible(bool) override {}
        void ExecuteMdi(const juce::String&) override {}
        void ShowDialog(int which) override { dialogs.push_back(which); }
    } window;
    EXPECT_EQ(command->ExecuteCommand(878, nullptr, 0), 1) << "without a main window it does nothing, but is handled";
    MainWindowControlInstance = &window;
    command->GetItem(878)->enabled = false;
    EXPECT_EQ(command->ExecuteCommand(878, nullptr, 0), 1);
    EXPECT_EQ(window.dialogs, std::vector<int>{ 7 }) << "the tool table of the main form's dialogs";
    MainWindowControlInstance = nullptr;
}

TEST(PartialStart, LinesFromTheSelectedRowAndTheBookmarks)
{
    struct Case { int id; int selected; std::vector<int> bookmarks; bool ok; int first, last; };
    const Case cases[] = {
        { 256, 4, {}, true, 4, 0 },
        { 256, 0, { 2 }, true, 0, 0 },
        { 256, -1, { 2, 5 }, false, 0, 0 },          // nothing selected: not the whole program
        { 257, -1, { 2, 5, 9 }, true, 2, 9 },
        { 257, 3, { 7 }, true, 7, 7 },               // one bookmark: that line alone
        { 258, 3, { 2, 5 }, true, 0, 5 },
        { 259, 3, { 2, 5 }, true, 2, 0 },
        { 257, 3, {}, false, 0, 0 },                 // no bookmark: not the whole program
        { 258, 3, {}, false, 0, 0 },
        { 259, 3, {}, false, 0, 0 },
        { 258, 3, { 0 }, false, 0, 0 },              // a run cannot be told to end after the first line
        { 259, 3, { 0, 4 }, true, 0, 0 },
        { 228, 3, { 1 }, false, 0, 0 },
    };
    for (const Case& c : cases)
    {
        int first = -7, last = -7;
        std::string why;
        EXPECT_EQ(MachineHandlers::PartialStartLines(c.id, c.selected, c.bookmarks, first, last, why), c.ok) << c.id;
        if (c.ok)
        {
            EXPECT_EQ(first, c.first) << c.id;
            EXPECT_EQ(last, c.last) << c.id;
        }
        else
            EXPECT_FALSE(why.empty()) << c.id;
    }
}

namespace
{
// The line list as the commands see it: a selected row and bookmarks.
struct FakeLineList final : GCodePanelControl
{
    int selected = -1;
    std::vector<int> bookmarks;
    void SelectNextLine() override {}
    void SelectNextPage() override {}
    void SelectPreviousLine() override {}
    void SelectPreviousPage() override {}
    void StepSimulation(double) override {}
    void SelectNextComment() override {}
    void SelectNextToolChange() override {}
    void SelectNextSpindleWord() override {}
    void FocusMDI() override {}
    void ShowMDIHistory() override {}
    void ClearMDIHistory() override {}
    void SelectNextBookmark() override {}
    void SelectPreviousBookmark() override {}
    void SelectAllBookmarks() override {}
    void ToggleBookmarks() override {}
    void ClearBookmarks() override {}
    void BookmarkToolBlock() override {}
    void BookmarkSpindleBlock() override {}
    int GetSelectedRow() const override { return selected; }
    std::vector<int> GetBookmarks() const override { return bookmarks; }
};

double Global(const char* name) { return Interpreter::InterpreterInstance->state.globals.GetValue(name); }
}

// The partial starts run the lines the line list names, and only those; the
// interpreter sees them as the run's first and last line.
TEST_F(CommandMachine, PartialStartsRunTheLinesTheLineListNames)
{
    RecordingController* rec = m.OpenRecorder();
    Load("G21 G90\nG0 X1\nG0 X2\nG0 X3\nG0 X4\n");
    FakeLineList list;
    // Whether the command started a run (Start hands it to the engine at
    // once, and it takes the loop a few turns to end); waits for its end.
    auto runs = [&](int id) {
        command->RefreshAll();
        if (!Enabled(id)) return false;
        command->ExecuteCommand(id);
        if (MotionEngineInstance->GetState() == 0) return false;
        return PumpUntil([] { return MotionEngineInstance->GetState() == 0; }, 5000);
    };
    EXPECT_FALSE(runs(256)) << "without the line list nothing happens";

    GCodePanelControlInstance = &list;
    EXPECT_FALSE(runs(256)) << "nothing selected";
    list.selected = 3;
    ASSERT_TRUE(runs(256));
    EXPECT_EQ(Global("_start_firstline"), 4.0);
    EXPECT_EQ(Global("_start_lastline"), 0.0);

    EXPECT_FALSE(runs(257)) << "no bookmark";
    list.bookmarks = { 2, 3 };
    ASSERT_TRUE(runs(257));
    EXPECT_EQ(Global("_start_firstline"), 3.0);
    EXPECT_EQ(Global("_start_lastline"), 4.0);
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 3.0, 1e-6) << "the lines after the last one moved";
    ASSERT_TRUE(runs(258));
    EXPECT_EQ(Global("_start_firstline"), 0.0);
    EXPECT_EQ(Global("_start_lastline"), 4.0);
    ASSERT_TRUE(runs(259));
    EXPECT_EQ(Global("_start_firstline"), 3.0);
    EXPECT_EQ(Global("_start_lastline"), 0.0);
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 4.0, 1e-6);
    GCodePanelControlInstance = nullptr;
    EXPECT_GT(rec->GetPoints(), 0);
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
}

// The coordinate-system and spindle ticks show what the engine's runs left in
// the interpreter, and the spindle switched from the menu at rest; the
// engine hands these over to the menus (its thread changes them while it
// runs).
TEST_F(CommandMachine, ModalTicksFollowTheRunsAndTheSpindleMenu)
{
    m.OpenRecorder();
    auto run = [&](const char* text) {
        ASSERT_TRUE(MotionEngineInstance->RunCode(text, nullptr)) << text;
        ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }));
        command->RefreshAll();
    };
    run("G59.3 M3");
    EXPECT_TRUE(Ticked(988));
    EXPECT_FALSE(Ticked(980));
    EXPECT_TRUE(Ticked(263));
    EXPECT_FALSE(Ticked(264));
    run("G55 M4 S1000");
    EXPECT_TRUE(Ticked(981));
    EXPECT_FALSE(Ticked(988));
    EXPECT_TRUE(Ticked(264));
    EXPECT_FALSE(Ticked(263));

    // A stopped spindle turns in no direction. Without the spindle's command
    // text the menu switches the spindle itself, on in the direction it
    // last turned in.
    run("M5");
    EXPECT_FALSE(Ticked(263));
    EXPECT_FALSE(Ticked(264));
    const int commandText = SettingsDataInstance.displaySpindleCmd;
    SettingsDataInstance.displaySpindleCmd = 0;
    command->ExecuteCommand(262);
    SettingsDataInstance.displaySpindleCmd = commandText;
    ModalState seen;
    ASSERT_TRUE(Command::ReadModalState(seen));
    EXPECT_EQ(seen.spindle, 2) << "the menu's change reaches the copy the ticks read";
    EXPECT_TRUE(Ticked(264));
    EXPECT_FALSE(Ticked(263));
}

// Whether mist, flood and spindle count as on: the controller's report of the
// output pin where one is set (whatever the line being executed says), the
// line's state where none is (the controller then reports nothing). The tick
// and the next click of the toggle go by it.
TEST(CommandOutputState, ThePinsReportWhereOneIsSetElseTheExecutedLine)
{
    SavedSettings saved;
    SettingsData& s = SettingsDataInstance;
    struct Case { int id; int pin; bool bit; int modal; bool on; };
    const Case cases[] = {
        { 260, 0, false, 1, true },  { 260, 0, true, 0, false },  { 260, 3, true, 0, true },  { 260, 3, false, 1, false },
        { 261, 0, false, 1, true },  { 261, 4, true, 0, true },   { 261, 4, false, 1, false },
        { 262, 0, false, 2, true },  { 262, 0, false, 0, false }, { 262, 1, true, 0, true },  { 262, 1, false, 1, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " pin " << c.pin << " bit " << c.bit << " modal " << c.modal);
        s.ioOutputMistPin = s.ioOutputFloodPin = s.ioOutputSpindlePin = 0;
        (c.id == 260 ? s.ioOutputMistPin : c.id == 261 ? s.ioOutputFloodPin : s.ioOutputSpindlePin) = c.pin;
        Command::StateSnapshot snap;
        // The bit of the case's pin, or of pin 1 where it has none: a bit of
        // another output never counts.
        snap.outputs = c.bit ? 1 << ((c.pin > 0 ? c.pin : 1) - 1) : 0;
        (c.id == 260 ? snap.mist : c.id == 261 ? snap.flood : snap.spindle) = c.modal;
        EXPECT_EQ(Command::OutputIsOn(c.id, snap), c.on);
    }
}
