// The dialog host: one remembered centre for every dialog that asks for it,
// sizes falling back to the content's and then to 320 x 240.
#include "gui/MyDocumentWindow.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
// Each test starts with no remembered centre, and the two stored coordinates are put back at the
// end.
struct DialogHost : ::testing::Test
{
    int savedX = 0, savedY = 0;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        savedX = SettingsDataInstance.displayDlgX;
        savedY = SettingsDataInstance.displayDlgY;
        // -1 in both coordinates stands for no remembered position, which is also what the test
        // without remembering checks for afterwards.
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
    // The tests create windows with new and do not delete them: closing a window also leads to its
    // deletion, so the pointer is not used after CloseWithResult.
    auto* first = new MyDocumentWindow(nullptr, new juce::Component(), true, false, false, false, 300, 200, true);
    first->setTopLeftPosition(100, 80);
    // Worked out from the window's real bounds, since a title bar or border may make it larger
    // than the 300 x 200 asked for.
    const juce::Point<int> centre(first->getX() + first->getWidth() / 2, first->getY() + first->getHeight() / 2);
    first->CloseWithResult(0);
    EXPECT_EQ(SettingsDataInstance.displayDlgX, centre.x);
    EXPECT_EQ(SettingsDataInstance.displayDlgY, centre.y);

    // A different size on purpose: only a window placed by its centre, not by its top left corner,
    // can match the first one.
    auto* second = new MyDocumentWindow(nullptr, new juce::Component(), true, false, false, false, 500, 300, true);
    // Halving an odd width or height loses half a pixel, hence the tolerance of 1.
    EXPECT_NEAR(second->getBounds().getCentreX(), centre.x, 1);
    EXPECT_NEAR(second->getBounds().getCentreY(), centre.y, 1);
    second->CloseWithResult(0);
}

TEST_F(DialogHost, AWindowThatDoesNotRememberLeavesThePositionAlone)
{
    // Neither the arguments nor the bare component give a size, so both sides have to fall back to
    // 320 x 240.
    auto* window = new MyDocumentWindow(nullptr, new juce::Component(), true, true, false, true, 0, 0, false);
    EXPECT_EQ(window->getContentComponent()->getWidth(), 320);
    EXPECT_EQ(window->getContentComponent()->getHeight(), 240);
    window->CloseWithResult(0);
    EXPECT_EQ(SettingsDataInstance.displayDlgX, -1);
    EXPECT_EQ(SettingsDataInstance.displayDlgY, -1);
}

namespace
{
// A dialog's content with a Cancel button (marked for Escape) and a text field.
struct CancelForm : juce::Component, juce::Button::Listener
{
    juce::TextButton cancel { "Cancel" };
    juce::TextEditor field;
    MyDocumentWindow* window = nullptr;
    int cancelled = 0;
    explicit CancelForm(bool withCancel)
    {
        setSize(200, 100);
        if (withCancel)
        {
            // The ID is how the window recognises this button as its Cancel. Without it, Escape
            // would find nothing to press.
            cancel.setComponentID(MyDocumentWindow::cancelId);
            cancel.addListener(this);
            cancel.setBounds(10, 60, 80, 24);
            addAndMakeVisible(cancel);
        }
        field.setBounds(10, 10, 150, 24);
        addAndMakeVisible(field);
    }
    void buttonClicked(juce::Button*) override
    {
        ++cancelled;
        // The 1 given here is what the callback passed to Show receives, so a test can tell this
        // path from a plain close.
        if (window != nullptr) window->CloseWithResult(1);
    }
};
}

// At rest (no engine here) Escape is the dialog's Cancel, also with the
// keyboard in a text field that would otherwise swallow the key; a window
// without a Cancel keeps its content.
TEST_F(DialogHost, EscapePressesTheDialogsCancel)
{
    // closes is the expected outcome. It follows withCancel alone; where the keyboard focus sits
    // must make no difference.
    struct Case { bool withCancel; bool focusInField; bool closes; };
    for (const Case c : { Case { true, false, true }, Case { true, true, true }, Case { false, false, false },
                          Case { false, true, false } })
    {
        SCOPED_TRACE(juce::String(c.withCancel ? "Cancel" : "no Cancel") + (c.focusInField ? ", in the field" : ""));
        auto* form = new CancelForm(c.withCancel);
        auto* window = new MyDocumentWindow(nullptr, form, true, false, false, false, 0, 0, false);
        form->window = window;
        // Turns null when the window is deleted. After the key press it is the one pointer that
        // may still be asked, as the raw one may be stale.
        juce::Component::SafePointer<MyDocumentWindow> alive(window);
        // No close in this test uses -1, so a result that is still -1 means the callback has not
        // run.
        int result = -1;
        window->Show("Test", [&result](int r) { result = r; });
        // Lets the window come up first, since a field can take the keyboard only once it is
        // showing.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        if (c.focusInField) form->field.grabKeyboardFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        ASSERT_NE(window->getPeer(), nullptr);
        // Handed to the native window's peer, so the key travels JUCE's normal route through the
        // focused component, including a text field that might keep it.
        window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        // Waits up to 50 turns of 10 ms and ends as soon as the window is gone. Cases that should
        // stay open skip the wait.
        for (int i = 0; i < 50 && alive != nullptr && c.closes; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(alive == nullptr, c.closes);
        EXPECT_EQ(result, c.closes ? 1 : -1);
        // Only the cases without a Cancel get here with a window. It is closed by hand, and the
        // loop then runs while result, which the callback holds by reference, is still in scope.
        if (alive != nullptr) alive->CloseWithResult(0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
}

TEST_F(DialogHost, FindsOnlyAShowingEnabledCancel)
{
    auto* form = new CancelForm(true);
    auto* window = new MyDocumentWindow(nullptr, form, true, false, false, false, 0, 0, false);
    window->ShowNonModal("Test");
    EXPECT_EQ(window->FindCancelButton(), &form->cancel);
    form->cancel.setEnabled(false);
    EXPECT_EQ(window->FindCancelButton(), nullptr);
    // Enabled again before it is hidden, so that being invisible is the only reason left for not
    // finding it.
    form->cancel.setEnabled(true);
    form->cancel.setVisible(false);
    EXPECT_EQ(window->FindCancelButton(), nullptr);
    window->CloseWithResult(0);
}
