#pragma once
// The left column of the main layout. Its position tabs, state tabs, jog pad
// and jog speed panel come with the panels; until then it is an empty
// column the main split keeps its width for.
// Threads: message thread.
#include <juce_gui_basics/juce_gui_basics.h>

class Layout_MainLeft final : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override
    {
        if (auto* top = getTopLevelComponent()) top->grabKeyboardFocus();
    }
};
