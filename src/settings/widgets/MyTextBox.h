#pragma once
// Read-only information text of a form: wraps, two lines at its default
// height, never editable by the user and never reports. Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MyTextBox : public juce::TextEditor, public MyBaseComp
{
public:
    MyTextBox();
    void SetText(const juce::String& text) { setText(text, false); }
};
