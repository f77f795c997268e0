#pragma once
// Shared by the option-form tests: runs the message loop while a hosted form
// is open, finds its window, and presses its buttons as a user would.
#include "gui/MyDocumentWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace HostedDialog
{
/// Runs the message loop until `done` holds or `ms` have passed.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(ms);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > end) return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

inline MyDocumentWindow* OpenWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i))) return w;
    return nullptr;
}

/// The open window's form, when it is a `Form`.
template <typename Form> Form* OpenForm()
{
    MyDocumentWindow* w = OpenWindow();
    return w != nullptr ? dynamic_cast<Form*>(w->getContentComponent()) : nullptr;
}

/// Ticks or unticks button `index` of a row as a click does: the row's
/// radio group follows and the form hears of the clicked button.
template <typename Row> void UserClicks(Row& row, int index, bool state)
{
    row.GetButton(index)->setToggleState(state, juce::sendNotificationSync);
    row.buttonClicked(row.GetButton(index));
}
}
