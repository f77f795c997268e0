/*
 * Checks the table of commands that Command builds: each id's path, parent, display text and
 * depth, its starting tick and its shortcut text. The tests build a Command from a key map, or
 * single entries through CreateItem, and compare the resulting CommandItem fields with literal
 * values. Settings and the translation table are program-wide, so a test that changes one sets it
 * before building the Command, because the entries take their values at construction, and puts it
 * back at the end. Defaults must run first in the tests that build a Command.
 */
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandTable.h"
#include "command/settings/SettingsHandOut.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
// The settings record's defaults once; a test that changes a field puts it back.
void Defaults()
{
    // The static's initialiser runs only at the first call, so later tests don't load over the
    // record. The comma operator discards Load's result and gives the static a value.
    static const bool loaded = (SettingsData::Load(), true);
    (void) loaded;
}
}

TEST(CommandTable, IdsHaveTheirPathsParentsAndDisplayTexts)
{
    Defaults();
    const Command command { Command::KeyMap {} };
    struct Row { int id; const char* path; int parent; const char* display; int depth; };
    // The rows show how the text follows from the path. Leading @ signs are counted as the depth
    // and dropped, and the last segment is displayed: "@View/Show" gives "Show" at depth 1. A
    // leading slash keeps the whole rest instead, so "/File/Language_ID32" shows
    // "File/Language_ID32". Numbered ranges are probed at their ends: tool 1 is id 277, so tool
    // 256 is 277 + 255 = 532.
    const Row rows[] = {
        { 0, "/Not Implemented", 0, "Not Implemented", 0 },
        { 1, "@@File", 0, "File", 2 },
        { 3, "File/Open ...", 0, "Open ...", 0 },
        { 8, "/File/Recent Files/Recent3", 5, "File/Recent Files/Recent3", 0 },
        { 105, "/File/Recent Files/Recent100", 5, "File/Recent Files/Recent100", 0 },
        { 106, "File/Import G-Code ...", 0, "Import G-Code ...", 0 },
        { 119, "File/Language", 0, "Language", 0 },
        { 151, "/File/Language_ID32", 119, "File/Language_ID32", 0 },
        { 153, "/Not Implemented", 0, "Not Implemented", 0 },
        { 165, "@View/Show", 0, "Show", 1 },
        { 166, "View/Show/Show Grid", 165, "Show Grid", 0 },
        { 177, "View/Show/Show Objects", 165, "Show Objects", 0 },
        { 181, "View/Panel/G-Code", 178, "G-Code", 0 },
        { 209, "Program/Bookmarks/Tool Block", 208, "Tool Block", 0 },
        { 222, "Program/Swap XYZ<->UVW", 0, "Swap XYZ<->UVW", 0 },
        { 236, "@Machine/Override/Traverse", 235, "Traverse", 1 },
        { 252, "Machine/Override/Spindle/Show", 247, "Show", 0 },
        { 255, "/Not Implemented", 0, "Not Implemented", 0 },
        { 264, "Machine/Spindle/CCW", 262, "CCW", 0 },
        { 273, "Machine/Outputs/Output 8", 265, "Output 8", 0 },
        { 275, "/Machine/Tools/Active", 274, "Machine/Tools/Active", 0 },
        { 276, "@Machine/Tools/Change", 274, "Change", 1 },
        { 277, "Machine/Tools/Change_Tool1", 276, "Change_Tool1", 0 },
        { 532, "Machine/Tools/Change_Tool256", 276, "Change_Tool256", 0 },
        { 533, "/Not Implemented", 0, "Not Implemented", 0 },
        { 833, "Machine/Tools/Select_Tool256", 577, "Select_Tool256", 0 },
        { 894, "Machine/Move/Axis To Zero/UV", 883, "UV", 0 },
        { 901, "Machine/Move/Camera To Selected Line XY", 879, "Camera To Selected Line XY", 0 },
        { 917, "Machine/Absolute Position/Axis To Zero/UV", 906, "UV", 0 },
        { 922, "Machine/Absolute Position/Reset THC", 902, "Reset THC", 0 },
        { 942, "Machine/Work Position/Camera XY", 923, "Camera XY", 0 },
        { 976, "Machine/Tool Offset/Measure", 959, "Measure", 0 },
        { 988, "Machine/Coordinate System/Select/9", 979, "9", 0 },
        { 1004, "Machine/Home", 0, "Home", 0 },
        { 1009, "Machine/Measure/Measure Surface", 1005, "Measure Surface", 0 },
        { 1018, "Machine/Camera/Set Offset/Calibrate Scale", 1012, "Calibrate Scale", 0 },
        { 1119, "Machine/UserDefined_UD100", 1019, "UserDefined_UD100", 0 },
        { 1125, "@Machine/Controller/Advanced", 1121, "Advanced", 1 },
        { 1131, "Machine/Controller/Advanced/Program Batch", 1121, "Program Batch", 0 },
        { 1132, "/Not Implemented", 0, "Not Implemented", 0 },
        { 1141, "Help/About ...", 0, "About ...", 0 },
        { 1143, "@@Jog", 0, "Jog", 2 },
        { 1161, "Jog Axis W+", 0, "Jog Axis W+", 0 },
        { 1169, "Jog Axis U+V+", 0, "Jog Axis U+V+", 0 },
        { 1195, "Jog Axis U+V+ Step", 0, "Jog Axis U+V+ Step", 0 },
        { 1198, "Decrease Jog Speed", 0, "Decrease Jog Speed", 0 },
        { 1201, "Debug/Test", 0, "Test", 0 },
        { 1202, "/Not Implemented", 0, "Not Implemented", 0 },
    };
    for (const Row& r : rows)
    {
        const CommandItem* item = command.GetItem(r.id);
        // Stops the test on a missing entry, since the checks below dereference the pointer. The
        // streamed id tells which row failed.
        ASSERT_NE(item, nullptr) << r.id;
        EXPECT_EQ(item->id, r.id);
        EXPECT_EQ(item->path, r.path) << r.id;
        EXPECT_EQ(item->parentId, r.parent) << r.id;
        EXPECT_EQ(item->displayText, r.display) << r.id;
        EXPECT_EQ(item->depth, r.depth) << r.id;
        // Entries start disabled; nothing here has called RefreshAll.
        EXPECT_FALSE(item->enabled) << r.id;
    }
    // Ids run from 0 to 1202 without a gap, so 1203 is the first one past the end. Both
    // out-of-range ids give null rather than a neighbouring entry.
    EXPECT_EQ(command.GetCount(), 1203);
    EXPECT_EQ(command.GetItem(-1), nullptr);
    EXPECT_EQ(command.GetItem(1203), nullptr);
}

