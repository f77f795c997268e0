#include "command/dispatch/Command.h"
#include "command/file/KeysFile.h"
#include "core/CommandIds.h"
#include "FifoInPlace.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>

TEST(KeysFile, ReadsEachLineFormAndSkipsMalformedOnes)
{
    struct Case { const char* text; const char* path; int64_t key; const char* mdi; int pin; };
    const Case cases[] = {
        { "Machine/Start=13\n", "Machine/Start", 13, "", 0 },
        { "Machine/Start=0/\"go\"\n", "Machine/Start", 0, "go", 0 },
        { "Machine/Start=0/'go'", "Machine/Start", 0, "go", 0 },
        { "Jog Axis X-=8858370129/\"\"/4097\r\n", "Jog Axis X-", 8858370129LL, "", 4097 },
        { "Jog Axis X-=5/\"\"/-1", "Jog Axis X-", 5, "", 0 },
        { "Machine/Start=12abc", "Machine/Start", 12, "", 0 },
        { "Machine/Start=x", "Machine/Start", 0, "", 0 },
        { "Machine/Start=0/\"a=b/c\"/258", "Machine/Start", 0, "a=b/c", 258 },
        { "Machine/Start=99999999999999999999999", "Machine/Start", INT64_MAX, "", 0 },
        // Escaped quotes and backslashes inside the quotes; a backslash
        // before anything else is itself.
        { "Machine/Start=0/\"say \\\"a/b\\\" \\\\ c\\d\"/258", "Machine/Start", 0, "say \"a/b\" \\ c\\d", 258 },
        // Older lines with quotes of the text written bare read as before.
        { "Machine/Start=0/\"\"go\"\"", "Machine/Start", 0, "\"go\"", 0 },
        // A later line for the same path wins.
        { "Machine/Pause=8\rMachine/Pause=9", "Machine/Pause", 9, "", 0 },
    };
    for (const Case& c : cases)
    {
        KeysFile::KeyMap map;
        KeysFile::Parse(c.text, map);
        ASSERT_EQ(map.count(c.path), 1u) << c.text;
        const KeyBinding& b = map.at(c.path);
        EXPECT_EQ(b.keyCode, c.key) << c.text;
        EXPECT_EQ(b.mdiText, c.mdi) << c.text;
        EXPECT_EQ(b.inputPin, c.pin) << c.text;
    }
    for (const char* skipped : { "Machine/Start", "Machine/Start=1=2", "a=b=c/\"x\"", "" })
    {
        KeysFile::KeyMap map;
        KeysFile::Parse(skipped, map);
        EXPECT_TRUE(map.empty()) << skipped;
    }
}

// A line left out is named by its number and what was wrong with it; blank
// lines are no bindings and pass without a word.
TEST(KeysFile, EachSkippedLineIsNamedWithWhatWasWrong)
{
    KeysFile::KeyMap map;
    juce::StringArray skipped;
    KeysFile::Parse("Machine/Start=13\nMachine/Pause\n\n  \r\na=b=c/\"x=y\"\nMachine/Stop=27\n", map, &skipped);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(skipped, juce::StringArray({ "line 2: it has no \"=\" between a command and its key",
                                           "line 5: it has more than one \"=\" outside double quotes" }));
}

// A line of a megabyte (a damaged file) is read like any other: its text
// whole, escapes and all, in time that grows with its length, not its square.
TEST(KeysFile, AVeryLongLineIsReadWhole)
{
    const juce::String mdi = juce::String::repeatedString("G0 X1 \\\" ", 100000);
    KeysFile::KeyMap map;
    KeysFile::Parse("Machine/Start=7/\"" + mdi + "\"/258\n", map);
    ASSERT_EQ(map.count("Machine/Start"), 1u);
    EXPECT_EQ(map["Machine/Start"].mdiText, juce::String::repeatedString("G0 X1 \" ", 100000));
    EXPECT_EQ(map["Machine/Start"].inputPin, 258);
}

