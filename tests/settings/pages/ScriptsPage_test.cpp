// The scripts page: script names, one choice at a time, and "Edit Script"
// creating the file from the built-in script and opening it.
#include "PageTestSupport.h"
#include "SettingsTestSupport.h"
#include "TempFolderTest.h"
#include "settings/pages/Form_Settings_ProgramOptionsScripts.h"

using namespace page_test;
using Scripts = Form_Settings_ProgramOptionsScripts;

namespace
{
// Runs the scripts page on a temporary profile folder, with a fake command table and a fake script
// source that knows two built-in scripts and records what would be opened. The fixture puts the
// folder into the live settings record and publishes both fakes before a test builds the page, and
// it takes them back afterwards. The tests follow a command from its menu path to a file name, and
// from there to the file that Edit Script writes and opens.
struct FakeScripts : ScriptFileSource
{
    std::vector<juce::String> opened;
    std::string DefaultCommandScript(int id) const override { return id == 895 ? "G28\n" : ""; }
    std::string DefaultMCodeScript(int n) const override { return n == 6 ? "; tool change\n" : ""; }
    void Open(const juce::String& url) override { opened.push_back(url); }
};

struct ScriptsFixture : TempFolderTest
{
    settings_test::FakeCommandTable table;
    FakeScripts scripts;
    SettingsData live;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Saved before the folder and name are overwritten, since TearDown copies this record
        // back.
        std::memcpy(&live, &SettingsDataInstance, sizeof live);
        // The temporary folder itself plays the profile: its parent goes into profilesFolder and
        // its own name into profileName.
        const juce::String folder = dir.getParentDirectory().getFullPathName() + "/";
        // copyToUTF32 takes the buffer size in bytes, not characters, so sizeof of the whole array
        // is the limit.
        folder.copyToUTF32((juce::CharPointer_UTF32::CharType*) SettingsDataInstance.profilesFolder,
                           sizeof SettingsDataInstance.profilesFolder);
        dir.getFileName().copyToUTF32((juce::CharPointer_UTF32::CharType*) SettingsDataInstance.profileName,
                                      sizeof SettingsDataInstance.profileName);
        table.Add(879, "@Machine/Move", "Move");
        table.Add(895, "Machine/Move/To G28", "To G28");
        table.Add(274, "@Machine/Tools", "Tools");
        table.Add(276, "@Machine/Tools/Change", "Change");
        CommandBindingTableInstance = &table;
        ScriptFileSourceInstance = &scripts;
    }
    void TearDown() override
    {
        CommandBindingTableInstance = nullptr;
        ScriptFileSourceInstance = nullptr;
        std::memcpy(&SettingsDataInstance, &live, sizeof live);
        TempFolderTest::TearDown();
    }
};
}

TEST(ScriptsPage, ScriptNamesFollowTheMenuPath)
{
    // The leading Machine part leaves only an underscore, later slashes become dots and spaces
    // become underscores. Brackets and question marks are dropped, but dots stay, so "To ..." ends
    // as "To_...".
    const std::pair<const char*, const char*> cases[] = {
        { "Machine/Move/Axis To Zero/X", "_Move.Axis_To_Zero.X" },
        { "@Machine/Tools/Change", "_Tools.Change" },
        { "Machine/Move/To ...", "_Move.To_..." },
        { "//Machine/Measure/Measure (Circle) Center?", "_Measure.Measure_Circle_Center" },
    };
    for (const auto& c : cases) EXPECT_EQ(juce::String(c.second), Scripts::ScriptName(c.first)) << c.first;
}

TEST_F(ScriptsFixture, EditScriptWritesTheBuiltInScriptOnceAndOpensIt)
{
    SettingsData copy = Defaults(0);
    PageHost host(copy, "503 Program Options:Scripts");
    auto* page = dynamic_cast<Scripts*>(host.Page());
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(juce::String("Move"), page->heading[1].getText());
    EXPECT_EQ(juce::String("Move/To G28"), page->command[1].getItemText(1));

    page->OnButtonClicked(&page->edit[1]);  // "---": nothing
    EXPECT_TRUE(scripts.opened.empty());

    Pick(page->command[1], 895);
    Pick(page->command[8], 6);  // a choice elsewhere clears the Move group
    EXPECT_EQ(-1, page->command[1].getSelectedId());
    page->OnButtonClicked(&page->edit[8]);
    const juce::File m6 = dir.getChildFile("Scripts/M6.gcode");
    EXPECT_EQ(juce::String("; tool change\n"), m6.loadFileAsString());
    ASSERT_EQ(1u, scripts.opened.size());
    EXPECT_EQ("file:" + m6.getFullPathName(), scripts.opened[0]);

    Pick(page->command[1], 895);
    const juce::File g28 = dir.getChildFile("Scripts/_Move.To_G28.gcode");
    // The file is there before Edit Script is pressed, so the page meets a script with content: it
    // must open it without writing.
    ASSERT_TRUE(g28.replaceWithText("; mine\n", false, false, "\n"));
    page->OnButtonClicked(&page->edit[1]);
    EXPECT_EQ(juce::String("; mine\n"), g28.loadFileAsString());  // the user's script is kept
    EXPECT_EQ(2u, scripts.opened.size());
    ASSERT_TRUE(g28.replaceWithText("", false, false, "\n"));
    page->OnButtonClicked(&page->edit[1]);
    EXPECT_EQ(juce::String("G28\n"), g28.loadFileAsString());  // an empty one is filled
}
