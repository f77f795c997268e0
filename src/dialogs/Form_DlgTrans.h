#pragma once
// Sets the program transformation's 2-D affine matrix directly:
// x' = a0 x + b0 y + c0, y' = a1 x + b1 y + c1 (Z unchanged). Opens on the
// current coefficients; OK replaces the matrix (a matrix that cannot be
// inverted, or holds a value that is not a number, is refused with a message
// and the dialog stays open). Copy puts the matrix as a G10 L3 line on the
// clipboard; Enable/Disable switches the transformation at once; Reset shows
// the identity without applying it.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"

class Form_DlgTrans : public DialogFrame
{
public:
    Form_DlgTrans();

    /// "G10 L3 D.. E.. F.. I.. J.. K.." of the dialog's values, 4 decimals each.
    juce::String GetCopyText() const;
    MySlider& GetSlider(int index) { return *sliders[index]; }
    double GetValue(int index) const { return values[index]; }
    juce::TextButton& GetEnableButton() { return *enableButton; }
    juce::TextButton& GetResetButton() { return *resetButton; }
    juce::TextButton& GetCopyButton() { return *copyButton; }

    void OnDoubleChanged(MyBaseComp* source, double value) override;

    /// A number in fixed point with 4 decimals, magnitude rounded half up, the
    /// sign kept for negatives that round to zero.
    static juce::String Fixed4(double v);

protected:
    juce::String Accept() override;
    void OtherButtonClicked(juce::Button* button) override;

private:
    void ShowEnableCaption();
    void ToggleEnabled();

    MySlider* sliders[6] = {};
    double values[6] = {1, 0, 0, 0, 1, 0};
    juce::TextButton* copyButton = nullptr;
    juce::TextButton* enableButton = nullptr;
    juce::TextButton* resetButton = nullptr;
};
