// The binding rows: which commands get one, the lines of "Keys.txt", and a
// round trip through the file as the command table's reader takes it.
#include "settings/KeyBindingRows.h"
#include "core/KeysLine.h"
#include "SettingsTestSupport.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>

using settings_test::FakeCommandTable;

namespace
{
// The file as the command table reads it back.
struct ReadBinding
{
    int64_t key = 0;
    juce::String mdi;
    int pin = 0;
};

std::map<juce::String, ReadBinding> ReadKeys(const juce::String& text)
{
    std::map<juce::String, ReadBinding> out;
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        juce::String path;
        KeysLine::Binding b;
        // Lines that don't parse, such as an empty one, are skipped. If a path occurs twice, the
        // later line replaces the earlier.
        if (KeysLine::Parse(line, path, b)) out[path] = { b.keyCode, b.mdiText, b.inputPin };
    }
    return out;
}
}

TEST(KeyBindingRows, RowsLeaveOutGroupsHiddenAndUnnamedCommands)
{
    FakeCommandTable t;
    t.Add(1, "@@File", "File");
    t.Add(2, "@File/Export", "Export");
    t.Add(3, "File/Open ...", "Open ...");
    t.Add(50, "File/Recent/1", "one");          // recent files
    t.Add(242, "Machine/Feed/Value", "Value");  // override value entry
    t.Add(1196, "Machine/Jog/Speed", "Speed");
    t.Add(400, "Tool/Change/T5", "T5");
    t.Add(700, "/Hidden", "hidden");
    t.Add(701, "", "no path");
    t.Add(1000, "Machine/UserDefined_UD1", "UserDefined_UD1");
    t.Add(1001, "Machine/UserDefined_UD2", "Drill cycle");
    t.Add(1200, "Help/About", "About");  // above the last row id
    KeyBindingRows rows;
    rows.Build(&t);
    std::vector<int> ids;
    for (int i = 0; i < rows.GetCount(); ++i) ids.push_back(rows.Get(i)->id);
    // Paths with a leading "@" do get rows. A user-defined command gets one only when its name is
    // no longer the default, hence 1001 without 1000.
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 1001 }), ids);
    // The depth is the number of leading "@" signs: two for "@@File", one for "@File/Export". They
    // don't count as segments.
    EXPECT_EQ(2, rows.Get(0)->depth);
    EXPECT_EQ(1, rows.Get(1)->depth);
    EXPECT_EQ(2, rows.Get(1)->segments);
    EXPECT_EQ(nullptr, rows.Get(4));
    EXPECT_EQ(nullptr, rows.Get(-1));
}

TEST(KeyBindingRows, LinesOfTheFile)
{
    // A command with no key, text or pin gets no line, and a negative pin counts as none.
    // Otherwise an unused field still keeps its place, as 0 or "". The key is written as a signed
    // 64-bit decimal: -4294967231 is -2^32 + 65, and the pin 0x2003 becomes 8195.
    struct Case { int64_t key; const char* mdi; int pin; const char* line; } cases[] = {
        { 0, "", 0, "" },
        { 65, "G0 X0", 0, "P=65/\"G0 X0\"\n" },
        { 0, "G0 X0", 0, "P=0/\"G0 X0\"\n" },
        { 0, "", 0x103, "P=0/\"\"/259\n" },
        { 0, "", -1, "" },
        { -4294967231LL, "", 0x2003, "P=-4294967231/\"\"/8195\n" },
        // Quotes and backslashes of the text itself are escaped.
        { 0, "\"quoted\"", 0, "P=0/\"\\\"quoted\\\"\"\n" },
        { 0, "(msg, a\\b)", 0, "P=0/\"(msg, a\\\\b)\"\n" },
    };
    for (const auto& c : cases)
    {
        FakeCommandTable t;
        t.Add(3, "P", "p", c.key, c.mdi, c.pin);
        KeyBindingRows rows;
        rows.Build(&t);
        EXPECT_EQ(c.line, rows.FormatFile()) << c.line;
    }
}

TEST(KeyBindingRows, ADuplicateDropsOnlyItsOwnField)
{
    FakeCommandTable t;
    t.Add(3, "A", "a", 65, "M3", 0x101);
    t.Add(4, "B", "b", 65, "M4", 0x102);
    KeyBindingRows rows;
    rows.Build(&t);
    // A has the same key 65 but isn't flagged, so it keeps it. B's key is written as 0 while its
    // text and pin stay; once all three are flagged, B has nothing left and its line disappears.
    rows.Get(1)->keyDuplicate = true;
    EXPECT_EQ("A=65/\"M3\"/257\nB=0/\"M4\"/258\n", rows.FormatFile());
    rows.Get(1)->mdiDuplicate = rows.Get(1)->pinDuplicate = true;
    EXPECT_EQ("A=65/\"M3\"/257\n", rows.FormatFile());
}

struct KeyFileTest : TempFolderTest {};

TEST_F(KeyFileTest, RoundTripThroughTheFileAndTheTable)
{
    FakeCommandTable t;
    t.Add(3, "File/Open ...", "Open ...", ((2LL << 32) | 0x4f), "", 0);
    t.Add(4, "Machine/Start", "Start", 0, "G0 X0 / Y0", 0x105);
    t.Add(5, "File/Recent/1", "one", 66);     // no row: its binding goes
    t.Add(700, "/Hidden", "hidden", 67);      // hidden: keeps its binding
    t.Add(1144, "Machine/Jog/X+", "X+", 0, "", 0x4001);
    // Quotes, a backslash, "=" and "/" of the text itself come back as written.
    t.Add(229, "Machine/Stop", "Stop", 0, "\"M5\" (msg, \"a=b/c\\\")", 0x101);
    KeyBindingRows rows;
    rows.Build(&t);
    juce::String error;
    const juce::File keys = dir.getChildFile("Keys.txt");
    ASSERT_TRUE(rows.Write(keys, &t, error)) << error;

    auto read = ReadKeys(keys.loadFileAsString());
    // Six commands but four lines, as the recent file and the hidden command have no row. The
    // count has to be checked before the loop, because read[] adds an empty entry for a path it
    // doesn't find; a missing line then shows up as a mismatch.
    ASSERT_EQ(4u, read.size());
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        const KeyBindingRow& r = *rows.Get(i);
        EXPECT_EQ(r.key, read[r.path].key) << r.path;
        EXPECT_EQ(r.mdi, read[r.path].mdi) << r.path;
        EXPECT_EQ(r.pin, read[r.path].pin) << r.path;
    }
    // Write also brings the table into line with the file. The recent file loses its key 66, while
    // the hidden command keeps 67 although the file doesn't mention it.
    EXPECT_EQ(0, t.items[5].key);
    EXPECT_EQ(67, t.items[700].key);
    // The shortcut text names the key if there is one. Command 4 has none, so its MDI text is
    // shown instead.
    EXPECT_EQ(juce::String("Ctrl+O"), t.shortcuts[3]);
    EXPECT_EQ(juce::String("G0 X0 / Y0"), t.shortcuts[4]);
    // One rebuild serves the whole write, however many bindings it set.
    EXPECT_EQ(1, t.rebuilds);
}
