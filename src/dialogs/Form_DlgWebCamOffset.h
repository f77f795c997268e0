#pragma once
// Edits the two camera offset points of the settings (spindle-to-camera
// offset X, Y measured at height Z, millimetres in every unit mode). OK
// writes the six values into the settings record; Cancel leaves it alone.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"

class Form_DlgWebCamOffset : public DialogFrame
{
public:
    Form_DlgWebCamOffset();
    /// Point 0 or 1, axis 0..2.
    MySlider& GetSlider(int point, int axis) { return *sliders[point * 3 + axis]; }

protected:
    juce::String Accept() override;

private:
    MySlider* sliders[6] = {};
};
