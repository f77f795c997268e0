/*
 * Checks how menu commands get their G-code text: a menu path becomes a file name, the file's
 * bytes become text, and a missing, empty or outdated file gives way to the built-in default. The
 * first tests call the path, encoding and write functions directly, on plain values or a temporary
 * folder. The later ones go through a Command whose profile lies in that folder, so a lookup can
 * both return text and change the file on disk. They share the global settings record, which has
 * to be filled and handed out before the Command is built and is put back afterwards.
 */
#include "command/dispatch/Command.h"
#include "command/scripts/DefaultScripts.h"
#include "command/scripts/ScriptFiles.h"
#include "command/settings/SettingsHandOut.h"
#include "command/scripts/ItemScripts.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "LogCapture.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <cwchar>
#include <unistd.h>

TEST(ScriptFiles, MenuPathsMapToFileNames)
{
    struct Case { const char* path; const char* name; };
    // A leading Machine segment, with or without a slash or @ before it, becomes a single
    // underscore; other segments are joined by dots and blanks turn into underscores. Characters
    // such as > and + vanish, while the hyphen, comma and dot stay: "Copy XYZ->UVW" gives
    // "Copy_XYZ-UVW", and "To ..." keeps its three dots in front of the one of the extension.
    const Case cases[] = {
        { "Machine/Home", "_Home.gcode" },
        { "@Machine/Tools/Change", "_Tools.Change.gcode" },
        { "Machine/Measure/Measure Coordinate System", "_Measure.Measure_Coordinate_System.gcode" },
        { "Machine/Absolute Position/Axis To Zero/X", "_Absolute_Position.Axis_To_Zero.X.gcode" },
        { "Machine/Move/To ...", "_Move.To_....gcode" },
        { "/Machine/Tools/Active", "_Tools.Active.gcode" },
        { "Program/Copy XYZ->UVW", "Program.Copy_XYZ-UVW.gcode" },
        { "Program/Swap XYZ<->UVW", "Program.Swap_XYZ-UVW.gcode" },
        { "File/Import PLT, HPGL ...", "File.Import_PLT,_HPGL_....gcode" },
        { "a\\b:c*d?e\"f<g>h|i[j]k(l)m^n#o%p&q!r@s+t=u{v}w'x~y", "abcdefghijklmnopqrstuvwxy.gcode" },
        { "machine/Home", "machine.Home.gcode" },  // case matters
        { "Jog Axis X+ Step", "Jog_Axis_X_Step.gcode" },
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptFiles::FileNameOf(c.path), c.name) << c.path;
}

