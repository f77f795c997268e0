// The dialog host: one remembered centre for every dialog that asks for it,
// sizes falling back to the content's and then to 320 x 240.
#include "gui/MyDocumentWindow.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
struct DialogHost : ::testing::Test
{
    int savedX = 0, savedY = 0;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        savedX = SettingsDataInstance.displayDlgX;
        savedY = SettingsDataInstance.displayDlgY;
        SettingsDataInstance.displayDlgX = SettingsDataInstance.displayDlgY = -1;
    }
    void TearDown() override
    {
        // Windows that were not modal are deleted from the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        SettingsDataInstance.displayDlgX = savedX;
        SettingsDataInstance.displayDlgY = savedY;
    }
};
}

TEST_F(DialogHost, ClosingRemembersTheCentreForTheNextDialog)
{
    auto* first = new MyDocumentWindow(nullptr, new juce::Component(), true, false, false, false, 300, 200, true);
    first->setTopLeftPosition(100, 80);
    const juce::Point<int> centre(first->getX() + first->getWidth() / 2, first->getY() + first->getHeight() / 2);
    first->CloseWithResult(0);
    EXPECT_EQ(SettingsDataInstance.displayDlgX, centre.x);
    EXPECT_EQ(SettingsDataInstance.displayDlgY, centre.y);

    auto* second = new MyDocumentWindow(nullptr, new juce::Component(), true, false, false, false, 500, 300, true);
    EXPECT_NEAR(second->getBounds().getCentreX(), centre.x, 1);
    EXPECT_NEAR(second->getBounds().getCentreY(), centre.y, 1);
    second->CloseWithResult(0);
}

TEST_F(DialogHost, AWindowThatDoesNotRememberLeavesThePositionAlone)
{
    auto* window = new MyDocumentWindow(nullptr, new juce::Component(), true, true, false, true, 0, 0, false);
    EXPECT_EQ(window->getContentComponent()->getWidth(), 320);
    EXPECT_EQ(window->getContentComponent()->getHeight(), 240);
    window->CloseWithResult(0);
    EXPECT_EQ(SettingsDataInstance.displayDlgX, -1);
    EXPECT_EQ(SettingsDataInstance.displayDlgY, -1);
}
