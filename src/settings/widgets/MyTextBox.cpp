/*
 * Configures a text editor as a transparent, read-only display; the text colour is read from the
 * theme once, at construction.
 */
#include "settings/widgets/MyTextBox.h"
#include "settings/widgets/WidgetTheme.h"

MyTextBox::MyTextBox() : juce::TextEditor(juce::String(), 0)
{
    preferredHeight = 44;
    AttachCaption(*this);
    setFont(juce::Font(15.0f, juce::Font::plain));
    setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.0f));
    setColour(juce::TextEditor::textColourId, WidgetTheme::Role(4));
    setMultiLine(true, true);
    setReturnKeyStartsNewLine(true);
    setScrollbarsShown(false);
    setReadOnly(true);
}
