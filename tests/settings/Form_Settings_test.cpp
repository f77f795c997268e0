// The settings dialog on a copy of the settings record: page selection, the
// OK and Cancel contract inside a hosting window, and "Keys.txt".
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include "settings/widgets/MySlider.h"
#include "core/SettingsData.h"
#include "SettingsTestSupport.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>

using settings_test::Pump;

namespace
{
// A page that writes the chart resolution into the copy as the user types.
struct ResolutionPage : Form_SettingsBase, MyBaseComp::Listener
{
    MySlider resolution;
    explicit ResolutionPage(Form_Settings* d) : Form_SettingsBase(d, "Display")
    {
        resolution.SetRange(0, 100, 0.01, 0, 0, 0.1);
        resolution.SetValue(settings->displayResolution);
        resolution.SetListener(this);
        addAndMakeVisible(resolution);
    }
    void OnDoubleChanged(MyBaseComp*, double v) override { settings->displayResolution = v; }
};

// Puts a known settings record and command table in the globals the dialog works on, with the
// profile folder pointing at the test's temporary folder. Each test gets its own copy of the
// record for the dialog to edit, and TearDown puts the live one back.
struct DialogFixture : TempFolderTest
{
    SettingsData saved {};
    SettingsData copy {};
    settings_test::FakeCommandTable table;
    // The dialog is never handed these entries: it lists them for as long as they live, which is
    // why the fixture holds them until TearDown.
    std::vector<std::unique_ptr<SettingsPageList>> pages;
    juce::File keys;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::memcpy(&saved, &SettingsDataInstance, sizeof saved);
        const juce::String folder = dir.getParentDirectory().getFullPathName() + "/";
        // The folder and the name are stored apart and together give the temporary folder, where
        // the dialog then writes "Keys.txt". JUCE takes the limit in bytes, terminator included,
        // so sizeof is right here and an element count would cut the text short.
        folder.copyToUTF32((juce::CharPointer_UTF32::CharType*) SettingsDataInstance.profilesFolder,
                           sizeof SettingsDataInstance.profilesFolder);
        dir.getFileName().copyToUTF32((juce::CharPointer_UTF32::CharType*) SettingsDataInstance.profileName,
                                      sizeof SettingsDataInstance.profileName);
        SettingsDataInstance.displayResolution = 0.1;
        SettingsDataInstance.displayDoEval = 1;
        keys = dir.getChildFile("Keys.txt");
        // A key holds its modifiers in the upper 32 bits and the key code in the lower: 2 above
        // 0x53 is Ctrl+S. Print has no key but an MDI text and an input pin, so both kinds of line
        // occur in the file.
        table.Add(200, "File/Save", "Save", ((2LL << 32) | 0x53));
        table.Add(201, "File/Print", "Print", 0, "M3", 0x103);
        CommandBindingTableInstance = &table;
        for (const char* c : { "00 General", "01 Connection", "02 User Interface" })
            pages.push_back(std::make_unique<SettingsPageListStore<ResolutionPage>>(c));
        // Taken last, so that the copy starts out equal to the live record with all the changes
        // made above.
        std::memcpy(&copy, &SettingsDataInstance, sizeof copy);
    }
    void TearDown() override
    {
        // The page entries and the table pointer go before the fixture's members are destroyed, so
        // no global is left pointing at a dead table.
        pages.clear();
        CommandBindingTableInstance = nullptr;
        std::memcpy(&SettingsDataInstance, &saved, sizeof saved);
        TempFolderTest::TearDown();
    }

    // Runs the dialog in a modal window, lets `act` press a button, and
    // answers the window's result (-1 when it never closed).
    int RunInWindow(const std::function<void(Form_Settings&)>& act)
    {
        int closedWith = -1;
        auto* form = new Form_Settings(&copy);
        auto* window = new juce::DocumentWindow("Vantrello Settings", juce::Colours::grey, 0);
        // The window owns the form from here on, so the form must not be deleted or used once the
        // window is gone.
        window->setContentOwned(form, false);
        window->setSize(780, Form_Settings::WindowHeightFor(0));
        window->setVisible(true);
        // The last argument makes the window delete itself when its modal state ends. Only a
        // window that never closed is left to be deleted by hand below.
        window->enterModalState(true, juce::ModalCallbackFunction::create([&](int r) { closedWith = r; }), true);
        act(*form);
        // triggerClick only posts the click. Without running the message loop here the button's
        // action and the modal callback would not have happened yet, and the result would still be
        // -1.
        Pump(100);
        if (closedWith == -1) delete window;
        return closedWith;
    }
};
}

TEST_F(DialogFixture, StartPageIsLimitedToTheList)
{
    SettingsDataInstance.settingsPageNumber = 40;
    Form_Settings form(&copy);
    // Three pages give rows 0 to 2, so 40 becomes 2, and the limited number is written back to the
    // live record.
    EXPECT_EQ(2, SettingsDataInstance.settingsPageNumber);
    ASSERT_NE(nullptr, form.GetCurrentPage());
    EXPECT_EQ(juce::String("02 User Interface"), form.GetCurrentPage()->getName());
    form.SelectPage(7);  // not a row: nothing happens
    EXPECT_EQ(juce::String("02 User Interface"), form.GetCurrentPage()->getName());
    form.SelectPage(0);
    // The chosen page goes into the live record as well as the copy, unlike an edit on a page,
    // which reaches the copy alone.
    EXPECT_EQ(0, SettingsDataInstance.settingsPageNumber);
    EXPECT_EQ(0, copy.settingsPageNumber);
}

