#pragma once
// Composes a rotation in the XY plane after the program transformation. The
// slider shows the angle as the operator thinks of it (counter-clockwise
// positive); the transformation's Z angle has the opposite sign. Nothing is
// applied before OK (or Apply). Threads: message thread only.
#include "dialogs/DialogFrame.h"

class Form_DlgRotate : public DialogFrame
{
public:
    Form_DlgRotate();
    MySlider& GetSlider() { return *slider; }
    void OnDoubleChanged(MyBaseComp* source, double value) override;

protected:
    juce::String Accept() override;

private:
    MySlider* slider = nullptr;
    double rz = 0.0;
};
