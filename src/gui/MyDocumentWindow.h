#pragma once
// The window every dialog is shown in. It owns its content, takes its
// colours from the theme, may remember where the user left it (one centre
// for every dialog, `displayDlgX`/`displayDlgY`), runs modally and tells its
// creator once, with the modal result, when it has closed; then it deletes
// itself.
//
// Escape is the dialog's Cancel: the window presses the descendant button
// whose component ID is "cancel" (a window without one ignores Escape, so an
// editor never loses its text to a stray key). While a program, a jog or a
// script moves the machine, the stop keys act from the dialog too (StopKeys),
// and an emergency stop then cancels the dialog the same way. Text fields
// would swallow Escape, so the window hears their keys first. While a modal
// dialog is up, the toolbars' stop buttons still take clicks.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class MainForm;

/// A window's content that holds work of its own (an editor's text): the
/// window's close button, and the application's quit, ask it first.
class ClosingGuard
{
public:
    enum class Closing
    {
        Window,   ///< the window's close button: the application goes on
        Quit      ///< the application is quitting: what stays in memory is lost
    };
    virtual ~ClosingGuard() = default;
    /// True: the window closes now. False: it stays; the content may ask the
    /// user, close the window itself later (CloseWithResult) and then run
    /// `closed`; when the user keeps the window, `closed` never runs.
    virtual bool ReadyToClose(Closing why, std::function<void()> closed) = 0;
};

class MyDocumentWindow : public juce::DocumentWindow, private juce::KeyListener, private juce::FocusChangeListener
{
public:
    enum Flags
    {
        None = 0,
        Resizable = 1
    };

    /// Takes ownership of `content`. A width or height of 0 takes the
    /// content's, then 320 x 240. `owner` is not used.
    MyDocumentWindow(MainForm* owner, juce::Component* content, bool alwaysOnTop, bool resizable,
                     bool productTitle, bool allButtons, int width, int height, bool rememberPosition);
    /// The program dialogs' form: on top, close button only, size from the
    /// content, position remembered.
    MyDocumentWindow(MainForm* owner, juce::Component* content, int flags);
    ~MyDocumentWindow() override;

    /// Sets the title, makes the window visible and modal. `onClose` runs with
    /// the modal result when the window closes; the window deletes itself
    /// right after.
    void Show(const juce::String& title, std::function<void(int)> onClose);
    /// Sets the title and makes the window visible without the modal state;
    /// it deletes itself when it closes.
    void ShowNonModal(const juce::String& title);
    /// Closes with `result` (remembering the position when asked to). A
    /// window that is not modal hides at once and is deleted from the message
    /// loop, as a modal one is, so a button of its content may call this.
    void CloseWithResult(int result);

    void closeButtonPressed() override;
    /// Closes as the close button does, asking the content first (see
    /// ClosingGuard). True when the window closed now; false while the
    /// content asks, and then `closed` runs once the user let it close.
    bool RequestClose(ClosingGuard::Closing why, std::function<void()> closed);

    /// The component ID that marks a dialog's Cancel button for Escape.
    static constexpr const char* cancelId = "cancel";
    /// The showing, enabled Cancel button of the content; null when none.
    juce::Button* FindCancelButton() const;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void globalFocusChanged(juce::Component* focused) override;
    /// Makes the window hear the keys of the text fields inside it first.
    void ListenToTextFields(juce::Component& root);

    bool rememberPosition = false;
    bool closing = false;
    juce::Component* content = nullptr;
};
