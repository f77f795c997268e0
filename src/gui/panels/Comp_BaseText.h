#pragma once
// A row with a small caption line and a large word-wrapped text (the
// active-code rows). Its preferred height follows the text, so a text of
// another width makes every ancestor lay itself out again.
// Message thread only.
#include "gui/panels/Comp_Base.h"

class Comp_BaseText : public Comp_Base
{
public:
    Comp_BaseText();
    ~Comp_BaseText() override;
    /// An unchanged text does nothing.
    void SetText(const juce::String& text);
    const juce::String& GetText() const { return text; }
    void SetCaption(const juce::String& c) { captionLabel.setText(c, juce::dontSendNotification); }
    juce::String GetCaption() const { return captionLabel.getText(); }
    virtual void SetTextColour(juce::Colour c);

    void UpdateState() override;
    /// Lines the text wraps to at the current width, plus the caption line.
    int GetPreferredHeight() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    ThemedColour textColour;
    juce::String text;
    juce::StringArray tokens;
    juce::Label captionLabel, textLabel;
    float textWidth = 0.0f;
};