TEST(KeysFile, WritesTheLineFormItReads)
{
    EXPECT_EQ(KeysFile::LineOf("Machine/Pause", { 8, {}, 0 }), "Machine/Pause=8\n");
    EXPECT_EQ(KeysFile::LineOf("Jog Axis X-", { 8858370129LL, {}, 4097 }), "Jog Axis X-=8858370129/\"\"/4097\n");
    EXPECT_EQ(KeysFile::LineOf("Machine/Start", { 0, "go", 0 }), "Machine/Start=0/\"go\"\n");
    EXPECT_EQ(KeysFile::LineOf("Machine/Start", { 0, "go", -1 }), "Machine/Start=0/\"go\"\n");

    // Every text reads back as written, whatever quotes, slashes, equals
    // signs and backslashes it holds.
    for (const char* mdi : { "\"go\"", "\"", "a\"b", "'x'", "(msg, \"a=b/c\")", "x\\", "\\\"", "G0 X1 / Y2" })
        for (int pin : { 0, 259 })
        {
            KeysFile::KeyMap map;
            KeysFile::Parse(KeysFile::LineOf("Machine/Start", { 65, mdi, pin }), map);
            ASSERT_EQ(map.count("Machine/Start"), 1u) << mdi;
            EXPECT_EQ(map.at("Machine/Start").mdiText, juce::String(mdi)) << mdi;
            EXPECT_EQ(map.at("Machine/Start").keyCode, 65) << mdi;
            EXPECT_EQ(map.at("Machine/Start").inputPin, pin) << mdi;
        }
}

class KeysFileProfile : public TempFolderTest
{
protected:
    Command::Setup Setup() const { return { dir, {} }; }
};

TEST_F(KeysFileProfile, AFifoInTheFilesPlaceIsUnreadableAndHoldsNothing)
{
    const juce::File file = dir.getChildFile(KeysFile::fileName);
    ASSERT_TRUE(MakeFifo(file));
    KeysFile::KeyMap map;
    KeysFile::LoadResult result = KeysFile::LoadResult::Read;
    juce::String why;
    EXPECT_TRUE(ReturnsWithin(file, std::chrono::seconds(5), [&] { result = KeysFile::Load(file, map, &why); }));
    EXPECT_EQ(result, KeysFile::LoadResult::Unreadable);
    EXPECT_EQ(why, "a FIFO, not a regular file");
}