TEST_F(DialogFixture, CancelLeavesLiveSettingsAndKeysUntouched)
{
    ASSERT_TRUE(keys.replaceWithText("File/Save=83\n", false, false, "\n"));
    SettingsData before;
    // Copied byte by byte, padding included, because the comparison below is a memcmp over the
    // whole record.
    std::memcpy(&before, &SettingsDataInstance, sizeof before);
    const int result = RunInWindow([](Form_Settings& f) {
        auto* page = dynamic_cast<ResolutionPage*>(f.GetCurrentPage());
        // The comma is accepted as a decimal separator: "2,5" arrives in the copy as 2.5.
        page->resolution.GetTextBox()->setText("2,5", juce::sendNotificationSync);
        f.GetCancelButton().triggerClick();
    });
    EXPECT_EQ(1, result);
    EXPECT_DOUBLE_EQ(2.5, copy.displayResolution);  // the edit went into the copy only
    EXPECT_EQ(0, std::memcmp(&before, &SettingsDataInstance, sizeof before));
    EXPECT_EQ(juce::String("File/Save=83\n"), keys.loadFileAsString());
    EXPECT_EQ(0, table.rebuilds);
}

TEST_F(DialogFixture, OkWritesKeysAndClosesWithTwo)
{
    const int result = RunInWindow([](Form_Settings& f) {
        // Changes the dialog's row only. The table still has Ctrl+S until OK has been handled.
        f.GetBinding(0)->key = ((1LL << 32) | 0x41);  // Shift+A instead of Ctrl+S
        f.GetOkButton().triggerClick();
    });
    EXPECT_EQ(2, result);
    // A binding with nothing but a key is written as the bare number, here 4294967361 (2^32 + 65).
    // With an MDI text or a pin, all three fields are written, the pin in decimal: 0x103 is 259.
    EXPECT_EQ("File/Save=" + juce::String(((1LL << 32) | 0x41)) + "\nFile/Print=0/\"M3\"/259\n", keys.loadFileAsString());
    EXPECT_EQ(1, table.rebuilds);
    EXPECT_EQ(((1LL << 32) | 0x41), table.items[200].key);
    EXPECT_FALSE(keys.getSiblingFile("Keys.txt.tmp").exists());
}

TEST_F(DialogFixture, FailedKeysWriteKeepsFileAndBindings)
{
    ASSERT_TRUE(keys.replaceWithText("File/Save=83\n", false, false, "\n"));
    // Nothing can be written beside it: every temporary name this process
    // would take next is a folder already.
    for (int n = 1; n <= 2000; ++n)
        ASSERT_TRUE(keys.getSiblingFile("Keys.txt.tmp" + juce::String(::getpid()) + "_" + juce::String(n)).createDirectory());
    Form_Settings form(&copy);
    form.GetBinding(0)->key = 65;
    form.GetOkButton().triggerClick();
    Pump();
    EXPECT_FALSE(form.GetLastWriteError().isEmpty());
    EXPECT_EQ(juce::String("File/Save=83\n"), keys.loadFileAsString());
    // The file comes before the table: when it can't be written, the new key 65 does not reach the
    // table and nothing is rebuilt, so both still agree with what was there before.
    EXPECT_EQ(((2LL << 32) | 0x53), table.items[200].key);
    EXPECT_EQ(0, table.rebuilds);
}

TEST_F(DialogFixture, OkWithoutWindowWritesButClosesNothing)
{
    Form_Settings form(&copy);
    form.GetOkButton().triggerClick();
    Pump();
    EXPECT_EQ(0, form.GetResult());
    EXPECT_TRUE(keys.existsAsFile());
}

TEST_F(DialogFixture, WithoutCommandTableKeysIsNeverEmptied)
{
    ASSERT_TRUE(keys.replaceWithText("File/Save=83\n", false, false, "\n"));
    // Cleared before the form is made, since the form takes its rows from the table. Without rows
    // the file's text would be empty, and OK must then leave the existing file alone.
    CommandBindingTableInstance = nullptr;
    Form_Settings form(&copy);
    EXPECT_EQ(0, form.GetBindingCount());
    form.GetOkButton().triggerClick();
    Pump();
    EXPECT_EQ(juce::String("File/Save=83\n"), keys.loadFileAsString());
}

TEST_F(DialogFixture, KinematicsParamsOfUnknownIdsAreIgnored)
{
    Form_Settings form(&copy);
    // Starts with a value in it, to show that the call empties the vector instead of leaving the
    // caller's old contents.
    std::vector<double> out { 9 };
    form.GetKinematicsParams(1, out);
    EXPECT_TRUE(out.empty());  // the trivial kinematics has no parameters
    form.SetKinematicsParams(77, { 1, 2 });
    form.GetKinematicsParams(77, out);
    EXPECT_TRUE(out.empty());
    form.ApplyKinematicsParams();
}

TEST(Form_SettingsWindow, HeightFollowsTheDisplay)
{
    // The pairs sit on the limits: a display of exactly 1000 still gets 600, and 481 gets 480
    // where 480 gets only 400. An unknown height of 0 falls to the smallest window.
    struct Case { int display, height; } cases[] = { { 1080, 750 }, { 1000, 600 }, { 768, 600 }, { 600, 480 },
                                                      { 481, 480 }, { 480, 400 }, { 0, 400 } };
    for (const auto& c : cases) EXPECT_EQ(c.height, Form_Settings::WindowHeightFor(c.display)) << c.display;
}
