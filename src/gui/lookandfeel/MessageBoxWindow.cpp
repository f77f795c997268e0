#include "gui/lookandfeel/MessageBoxWindow.h"
#include "gui/MainForm.h"
#include "gui/StopKeys.h"

MessageBoxWindow::MessageBoxWindow(const juce::String& title, const juce::String& message,
                                   juce::MessageBoxIconType icon, juce::Component* associated)
    : juce::AlertWindow(title, message, icon, associated)
{
    MainForm::LogEcho(LogText(title, message));
}

void MessageBoxWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();
    // A box takes the keys while it is up, and its buttons' shortcuts listen
    // on it too (added with the buttons, after the constructor): the stop
    // keys are put in front of them once the box is complete and shown.
    if (isVisible()) StopKeys::Attach(*this);
}

void MessageBoxWindow::AddStandardButtons(juce::AlertWindow& box, int numButtons, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3)
{
    if (numButtons == 1)
    {
        box.addButton(button1, 0, juce::KeyPress(juce::KeyPress::escapeKey), juce::KeyPress(juce::KeyPress::returnKey));
        return;
    }
    if (numButtons != 2 && numButtons != 3) return;
    const juce::KeyPress key1((int) juce::CharacterFunctions::toLowerCase(button1[0]), 0, 0);
    juce::KeyPress key2((int) juce::CharacterFunctions::toLowerCase(button2[0]), 0, 0);
    if (key1 == key2) key2 = juce::KeyPress();
    if (numButtons == 2)
    {
        box.addButton(button1, 1, juce::KeyPress(juce::KeyPress::returnKey), key1);
        box.addButton(button2, 0, juce::KeyPress(juce::KeyPress::escapeKey), key2);
        return;
    }
    box.addButton(button1, 1, key1);
    box.addButton(button2, 2, key2);
    box.addButton(button3, 0, juce::KeyPress(juce::KeyPress::escapeKey));
}

juce::String MessageBoxWindow::LogText(const juce::String& title, const juce::String& message)
{
    if (title.isEmpty()) return message;
    if (message.isEmpty()) return title;
    return title + ": " + message;
}

bool MessageBoxWindow::canModalEventBeSentToComponent(const juce::Component* target)
{
    return StopKeys::IsStopButton(target);
}
