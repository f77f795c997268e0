#pragma once
// The window of every message box of the program (the framework's boxes and
// the engine's alerts and prompts are made through the look and feel, which
// makes this one). Two things set it apart from the framework's own:
// - its text goes into the application log as it appears, with its time, so
//   the log holds every alert, refusal and error the operator was shown;
// - while it is up, the toolbars' emergency-stop, Stop and Pause buttons
//   still take clicks, and the stop keys act before the box's own keys: a
//   box waiting for OK (a tool change's prompt) must never hold up a stop.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class MessageBoxWindow : public juce::AlertWindow
{
public:
    MessageBoxWindow(const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                     juce::Component* associated = nullptr);

    /// The framework's buttons for a box of 1, 2 or 3 buttons (first button
    /// Escape and Return for one; Return and Escape for two; Escape on the
    /// third for three), added to `box`.
    static void AddStandardButtons(juce::AlertWindow& box, int numButtons, const juce::String& button1,
                                   const juce::String& button2, const juce::String& button3);
    /// The log line of a box: "title: message", or the message alone.
    static juce::String LogText(const juce::String& title, const juce::String& message);

    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    void visibilityChanged() override;
};
