#pragma once
// One-line text entry. Every change the user makes (each key, deletion,
// paste) reports the whole text through OnTextChanged; the framework delivers
// these a moment later on the message thread, so a text set by SetText in the
// meantime is what the report carries. SetText never reports.
// Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MyTextEditor : public juce::TextEditor, public MyBaseComp, public juce::TextEditor::Listener
{
public:
    MyTextEditor();
    ~MyTextEditor() override;
    void SetText(const juce::String& text) { setText(text, false); }
    void textEditorTextChanged(juce::TextEditor&) override;
};
