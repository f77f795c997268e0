// The MDI history kept in the settings store: typed lines and command lines
// saved and read back.
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Line = std::pair<std::string, int>;

// The MDI line as the history loader sees it, with a command table of its own.
struct RecordingPanel final : MdiHistoryPanel
{
    // Each entry is the text and a command id, where 0 marks a typed line.
    std::vector<Line> lines;
    std::map<int, std::string> commands { { 12, "Machine/Home" }, { 40, "Program/Run" } };

    // Registers itself as the global panel that the settings code talks to, so only one may exist
    // at a time.
    RecordingPanel() { MdiHistoryPanelInstance = this; }
    ~RecordingPanel() override { MdiHistoryPanelInstance = nullptr; }
    void ClearHistory() override { lines.clear(); }
    int GetHistoryCount() const override { return (int) lines.size(); }
    bool GetHistoryLine(int i, std::string& text, int& id) const override
    {
        if (i < 0 || i >= (int) lines.size()) return false;
        text = lines[(size_t) i].first;
        id = lines[(size_t) i].second;
        return true;
    }
    void AddHistoryLine(const std::string& text) override
    {
        // A typed line equal to the last entry is not added again. Entries that come with an id
        // take the other method, which keeps repeats.
        if (lines.empty() || lines.back() != Line { text, 0 }) lines.push_back({ text, 0 });
    }
    void AddHistoryEntry(const std::string& text, int id) override { lines.push_back({ text, id }); }
    bool GetCommandText(int id, std::string& text) const override
    {
        auto it = commands.find(id);
        if (it == commands.end()) return false;
        text = it->second;
        return true;
    }
};

// The panel is a member, so it is registered before SetUp runs and stays so until after TearDown.
// The settings store, in contrast, is created and deleted by these two.
class MdiHistory : public TempFolderTest
{
protected:
    RecordingPanel panel;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        MySettingsInstance = new MySettings(dir.getChildFile("Settings.settings"), "Settings");
        MySettingsInstance->saveDelay = 0;  // a write after every change, unless held
    }
    void TearDown() override
    {
        MySettingsInstance->doNotSave = true;  // leave no file behind for the folder removal
        delete MySettingsInstance;
        MySettingsInstance = nullptr;
        TempFolderTest::TearDown();
    }
    static void Store(const juce::String& key, const juce::String& value) { MySettingsInstance->setValue(key, value); }
};

TEST_F(MdiHistory, LinesSavedComeBackInOrderWithTheirCommands)
{
    // The second and fourth lines both start with //, but only the second has an id. That id must
    // be in the panel's command table with the same text, or loading would drop the line.
    panel.lines = { { "G0 X10", 0 }, { "//Machine/Home", 12 }, { "G1 X5 F100", 0 }, { "//typed comment", 0 } };
    SettingsData::SaveMdiHistory();
    EXPECT_EQ(MySettingsInstance->getValue("mdiHistory0"), "G0 X10");
    // The id follows the text after a bar; a typed line is stored without one.
    EXPECT_EQ(MySettingsInstance->getValue("mdiHistory1"), "//Machine/Home|12");
    // With saveDelay at 0 a change is written at once unless saving is held, so a missing file
    // shows that SaveMdiHistory held it.
    EXPECT_FALSE(MySettingsInstance->GetFile().existsAsFile()) << "the history is written by the settings save only";
    // The hold must be released afterwards, or later changes would not be saved.
    EXPECT_FALSE(MySettingsInstance->doNotSave);

    const std::vector<Line> saved = panel.lines;
    // Loading has to replace what the panel holds, not add to it.
    panel.lines = { { "left over", 0 } };
    SettingsData::LoadMdiHistory();
    EXPECT_EQ(panel.lines, saved) << "a typed line starting with // must not be lost";
}

struct StoredCase
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    std::vector<Line> expected;
};

// A stored command is kept only if its id still exists and still has the stored text. Id 12 is now
// Machine/Home, so "//Machine/Park|12" is dropped, while "//Program/Run|40" stays and loses its
// suffix. The stored count is only an upper bound, so a huge one must neither add lines nor keep
// the loader busy.
TEST_F(MdiHistory, StoredLinesLoadAsTheyStillMeanSomething)
{
    const std::vector<StoredCase> cases = {
        { "count beyond the lines present", { { "mdiHistoryCount", "5" }, { "mdiHistory0", "G0 X1" }, { "mdiHistory1", "G0 X2" } },
          { { "G0 X1", 0 }, { "G0 X2", 0 } } },
        { "lines beyond the count are left over", { { "mdiHistoryCount", "1" }, { "mdiHistory0", "G0 X1" }, { "mdiHistory5", "G0 X9" } },
          { { "G0 X1", 0 } } },
        { "a command whose text changed is dropped", { { "mdiHistoryCount", "2" }, { "mdiHistory0", "//Machine/Park|12" }, { "mdiHistory1", "//Program/Run|40" } },
          { { "//Program/Run", 40 } } },
        { "a command that no longer exists is dropped", { { "mdiHistoryCount", "1" }, { "mdiHistory0", "//Gone|77" } }, {} },
        { "id 0 is no command", { { "mdiHistoryCount", "1" }, { "mdiHistory0", "//Machine/Home|0" } }, {} },
        { "a quoted bar is no separator", { { "mdiHistoryCount", "1" }, { "mdiHistory0", "//\"a|b\"|12" } }, {} },
        { "empty lines are skipped", { { "mdiHistoryCount", "3" }, { "mdiHistory0", "" }, { "mdiHistory1", "M3" } }, { { "M3", 0 } } },
        { "a damaged count", { { "mdiHistoryCount", "2147483647" }, { "mdiHistory0", "M5" } }, { { "M5", 0 } } },
    };
    for (const auto& c : cases)
    {
        // Keys of the previous case would otherwise remain and could be loaded as lines of this
        // one.
        MySettingsInstance->clear();
        for (const auto& kv : c.keys) Store(kv.first, kv.second);
        SettingsData::LoadMdiHistory();
        EXPECT_EQ(panel.lines, c.expected) << c.what;
    }
}

}  // namespace