TEST(CommandTable, EveryNamedPathIsUniqueSoKeysAndScriptFilesNeverCollide)
{
    Defaults();
    const Command command { Command::KeyMap {} };
    std::set<juce::String> seen;
    int placeholders = 0;
    for (int id = 0; id < command.GetCount(); ++id)
    {
        const juce::String& path = command.GetItem(id)->path;
        // Placeholders share one path by design and are counted apart, as the second of them would
        // otherwise fail the uniqueness check. For the others, insert reports false in second when
        // the path is already in the set.
        if (path == CommandTable::NotImplementedPath) ++placeholders;
        else EXPECT_TRUE(seen.insert(path).second) << id << " " << path;
    }
    // 0, 153, 183, 225, 255, 533-576, 834-877, 1132, 1136-1138, 1142, 1199, 1200, 1202.
    EXPECT_EQ(placeholders, 1 + 4 + 44 + 44 + 1 + 3 + 1 + 3);
}

TEST(CommandTable, RecentFilesAndLanguagesNameTheirEntries)
{
    const juce::StringArray recent { "/home/a/part.nc", "b.ngc" };
    // Id 6 takes the first recent file, so id 8 would need a third. The list has two, and the
    // entry falls back to its numbered name. A slash is put before the file name whatever it
    // starts with, hence the double slash for an absolute path.
    auto six = Command::CreateItem(6, recent, nullptr);
    auto seven = Command::CreateItem(7, recent, nullptr);
    auto eight = Command::CreateItem(8, recent, nullptr);
    EXPECT_EQ(six->path, "//home/a/part.nc");
    EXPECT_EQ(seven->path, "/b.ngc");
    EXPECT_EQ(eight->path, "/File/Recent Files/Recent3");
    EXPECT_EQ(six->parentId, 5);
    EXPECT_EQ(eight->parentId, 5);

    // Only the unique path is wanted here: a folder is made at it, and it has to be removed with
    // its contents at the end.
    juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    TranslationTable languages(folder.getFile());
    languages.ScanLanguages();
    auto first = Command::CreateItem(120, {}, &languages);
    EXPECT_EQ(first->path, "/" + languages.GetLanguageName(0)->name);
    EXPECT_EQ(first->parentId, 119);
    // The first id after the known languages gets the numbered fallback, counted from 1. With one
    // language known, that is id 121 and "Language_ID2".
    auto beyond = Command::CreateItem(120 + languages.GetLanguageCount(), {}, &languages);
    EXPECT_EQ(beyond->path, "/File/Language_ID" + juce::String(1 + languages.GetLanguageCount()));
    folder.getFile().deleteRecursively();
}

