#include "settings/widgets/MyTextEditor.h"

MyTextEditor::MyTextEditor() : juce::TextEditor(juce::String(), 0)
{
    AttachCaption(*this);
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xfff5f5f5));
    // The background is light whatever the theme: the text must be dark on it.
    setColour(juce::TextEditor::textColourId, juce::Colours::black);
    setMultiLine(false);
    addListener(this);
}

MyTextEditor::~MyTextEditor()
{
    removeListener(this);
}

void MyTextEditor::textEditorTextChanged(juce::TextEditor&)
{
    if (listener != nullptr) listener->OnTextChanged(this, getText());
}