TEST(ScriptFiles, TextIsStoredAsUtf8WithCrLfAndReadBackInEveryEncoding)
{
    // Each LF grows to CR LF, the umlaut stays two UTF-8 bytes, and no byte order mark is put in
    // front.
    EXPECT_EQ(ScriptFiles::Encode(juce::String::fromUTF8("G0 X1\n(\xc3\xa4)\n")), "G0 X1\r\n(\xc3\xa4)\r\n");

    struct Case { std::vector<uint8_t> bytes; const char* text; };
    // The first bytes choose the encoding: EF BB BF is UTF-8, FF FE little-endian UTF-16, FE FF
    // big-endian, and without a mark the bytes are read as they stand. The mark itself never
    // reaches the text. E4 00 after FF FE is U+00E4, hence C3 A4 in the expected UTF-8. Line ends
    // are not converted back.
    const Case cases[] = {
        { { 'G', '0' }, "G0" },
        { { 0xEF, 0xBB, 0xBF, 'G', '1', '\r', '\n' }, "G1\r\n" },
        { { 0xFF, 0xFE, 'G', 0, '2', 0, 0xE4, 0 }, "G2\xc3\xa4" },
        { { 0xFE, 0xFF, 0, 'G', 0, '3' }, "G3" },
        { { 0xFF, 0xFE, 'G', 0, '4' }, "G" },  // half a character at the end is dropped
        { { 0xFF, 0xFE }, "" },
        { {}, "" },
    };
    for (const Case& c : cases)
    {
        const juce::MemoryBlock block(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(ScriptFiles::Decode(block), juce::String::fromUTF8(c.text));
    }
}

class ScriptFileWrite : public TempFolderTest
{
protected:
    // The Scripts folder does not exist when a test begins; whoever needs it has to create it.
    juce::File File() const { return dir.getChildFile("Scripts").getChildFile("_Home.gcode"); }
};

TEST_F(ScriptFileWrite, WritesThroughATemporaryFileAndKeepsAnExistingOneWithoutOverwrite)
{
    ASSERT_TRUE(ScriptFiles::Write(File(), "G0\nG1", false));  // the folder is created
    juce::MemoryBlock bytes;
    ASSERT_TRUE(File().loadFileAsData(bytes));
    EXPECT_EQ(bytes.toString(), "G0\r\nG1");
    // One entry in the folder means that the temporary file is gone once the write has ended.
    EXPECT_EQ(File().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);

    // Leaving an existing file alone counts as success, so true does not tell the caller that its
    // text is now on disk.
    EXPECT_TRUE(ScriptFiles::Write(File(), "other", false));
    EXPECT_EQ(File().loadFileAsString(), "G0\r\nG1");
    EXPECT_TRUE(ScriptFiles::Write(File(), "other", true));
    EXPECT_EQ(File().loadFileAsString(), "other");
    EXPECT_EQ(File().getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(ScriptFileWrite, AWriteThatCannotHappenIsReportedAndLeavesWhatWasThere)
{
    // A file where the folder should be.
    ASSERT_TRUE(dir.getChildFile("Scripts").replaceWithText("not a folder"));
    juce::String error;
    EXPECT_FALSE(ScriptFiles::Write(File(), "G0", true, &error));
    EXPECT_TRUE(error.contains("Scripts")) << error;
    EXPECT_EQ(dir.getChildFile("Scripts").loadFileAsString(), "not a folder");

    // A folder where the file should be.
    ASSERT_TRUE(dir.getChildFile("Scripts").deleteFile());
    // This also makes the Scripts folder again, so the only obstacle left is the directory bearing
    // the script's own name.
    ASSERT_TRUE(File().createDirectory());
    // Without this the check below could pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(ScriptFiles::Write(File(), "G0", true, &error));
    EXPECT_TRUE(error.isNotEmpty());
    EXPECT_TRUE(File().isDirectory());
}

class CommandScriptFiles : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The static runs the load once per process, at the first test of this fixture; the comma
        // expression only supplies the value true. It has to come before the copy into saved, so
        // that the loaded settings are what gets restored.
        static const bool loaded = (SettingsData::Load(), true);
        (void) loaded;
        saved = SettingsDataInstance;
        const juce::String parent = dir.getFullPathName() + "/";
        // wcsncpy fills the rest of the 4096 characters with zeros, so nothing of a longer earlier
        // path remains behind the new one.
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, L"Profile", 4096);
        // The changed record is handed out before the Command is built, so that both go by the
        // temporary profile.
        SettingsHandOut::HandOut();
        command = std::make_unique<Command>(Command::KeyMap {});
    }
    void TearDown() override
    {
        // The Command goes first, while the settings it was built with are still in place; the
        // folder is removed last.
        command.reset();
        SettingsDataInstance = saved;
        SettingsHandOut::HandOut();
        TempFolderTest::TearDown();
    }
    juce::File Scripts() const { return dir.getChildFile("Profile").getChildFile("Scripts"); }

    // A copy of the whole record, so a test may change whichever field it likes.
    SettingsData saved;
    std::unique_ptr<Command> command;
};

