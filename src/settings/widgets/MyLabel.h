#pragma once
// A section heading inside a form (bold, 14 px). It reports nothing; on a
// settings page the row after it follows at a smaller gap. Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MyLabel : public juce::Label, public MyBaseComp
{
public:
    MyLabel();
    /// Sets the heading text without notification.
    void SetText(const juce::String& text) { setText(text, juce::dontSendNotification); }
};
