/*
 * Builds a dialog window around a content component, shows it modally or not, and deletes it once
 * it has closed. The close button goes through RequestClose, which asks a content that is a
 * ClosingGuard before CloseWithResult stores the position and ends the window. Escape arrives in
 * keyPressed, from the window itself or from a text field it listens to, and becomes a click on
 * the content's Cancel button. Fields that appear later are picked up when the keyboard focus
 * moves to them.
 */
#include "gui/MyDocumentWindow.h"
#include "gui/MainForm.h"
#include "core/ThemeColourTable.h"
#include "core/SettingsData.h"
#include "gui/StopKeys.h"

MyDocumentWindow::MyDocumentWindow(MainForm*, juce::Component* ownedContent, bool alwaysOnTop, bool resizable,
                                   bool productTitle, bool allButtons, int width, int height, bool remember)
    : juce::DocumentWindow(productTitle ? "Vantrello" : "", ThemeColourTable::Current(16),
                           resizable && allButtons ? juce::DocumentWindow::allButtons
                                                   : juce::DocumentWindow::closeButton,
                           true),
      rememberPosition(remember)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setAlwaysOnTop(alwaysOnTop);
    setUsingNativeTitleBar(false);
    setTitleBarHeight(SettingsDataInstance.displayMenuDlgSize);
    setTitleBarTextCentred(false);
    setResizable(resizable, resizable);
    setResizeLimits(170, 132, 10000, 10000);
    // Zero means "not given". A content 500 wide makes the width 500; a content that has no size
    // yet leaves it 0, and the next line makes it 320.
    if (width == 0) width = ownedContent != nullptr ? ownedContent->getWidth() : 0;
    if (width == 0) width = 320;
    if (height == 0) height = ownedContent != nullptr ? ownedContent->getHeight() : 0;
    if (height == 0) height = 240;
    content = ownedContent;
    if (content != nullptr)
    {
        content->setSize(width, height);
        // Non-owned, because the destructor deletes the content itself. The window fits itself
        // around the content, so the content must have its size before this call.
        setContentNonOwned(content, true);
    }
    else
        setSize(width, height);
    const SettingsData& s = SettingsDataInstance;
    // The stored pair is a centre, so dialogs of different sizes open around the same point.
    // Placing by centre needs the final size, which is why it comes after the content is set.
    if (rememberPosition && s.displayDlgX >= 0 && s.displayDlgY >= 0)
        setCentrePosition(s.displayDlgX, s.displayDlgY);
    else
        centreWithSize(getWidth(), getHeight());
    addKeyListener(this);
    if (content != nullptr) ListenToTextFields(*content);
    // A modal window gets the keys when nothing inside it has the keyboard.
    StopKeys::Attach(*this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

MyDocumentWindow::MyDocumentWindow(MainForm* owner, juce::Component* ownedContent, int flags)
    : MyDocumentWindow(owner, ownedContent, true, (flags & Resizable) != 0, false, false, 0, 0, true)
{
}

MyDocumentWindow::~MyDocumentWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    removeKeyListener(this);
    // The base class lets go of its pointer before the content is deleted.
    clearContentComponent();
    delete content;
}

void MyDocumentWindow::Show(const juce::String& title, std::function<void(int)> onClose)
{
    setName(title);
    setVisible(true);
    // The final argument asks for deletion on dismissal, so the window must have been created with
    // new.
    enterModalState(true, juce::ModalCallbackFunction::create([onClose](int result) {
                        if (onClose) onClose(result);
                    }),
                    true);
}

void MyDocumentWindow::ShowNonModal(const juce::String& title)
{
    setName(title);
    setVisible(true);
}

void MyDocumentWindow::CloseWithResult(int result)
{
    if (rememberPosition)
    {
        // A window at x 100 that is 400 wide stores 300.
        SettingsDataInstance.displayDlgX = getX() + getWidth() / 2;
        SettingsDataInstance.displayDlgY = getY() + getHeight() / 2;
    }
    // Leaving the modal state runs the caller's callback and, as the window
    // was made modal with delete-when-dismissed, deletes it.
    if (isCurrentlyModal(false))
    {
        exitModalState(result);
        return;
    }
    // A second call before the message loop runs must not queue a second deletion. The safe
    // pointer covers a window deleted by someone else meanwhile: it turns null, and deleting null
    // does nothing.
    if (closing) return;
    closing = true;
    setVisible(false);
    juce::Component::SafePointer<MyDocumentWindow> self(this);
    juce::MessageManager::callAsync([self] { delete self.getComponent(); });
}

void MyDocumentWindow::closeButtonPressed()
{
    RequestClose(ClosingGuard::Closing::Window, {});
}

bool MyDocumentWindow::RequestClose(ClosingGuard::Closing why, std::function<void()> closed)
{
    // Null content or one that is no ClosingGuard gives a null cast and closes at once. This
    // method never runs `closed` itself; on true the caller goes on by the return value.
    if (auto* guard = dynamic_cast<ClosingGuard*>(content))
        if (!guard->ReadyToClose(why, std::move(closed))) return false;
    CloseWithResult(0);
    return true;
}

juce::Button* MyDocumentWindow::FindCancelButton() const
{
    if (content == nullptr) return nullptr;
    // Depth first, and the first match wins. A Cancel that is hidden or disabled does not end the
    // search.
    std::function<juce::Button*(juce::Component&)> find = [&](juce::Component& c) -> juce::Button* {
        if (auto* b = dynamic_cast<juce::Button*>(&c))
            if (b->getComponentID() == cancelId && b->isShowing() && b->isEnabled()) return b;
        for (juce::Component* child : c.getChildren())
            if (juce::Button* found = find(*child)) return found;
        return nullptr;
    };
    return find(*content);
}

void MyDocumentWindow::ListenToTextFields(juce::Component& root)
{
    if (dynamic_cast<juce::TextEditor*>(&root) != nullptr)
    {
        // Listeners are asked last-added first, so StopKeys, attached second, hears a key before
        // this window. Repeating this for a known field is harmless, as JUCE keeps a listener
        // once.
        root.addKeyListener(this);
        StopKeys::Attach(root);
    }
    for (juce::Component* child : root.getChildren()) ListenToTextFields(*child);
}

void MyDocumentWindow::globalFocusChanged(juce::Component* focused)
{
    // Fields made on demand (a label being edited) join when they take the keyboard.
    if (focused != nullptr && focused != this && isParentOf(focused)) ListenToTextFields(*focused);
}

bool MyDocumentWindow::canModalEventBeSentToComponent(const juce::Component* target)
{
    return StopKeys::IsStopButton(target);
}

bool MyDocumentWindow::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    // The stop keys were heard first (StopKeys); what is left of Escape is Cancel.
    if (!key.isKeyCode(juce::KeyPress::escapeKey)) return false;
    if (juce::Button* cancel = FindCancelButton())
    {
        // The click is posted, not run here, so the dialog is not deleted while its key is still
        // being handled.
        cancel->triggerClick();
        return true;
    }
    // No Cancel to answer: the key goes on to the field that has the keyboard.
    return false;
}
