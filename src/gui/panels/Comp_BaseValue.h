#pragma once
// A row with a caption at its left and a large number at its right.
// Decimals below 0 show the number as the translated "True" or "False".
// Message thread only.
#include "gui/panels/Comp_Base.h"

class Comp_BaseValue : public Comp_Base
{
public:
    Comp_BaseValue();
    ~Comp_BaseValue() override;
    /// Unchanged value and decimals do nothing.
    void SetValue(double v, int decimals);
    void SetValue(double v) { SetValue(v, decimals); }
    void SetDecimals(int d) { SetValue(value, d); }
    double GetValue() const { return value; }
    void SetCaption(const juce::String& text) { captionLabel.setText(text, juce::dontSendNotification); }
    /// Shows `text` in place of a number (an error mark, for instance).
    void SetValueText(const juce::String& text) { valueLabel.setText(text, juce::dontSendNotification); }
    juce::String GetValueText() const { return valueLabel.getText(); }
    juce::String GetCaption() const { return captionLabel.getText(); }
    virtual void SetTextColour(juce::Colour c);
    /// True/False rows use a smaller number face.
    void SetValueFontHeight(float h)
    {
        valueFont.setHeight(h);
        valueLabel.setFont(valueFont);
    }

    /// The text of `v` by the rule of the value rows.
    static juce::String FormatValue(double v, int decimals);

    void UpdateState() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}

protected:
    ThemedColour textColour;
    int decimals;
    double value = 0;
    juce::Label captionLabel, valueLabel;
};
