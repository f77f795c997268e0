// The user-defined commands: slots, header lines, the built-in templates and
// running an entry, on the real engine with the recording controller and a
// profile in a temporary folder.
#include "ProfileCommandTest.h"
#include "LogCapture.h"
#include "command/dispatch/Command.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "command/scripts/ScriptFiles.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <cwchar>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace
{
// Drives the user-defined entries through the command object and checks both the menu they produce
// and the motion they cause. Tests write slot files, have the list rebuilt by Reload or command
// 1120, and read it back through Menu. Run goes the whole way from a command id to the machine
// position, so a test can tell an entry that ran from one that only loaded or was refused. Slots
// count from 0, and the command id of an entry is 1020 plus its slot.
class UserDefined : public ProfileCommandTest
{
protected:
    static juce::File Slot(int s) { return UserDefinedHandlers::FileOf(s); }
    // ASSERT_TRUE returns from the function it stands in, so this must return void. A failure
    // marks the test as failed, but the calling test goes on.
    static void Write(int s, const juce::String& text)
    {
        ASSERT_TRUE(Slot(s).getParentDirectory().createDirectory());
        ASSERT_TRUE(Slot(s).replaceWithText(text));
    }
    // "slot:display text" of every entry, in list order.
    juce::StringArray Menu() const
    {
        juce::StringArray out;
        for (int i = 0; i < command->UserDefined().Count(); ++i)
        {
            const UserDefinedScript* e = command->UserDefined().Get(i);
            out.add(juce::String(e->slot) + ":" + command->GetItem(1020 + e->slot)->displayText);
        }
        return out;
    }
    // Returns the first axis' machine position once the motion is over. The first wait may run out
    // without harm: an entry that starts no motion leaves the engine in state 0, and the position
    // returned is then the old one.
    double Run(int id)
    {
        command->RefreshAll();
        command->ExecuteCommand(id);
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() != 0; }, 300);
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        // The engine can be idle while the controller still has points to output, so the position
        // is final only when its buffer is empty too.
        EngineTestMachine::WaitFor([] { return ControllerStateInstance->Snapshot().bufferEmpty; });
        Pump(20);
        return ControllerStateInstance->Snapshot().machinePos[0];
    }
};
}

TEST_F(UserDefined, ANewProfileGetsTheTemplatesAndADeletedOneComesBack)
{
    command->ExecuteCommand(1120);
    EXPECT_EQ(Menu().joinIntoString("|"), "0:*Square|1:Rounded Square|2:Pocket 1|3:Pocket 2|4:Pocket Rect");
    const juce::String pocket = ScriptFiles::Read(Slot(4)).text.replace("\r\n", "\n");
    EXPECT_TRUE(pocket.startsWith("(name,Pocket Rect, 1)\n(dlg,Position X, 3, 0, -10000, 10000)\n"));
    EXPECT_TRUE(pocket.contains("    o400 else\t\n")) << "the template is stored byte for byte";
    EXPECT_TRUE(pocket.endsWith("M72\nM02\n"));

    ASSERT_TRUE(Slot(0).deleteFile());
    command->ExecuteCommand(1120);
    // Entries read from files come first and newly written templates follow, so the restored slot
    // 0 is the last of the five entries rather than the first.
    EXPECT_EQ(Menu()[4], "0:*Square") << "the first free slot takes the missing template";
    EXPECT_EQ(command->UserDefined().Count(), 5);
}