// Before, "Key bindings not read" named the file and nothing else, on the
// standard output, before the window was there to show it; the skipped lines
// of a file that was read went unsaid. Both say which file, which line and
// what was wrong, and wait for the window.
// Before, a file that gave no binding (empty, a folder, stray bytes, a NUL)
// or no e-stop line left the emergency stop without a key, the empty file
// without a word; and a line could give Escape to another command, which
// then ran instead of the stop. The stop always keeps a key, no other
// command takes it, and a file that gives nothing leaves the defaults.
TEST_F(KeysFileProfile, TheEmergencyStopAlwaysHasItsKeyAndWhatWasNotReadIsSaid)
{
    const juce::File keys = dir.getChildFile(KeysFile::fileName);
    const juce::String in = keys.getFullPathName();
    const juce::String defaults = " The default key bindings are used in this run; the file is kept as it is.";
    constexpr int64_t f12 = 0x10000000 + 0xC9, ctrl = int64_t(2) << 32;
    struct Case
    {
        const char* what;
        bool folder;
        std::string bytes;
        std::vector<juce::String> said;
        int64_t estopKey, startKey, pauseKey;
    };
    const Case cases[] = {
        { "a folder", true, "", { "Key bindings not read from " + in + ": a folder, not a regular file." + defaults },
          27, 0, 8 },
        { "empty", false, "", { "Key bindings not read from " + in + ": it is empty." + defaults }, 27, 0, 8 },
        { "blank lines", false, " \n\r\n", { "Key bindings not read from " + in + ": it is empty." + defaults }, 27, 0, 8 },
        { "stray bytes", false, "\x12\xa3\xe0\xd2%\xa0\x12\x85\x97\xfc\xecj\n",
          { "Key bindings not read from " + in + ": none of its lines can be read." + defaults,
            "Key binding skipped in " + in + ", line 1: it has no \"=\" between a command and its key." },
          27, 0, 8 },
        { "a NUL", false, std::string("Machine/Start=13\0x\n", 19),
          { "Key bindings not read from " + in + ": none of its lines can be read." + defaults,
            "Key binding skipped in " + in + ", line 1: it holds a NUL byte." },
          27, 0, 8 },
        { "a skipped line", false, "Machine/Emergency Stop=27\nMachine/Pause 8\n",
          { "Key binding skipped in " + in + ", line 2: it has no \"=\" between a command and its key." }, 27, 0, 0 },
        { "Escape to Start", false, "Machine/Pause=8\nMachine/Start=27\n",
          { "Key binding refused in " + in + ", the file gives the emergency stop no key; it keeps Escape.",
            "Key binding refused in " + in + ", line 2: \"Machine/Start\" is not given Escape, which is the "
            "emergency stop's key; the emergency stop keeps it." },
          27, 0, 8 },
        { "Ctrl+Escape to Start", false, "Machine/Emergency Stop=27\nMachine/Start=" + std::to_string(ctrl + 27) + "\n",
          { "Key binding refused in " + in + ", line 2: \"Machine/Start\" is not given Ctrl+Escape, which is the "
            "emergency stop's key; the emergency stop keeps it." },
          27, 0, 0 },
        { "the e-stop on F12, Escape to Start", false,
          "Machine/Start=27\nMachine/Emergency Stop=" + std::to_string(f12) + "\n", {}, f12, 27, 0 },
        { "the e-stop on the key of Pause", false, "Machine/Pause=8\nMachine/Emergency Stop=8\n",
          { "Key binding refused in " + in + ", line 1: \"Machine/Pause\" is not given Backspace, which is the "
            "emergency stop's key; the emergency stop keeps it." },
          8, 0, 0 },
        { "the default file", false, KeysFile::DefaultText().toStdString(), {}, 27, 0, 8 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        keys.deleteRecursively();
        // An empty block would delete the file rather than empty it.
        ASSERT_TRUE(c.folder ? keys.createDirectory().wasOk()
                             : keys.create().wasOk() && (c.bytes.empty() || keys.replaceWithData(c.bytes.data(), c.bytes.size())));
        const Command command(Setup());
        const juce::StringArray said = KeysFile::TakeProblems();
        EXPECT_EQ(said.size(), (int) c.said.size()) << said.joinIntoString("\n");
        for (size_t i = 0; i < c.said.size() && (int) i < said.size(); ++i) EXPECT_EQ(said[(int) i], c.said[i]);
        EXPECT_TRUE(KeysFile::TakeProblems().isEmpty()) << "taken once";
        EXPECT_EQ(command.GetItem(CommandId::EmergencyStop)->keyCode, c.estopKey);
        EXPECT_EQ(command.GetItem(CommandId::ProgramStart)->keyCode, c.startKey);
        EXPECT_EQ(command.GetItem(CommandId::ProgramPause)->keyCode, c.pauseKey);
        EXPECT_EQ(command.FindByKey(c.estopKey), CommandId::EmergencyStop);
        // The file the user wrote is kept as it was.
        if (!c.folder) { EXPECT_EQ(keys.getSize(), (juce::int64) c.bytes.size()); }
    }
}

TEST_F(KeysFileProfile, TheFirstStartWritesTheDefaultsAndTheNextReadsThemBack)
{
    const juce::File keys = dir.getChildFile("Keys.txt");
    {
        const Command first(Setup());
        ASSERT_TRUE(keys.existsAsFile());
        EXPECT_EQ(first.GetItem(227)->keyCode, 27);
        EXPECT_EQ(first.GetItem(1144)->inputPin, 4097);
    }
    const juce::String written = keys.loadFileAsString();
    EXPECT_TRUE(written.startsWith("View/Top View=268435646\nView/Side View=268435647\n")) << written;
    EXPECT_TRUE(written.contains("\nJog Axis X-=8858370129/\"\"/4097\n"));
    EXPECT_TRUE(written.contains("\nJog Axis A+ Step=0/\"\"/8200\n"));
    EXPECT_TRUE(written.contains("\nProgram/Lines/Find Comment=8589934694\n"));
    EXPECT_TRUE(written.contains("\nProgram/Bookmarks/Select Next=12884901958\n"));
    EXPECT_TRUE(written.contains("\nMachine/Emergency Stop=27\nMachine/Pause=8\n"));
    EXPECT_EQ(juce::StringArray::fromLines(written.trimEnd()).size(), 38);

    const Command second(Setup());
    EXPECT_EQ(keys.loadFileAsString(), written) << "an existing file is not rewritten";
    for (int id = 0; id < second.GetCount(); ++id)
    {
        const KeyBinding expected = KeysFile::DefaultOf(id);
        EXPECT_EQ(second.GetItem(id)->keyCode, expected.keyCode) << id;
        EXPECT_EQ(second.GetItem(id)->inputPin, expected.inputPin) << id;
    }
    EXPECT_EQ(second.FindByKey(27), 227);
}

TEST_F(KeysFileProfile, AnMdiTextBindingJoinsTheShortcutsAndAFileWithoutDefaultsGetsNone)
{
    ASSERT_TRUE(dir.getChildFile("Keys.txt").replaceWithText("Machine/Start=0/\"go\"\n"));
    const Command command(Setup());
    EXPECT_EQ(command.FindByMDIText("go"), 228);
    EXPECT_EQ(command.GetItem(228)->shortcutText, "go");
    EXPECT_EQ(command.GetItem(CommandId::ProgramPause)->keyCode, 0) << "no defaults are added to an existing file";
    EXPECT_EQ(command.GetItem(CommandId::EmergencyStop)->keyCode, 27) << "but the emergency stop keeps its key";
}

TEST_F(KeysFileProfile, SavingWritesEveryBoundItemAndKeepsTheOldFileWhenItCannotWrite)
{
    Command command(Setup());
    command.GetItem(228)->mdiText = "go";
    ASSERT_TRUE(command.SaveKeys(dir));
    KeysFile::KeyMap map;
    KeysFile::Parse(dir.getChildFile("Keys.txt").loadFileAsString(), map);
    EXPECT_EQ(map["Machine/Start"].mdiText, "go");
    EXPECT_EQ(map["Machine/Emergency Stop"].keyCode, 27);

    const juce::File blocked = dir.getChildFile("sub");
    ASSERT_TRUE(blocked.getChildFile("Keys.txt/inside").create().wasOk());
    EXPECT_FALSE(command.SaveKeys(blocked));
    EXPECT_TRUE(blocked.getChildFile("Keys.txt").isDirectory());
}

TEST_F(KeysFileProfile, TheEmergencyStopKeyStaysWhenTheDefaultsCannotBeWritten)
{
    // A profile "folder" under a plain file: nothing can be created there.
    const juce::File plain = dir.getChildFile("plain");
    ASSERT_TRUE(plain.replaceWithText("x"));
    const juce::File profile = plain.getChildFile("profile");
    const Command command(Command::Setup { profile, {} });
    EXPECT_FALSE(profile.getChildFile("Keys.txt").exists());
    EXPECT_EQ(command.GetItem(227)->keyCode, 27);
    EXPECT_EQ(command.GetItem(230)->keyCode, 8);
}

TEST_F(KeysFileProfile, DefaultMCodeScriptsAreWrittenOnceUnlessForced)
{
    { const Command command(Setup()); }
    const juce::File m6 = dir.getChildFile("Scripts/M6.gcode");
    EXPECT_EQ(dir.getChildFile("Scripts/M2.gcode").loadFileAsString(), "M2");
    EXPECT_EQ(dir.getChildFile("Scripts/M5.gcode").loadFileAsString(),
              "M5\nO<Vantrello> if[#<_io_spindle_stop> GT 0]\nG04 P#<_io_spindle_stop>\nO<Vantrello> endif");
    EXPECT_TRUE(m6.loadFileAsString().endsWith("#<_spindle> = #<spindle> ;restore spindle state\n"));
    EXPECT_FALSE(dir.getChildFile("Scripts/M7.gcode").exists());

    ASSERT_TRUE(m6.replaceWithText("(mine)"));
    EXPECT_FALSE(Command::WriteDefaultMCodeScript(dir, 6, false));
    EXPECT_EQ(m6.loadFileAsString(), "(mine)");
    EXPECT_TRUE(Command::WriteDefaultMCodeScript(dir, 6, true));
    EXPECT_EQ(m6.loadFileAsString(), juce::String(Command::DefaultMCodeScript(6)));
}
