#pragma once
// The window of every message box of the program (the framework's boxes and
// the engine's alerts and prompts are made through the look and feel, which
// makes this one). Two things set it apart from the framework's own:
// - its text goes into the application log as it appears, with its time, so
//   the log holds every alert, refusal and error the operator was shown;
// - while it is up, the emergency-stop buttons of the toolbars still take
//   clicks: a box waiting for OK must never hold up the stop.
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
};