TEST(CommandTable, TicksStartFromTheSettings)
{
    Defaults();
    SettingsData saved = SettingsDataInstance;
    // The values tell the two tick rules apart: -1 is off under "> 0" but would be on under "not
    // 0".
    SettingsDataInstance.ignoreLimits = 3;
    SettingsDataInstance.displayGauges = -1;
    SettingsDataInstance.displayGrid = 0;
    SettingsDataInstance.displayObjects = 2;
    {
        const Command command { Command::KeyMap {} };
        EXPECT_TRUE(command.GetItem(234)->ticked);   // "> 0"
        EXPECT_FALSE(command.GetItem(172)->ticked);  // "> 0" with -1
        EXPECT_FALSE(command.GetItem(166)->ticked);
        EXPECT_TRUE(command.GetItem(177)->ticked);   // "not 0"
        EXPECT_FALSE(command.GetItem(228)->ticked);  // not one of the twenty
    }
    // The record is restored before HandOut, so that the saved values are the ones passed on.
    SettingsDataInstance = saved;
    SettingsHandOut::HandOut();
}

TEST(CommandTable, ShortcutTextsComeFromKeyAndMdiBindings)
{
    Defaults();
    // The modifier sits in the upper 32 bits and the character in the lower. The cast comes before
    // the shift because a 32-bit int can't be shifted by 32.
    const int64_t ctrlF = (int64_t(2) << 32) | 'f';
    Command::KeyMap keys;
    // A binding holds the key code, the MDI text and the input pin, with 0 or an empty text for
    // none. It is found by the full path, markers such as @@ included.
    keys["Program/Lines/Find Comment"] = { ctrlF, {}, 0 };
    keys["Machine/Home"] = { 0, "home", 0 };
    keys["Machine/Start"] = { ctrlF, "go", 0x101 };
    keys["@@Machine"] = { ctrlF, {}, 0 };
    keys["/Machine/Tools/Active"] = { ctrlF, "x", 0 };  // hidden entries take no binding
    keys["/Not Implemented"] = { ctrlF, "x", 0 };
    Command command(keys);
    EXPECT_EQ(command.GetItem(194)->shortcutText, "Ctrl+F");
    EXPECT_EQ(command.GetItem(1004)->shortcutText, "home");
    // With both a key and an MDI text, the key comes first, then three spaces and the text behind
    // a slash. An MDI text alone has no slash, as for 1004. The pin is stored but doesn't show in
    // the text.
    EXPECT_EQ(command.GetItem(228)->shortcutText, "Ctrl+F   /go");
    EXPECT_EQ(command.GetItem(228)->inputPin, 0x101);
    EXPECT_EQ(command.GetItem(226)->shortcutText, "Ctrl+F");
    EXPECT_EQ(command.GetItem(275)->keyCode, 0);
    EXPECT_EQ(command.GetItem(0)->keyCode, 0);

    std::vector<int> listed;
    for (const CommandItem* item : command.GetShortcutList()) listed.push_back(item->id);
    // Either a key or an MDI text is enough to be listed, and the list is in id order. Ids 0 and
    // 275 are missing because their bindings were not taken.
    EXPECT_EQ(listed, (std::vector<int> { 194, 226, 228, 1004 }));

    // Deriving the texts again (a language change) gives the same result.
    CommandItem* start = command.GetItem(228);
    // Called twice because a text appended to the previous one, rather than built afresh, would
    // grow with each call.
    Command::UpdateItemText(start);
    Command::UpdateItemText(start);
    EXPECT_EQ(start->shortcutText, "Ctrl+F   /go");
    EXPECT_EQ(start->displayText, "Start");
    EXPECT_EQ(start->depth, 0);

    // Id 0 is never a shortcut, whatever it is given.
    command.GetItem(0)->keyCode = ctrlF;
    // Without its MDI text, 1004 has no binding left and must drop out. Fields written directly
    // like this are followed by RebuildShortcutList before the list is read.
    command.GetItem(1004)->mdiText.clear();
    command.RebuildShortcutList();
    listed.clear();
    for (const CommandItem* item : command.GetShortcutList()) listed.push_back(item->id);
    EXPECT_EQ(listed, (std::vector<int> { 194, 226, 228 }));
}

TEST(CommandTable, ATranslationOfAWholePathShowsItsLastSegment)
{
    Defaults();
    juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    // The first line names the language; each further line maps a whole English path to a whole
    // translated one.
    folder.getFile().getChildFile("de.txt").replaceWithText("(name,Deutsch)\nMachine/Home=Maschine/Referenzfahrt\n");
    TranslationTable table(folder.getFile());
    table.ScanLanguages();
    TranslationTable* saved = TranslationTableInstance;
    // The table is a local object, so the global pointer must be put back before this test
    // returns. That is why a failed load is only remembered here and reported at the very end: an
    // ASSERT at this point would leave the pointer dangling.
    TranslationTableInstance = &table;
    const bool loaded = table.LoadLanguage("de.txt");
    {
        const Command command { Command::KeyMap {} };
        if (loaded) { EXPECT_EQ(command.GetItem(1004)->displayText, "Referenzfahrt"); }
        // This path has no line in the file, so it keeps its English text.
        EXPECT_EQ(command.GetItem(1009)->displayText, "Measure Surface");
    }
    TranslationTableInstance = saved;
    folder.getFile().deleteRecursively();
    EXPECT_TRUE(loaded) << "the language file format has changed; the test must follow it";
}
