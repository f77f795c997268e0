#pragma once
// The window that hosts a dialog form over the main form. It owns its
// content, shows itself centred over its owner, runs modally and tells its
// creator once when it has closed (by the close button or by its content
// calling exitModalState), then deletes itself.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class MainForm;

class MyDocumentWindow : public juce::DocumentWindow
{
public:
    enum Flags
    {
        None = 0,
        Resizable = 1
    };

    /// Takes ownership of `content`, which gives the window its size.
    MyDocumentWindow(MainForm* owner, juce::Component* content, int flags);
    ~MyDocumentWindow() override;

    /// Sets the title, makes the window visible and modal. `onClose` runs with
    /// the modal result when the window closes; the window deletes itself
    /// right after.
    void Show(const juce::String& title, std::function<void(int)> onClose);

    void closeButtonPressed() override;

private:
    juce::Component::SafePointer<juce::Component> owner;
};