TEST_F(CommandScriptFiles, AMissingOrEmptyScriptIsTheDefaultWrittenIntoTheFile)
{
    const CommandItem* home = command->GetItem(1004);
    const juce::File file = Scripts().getChildFile("_Home.gcode");
    // The path is known before the file or its folder exists; asking for it creates nothing.
    EXPECT_EQ(ItemScripts::GetScriptFile(home), file);

    juce::String text, error;
    ASSERT_TRUE(ItemScripts::FindScript(home, text, error));
    // The caller gets the default with its own line ends, while the file gets the encoded form.
    // That is why the text read back later is compared without its CRs.
    EXPECT_EQ(text.toStdString(), DefaultScripts::TextOf(1004));
    EXPECT_EQ(file.loadFileAsString().toStdString(), ScriptFiles::Encode(text));
    // The file now holds the default, read back with its CR LF line ends.
    EXPECT_EQ(ItemScripts::GetScriptText(home).removeCharacters("\r"), text);

    ASSERT_TRUE(file.replaceWithText(""));
    ASSERT_TRUE(ItemScripts::FindScript(home, text, error));
    EXPECT_EQ(text.toStdString(), DefaultScripts::TextOf(1004));
    EXPECT_GT(file.getSize(), 0);

    // Blanks are text: they run as they are.
    ASSERT_TRUE(file.replaceWithText("   "));
    ASSERT_TRUE(ItemScripts::FindScript(home, text, error));
    EXPECT_EQ(text, "   ");
    EXPECT_EQ(file.loadFileAsString(), "   ");
}

// A profile's copy of an earlier Move To Selected Line text, which rapided
// straight through the work, or crossed no higher than the line's end and so
// through the work from a tool stopped in a cut, or went down to the line's
// end at rapid, into the work, is the old default and gives way to the
// current one; a copy the user changed stays his.
TEST_F(CommandScriptFiles, AnEarlierDefaultOfAMendedScriptIsReplacedAndAnEditedOneKept)
{
    const char* const earlier =
        "M70\r\nG90 G15\r\nO<Vantrello> if[#<_selected_gcode> GT 0]\r\n"
        "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> Z#<_selected_gcode_z> A#<_selected_gcode_a> "
        "B#<_selected_gcode_b> C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>\r\n"
        "O<Vantrello> endif\r\nM72\r\n";
    // The rise ends at the higher of the tool and the line's end: with the tool at Z -5 and the
    // end at Z -3 it stops at -3, which may still be inside the work.
    const char* const riseToLineEnd = "M70\r\nG90 G15\r\nO<Vantrello> if[#<_selected_gcode> GT 0]\r\n"
                                      "G53 G00 Z[max[#<_machine_z>, #<_selected_gcode_z>]]\r\n";
    const struct { int id; juce::String text; } copies[] = {
        { 897, earlier },
        { 897, juce::String(riseToLineEnd) + "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> A#<_selected_gcode_a> "
                 "B#<_selected_gcode_b> C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> "
                 "W#<_selected_gcode_w>\r\nG53 G00 Z#<_selected_gcode_z>\r\nO<Vantrello> endif\r\nM72\r\n" },
        { 898, juce::String(riseToLineEnd) + "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> U#<_selected_gcode_u> "
                 "V#<_selected_gcode_v>\r\nO<Vantrello> endif\r\nM72\r\n" },
        { 897, "M70\r\nG90 G15\r\nO<Vantrello> if[#<_selected_gcode> GT 0]\r\n"
               "G53 G00 Z[max[#<_machine_z>, #<_selected_gcode_clearance>]]\r\n"
               "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> A#<_selected_gcode_a> B#<_selected_gcode_b> "
               "C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>\r\n"
               "G53 G00 Z#<_selected_gcode_z>\r\nO<Vantrello> endif\r\nM72\r\n" },
    };
    ASSERT_TRUE(Scripts().createDirectory());
    juce::String text, error;
    for (const auto& copy : copies)
    {
        SCOPED_TRACE(copy.text);
        const CommandItem* item = command->GetItem(copy.id);
        const juce::File file = ItemScripts::GetScriptFile(item);
        // Each copy is written as a profile would hold it, CR LF included, and has to be
        // recognised in that form.
        ASSERT_TRUE(file.replaceWithText(copy.text));
        ASSERT_TRUE(ItemScripts::FindScript(item, text, error));
        EXPECT_EQ(text.toStdString(), DefaultScripts::TextOf(copy.id));
        // The file is brought up to date along with the returned text, so the old default is not
        // met again at the next lookup.
        EXPECT_EQ(file.loadFileAsString().toStdString(), ScriptFiles::Encode(text));
    }

    const CommandItem* move = command->GetItem(897);
    const juce::File file = ItemScripts::GetScriptFile(move);

    // One inserted line, a move to Z50 before the traverse, is enough to make the text the user's
    // own.
    const juce::String edited = juce::String(earlier).replace("G53 G00 X", "G53 G00 Z50\r\nG53 G00 X");
    ASSERT_TRUE(file.replaceWithText(edited));
    ASSERT_TRUE(ItemScripts::FindScript(move, text, error));
    EXPECT_EQ(text, edited);
    EXPECT_EQ(file.loadFileAsString(), edited);
}

