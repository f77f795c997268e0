// The main form's side of the settings dialog: one window at a time, and what
// OK and Cancel leave in the live record and the settings file.
#include "gui/MainForm.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace
{
// Runs during static initialisation, before any test. JUCE takes the program for a standalone
// application as soon as this factory pointer is set; the factory itself creates nothing.
const bool factorySet = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// Gives each test its own settings file in a temporary folder, with the live record and the file
// both starting from a resolution of 0.1.
struct SettingsCloseTest : TempFolderTest
{
    std::unique_ptr<MySettings> store;
    SettingsData saved {};
    juce::File file;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::memcpy(&saved, &SettingsDataInstance, sizeof saved);
        file = dir.getChildFile("Settings.settings");
        store = std::make_unique<MySettings>(file, "Settings");
        // The tests read the file straight after closing the dialog, so a save must not be put
        // off.
        store->saveDelay = 0;
        // The global has to point at this store before Load and Save run. TearDown clears it
        // before destroying the store, so it is not left dangling.
        MySettingsInstance = store.get();
        SettingsData::Load();
        SettingsDataInstance.displayResolution = 0.1;
        SettingsData::Save();
    }
    void TearDown() override
    {
        MySettingsInstance = nullptr;
        store.reset();
        std::memcpy(&SettingsDataInstance, &saved, sizeof saved);
        TempFolderTest::TearDown();
    }
    // Counts top-level windows by their title, which shows a duplicate that the form itself might
    // not know about.
    int OpenSettingsWindows()
    {
        int n = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Desktop::getInstance().getComponent(i)->getName() == "Vantrello Settings") ++n;
        return n;
    }
};
}

TEST_F(SettingsCloseTest, OnlyOkReplacesAndSavesTheLiveRecord)
{
    MainForm form;
    const juce::String before = file.loadFileAsString();
    SettingsData copy(SettingsDataInstance);
    copy.displayResolution = 2.5;

    // Results 1 and 0 both carry a changed copy, and neither may let the 2.5 through to the record
    // or the file.
    form.OnSettingsClosed(1, copy);
    form.OnSettingsClosed(0, copy);
    EXPECT_DOUBLE_EQ(0.1, SettingsDataInstance.displayResolution);
    EXPECT_EQ(before, file.loadFileAsString());

    // Result 2 is OK, the one that takes the copy over and saves it.
    form.OnSettingsClosed(2, copy);
    EXPECT_DOUBLE_EQ(2.5, SettingsDataInstance.displayResolution);
    EXPECT_TRUE(file.loadFileAsString().contains("<displayResolution>2.5000"));
}

TEST_F(SettingsCloseTest, OneSettingsWindowAtATimeAndCancelKeepsTheRecord)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    MainForm form;
    form.ShowSettings();
    // Asked for while the first window is still open, so the count below must stay at 1.
    form.ShowSettings();
    EXPECT_TRUE(form.IsSettingsOpen());
    EXPECT_EQ(1, OpenSettingsWindows());
    // ShowSettings hands back no window, so it is found as the component that is modal at the
    // moment.
    auto* window = dynamic_cast<juce::DocumentWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(nullptr, window);
    // JUCE delivers the end of a modal state through the message loop, so the loop has to run
    // before the form can know that its dialog has closed.
    window->exitModalState(1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_FALSE(form.IsSettingsOpen());
    EXPECT_EQ(0, OpenSettingsWindows());
    EXPECT_DOUBLE_EQ(0.1, SettingsDataInstance.displayResolution);
}