TEST_F(UserDefined, HeaderLinesNameTheEntries)
{
    struct Case { int slot; const char* text; const char* shown; };
    // A missing header gives the name from the slot number plus one, so slot 6 is "User Defined
    // 7". An entry without a mode shows "*", while modes 1 and 2 do not. In slot 8 the second
    // header replaces the mode as well as the name, which is why the "*" appears although the
    // first header said 1.
    const Case cases[] = {
        { 6, "G0 X1\n", "6:*User Defined 7" },
        { 7, "; drill\n\n  (NAME,Drill, 2)\nG0 X1\n", "7:Drill" },                   // any case; mode 2 runs, no "*"
        { 8, "(name,First, 1)\n(name,Second)\nG0 X1\n", "8:*Second" },            // a later header wins
        { 9, "G0 X1\n(name,Too late, 1)\n", "9:*User Defined 10" },               // not read after G-code
        { 10, "(name,\"a,b\", 1))\n", "10:\"a,b\"" },                          // quoted comma, ")" dropped
        { 11, "(name,Square, 1)\nG0 X1\n", "11:Square" },                        // suppresses the template
    };
    for (const Case& c : cases) Write(c.slot, c.text);
    Write(12, "");   // empty: no entry, but the slot is taken
    command->UserDefined().Reload();
    juce::StringArray menu = Menu();
    for (const Case& c : cases) EXPECT_TRUE(menu.contains(c.shown)) << c.shown << " in " << menu.joinIntoString("|");
    EXPECT_FALSE(menu.joinIntoString("|").contains("*Square")) << menu.joinIntoString("|");
    EXPECT_EQ(menu[(int) std::size(cases)], "0:Rounded Square") << "templates fill the free slots from the first";
    // The six files give six entries. Slot 11 already provides Square, so only four of the five
    // templates are added, in slots 0 to 3, and the empty slot 12 adds nothing.
    EXPECT_EQ(command->UserDefined().Count(), (int) std::size(cases) + 4);
    EXPECT_TRUE(Slot(12).exists());
}

TEST_F(UserDefined, AnUnreadableFileIsReportedNotDroppedInSilence)
{
    ASSERT_TRUE(Slot(0).getParentDirectory().createDirectory());
    // Opens but fails to read, for any user, root too.
    ASSERT_EQ(symlink("/proc/self/mem", Slot(0).getFullPathName().toRawUTF8()), 0);
    LogCapture log;
    command->UserDefined().Reload();
    Pump(50);
    bool reported = false;
    // File names count from 1, so slot 0 is UD1.gcode.
    for (const std::string& line : log.lines) reported = reported || line.find("UD1.gcode") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(Slot(0).isSymbolicLink()) << "the user's file is never replaced by a template";
    // The unreadable slot gives no entry but still counts as taken, so the first template moves on
    // to slot 1.
    EXPECT_EQ(Menu()[0], "1:*Square");
}

TEST_F(UserDefined, ModeZeroRunsTheFileAndModeOneLoadsIt)
{
    Write(0, "(name,Go, 0)\nG0 X3\n");
    Write(1, "(name,Load, 1)\nG0 X7\nG0 X8\n");
    command->UserDefined().Reload();
    EXPECT_NEAR(Run(1020), 3.0, 1e-6);
    Write(0, "(name,Go, 0)\nG0 X4\n");
    EXPECT_NEAR(Run(1020), 4.0, 1e-6) << "the file is read afresh at every run";

    // The position is still 4 from the run before; had the entry run, it would be 8.
    EXPECT_NEAR(Run(1021), 4.0, 1e-6) << "a mode-1 entry does not move";
    ASSERT_NE(Interpreter::ProgramStoreInstance, nullptr);
    EXPECT_GE(Interpreter::ProgramStoreInstance->GetLineCount(), 3);
    EXPECT_EQ(Interpreter::ProgramStoreInstance->GetLineText(1).trim(), "G0 X7");

    // A slot with no entry and a blocked window run nothing.
    EXPECT_NEAR(Run(1050), 4.0, 1e-6);
    struct Blocked final : MainWindowControl
    {
        void SetMainWindowVisible(bool) override {}
        void ExecuteMdi(const juce::String&) override {}
        bool IsUserInterfaceBlocked() const override { return true; }
    } blocked;
    MainWindowControlInstance = &blocked;
    Write(0, "(name,Go, 0)\nG0 X5\n");
    // The position is kept in a variable so that the global pointer can be cleared before the
    // check, and before `blocked` goes out of scope. The file now says X5, so a position of 4
    // shows that nothing ran.
    const double x = Run(1020);
    MainWindowControlInstance = nullptr;
    EXPECT_NEAR(x, 4.0, 1e-6) << "nothing runs while a dialog is open";
}