TEST_F(CommandScriptFiles, AnUnreadableScriptIsReportedAndNeverReplaced)
{
    ASSERT_TRUE(Scripts().createDirectory());
    const juce::File file = Scripts().getChildFile("_Home.gcode");
    // A file that opens but fails to read (works for any user, also root).
    ASSERT_EQ(symlink("/proc/self/mem", file.getFullPathName().toRawUTF8()), 0);
    juce::String text, error;
    // A failed read must not be taken for an empty file, which would be filled with the default.
    // The link's target reports a size of 0, so the size alone cannot tell the two apart.
    EXPECT_FALSE(ItemScripts::FindScript(command->GetItem(1004), text, error));
    EXPECT_TRUE(error.contains("_Home.gcode")) << error;
    EXPECT_TRUE(text.isEmpty());
    // Still a link: a write through a temporary file would have put a regular file in its place.
    EXPECT_TRUE(file.isSymbolicLink());
}

TEST_F(CommandScriptFiles, DefaultsAreWrittenOnlyWhereMissingUnlessOverwriting)
{
    const CommandItem* select = command->GetItem(577);
    const juce::File file = Scripts().getChildFile("_Tools.Select.gcode");
    ASSERT_TRUE(Scripts().createDirectory());
    ASSERT_TRUE(file.replaceWithText("M61 Q1"));
    // The default is returned whatever the file holds; the flag decides only whether an existing
    // file is overwritten.
    EXPECT_EQ(ItemScripts::GetDefaultScript(select, false), "M61 Q#<_toolnumber_dlg>");
    EXPECT_EQ(file.loadFileAsString(), "M61 Q1");
    EXPECT_EQ(ItemScripts::GetDefaultScript(select, true), "M61 Q#<_toolnumber_dlg>");
    EXPECT_EQ(file.loadFileAsString(), "M61 Q#<_toolnumber_dlg>");

    // Ids without a default write nothing.
    for (int id : { 882, 1005, 1010, 228 })
    {
        EXPECT_TRUE(ItemScripts::GetDefaultScript(command->GetItem(id), true).isEmpty()) << id;
        EXPECT_FALSE(ItemScripts::GetScriptFile(command->GetItem(id)).exists()) << id;
    }
    // A null item is allowed and gives empty text.
    EXPECT_TRUE(ItemScripts::GetDefaultScript(nullptr, true).isEmpty());
}

TEST_F(CommandScriptFiles, AFailedDefaultWriteIsReportedButTheDefaultStillRuns)
{
    ASSERT_TRUE(dir.getChildFile("Profile").createDirectory());
    // A plain file in place of the folder makes the write fail, whichever user runs the test.
    ASSERT_TRUE(Scripts().replaceWithText("not a folder"));
    LogCapture log;
    juce::String text, error;
    // Unlike a failed read, a failed write does not stop the command: the lookup succeeds and the
    // failure goes to the log as a single line.
    EXPECT_TRUE(ItemScripts::FindScript(command->GetItem(880), text, error));
    EXPECT_EQ(text.toStdString(), DefaultScripts::TextOf(880));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Script file not written: ", 0), 0u) << log.lines[0];
}

TEST_F(CommandScriptFiles, TheInterpreterReadsTheUsersScriptOfACommand)
{
    ASSERT_TRUE(Scripts().createDirectory());
    ASSERT_TRUE(Scripts().getChildFile("_Start.gcode").replaceWithText("G0 Z5\r\n"));
    // Id 228 has no default, so this text can come only from the file, and it arrives with its CR
    // LF. Ids for which nothing is found give an empty string.
    EXPECT_EQ(command->GetCommandScript(228), "G0 Z5\r\n");
    EXPECT_EQ(command->GetCommandScript(229), "");
    EXPECT_EQ(command->GetCommandScript(5000), "");
}
