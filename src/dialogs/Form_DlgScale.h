#pragma once
// Composes a per-axis scaling after the program transformation; nothing is
// applied before OK (or Apply). Threads: message thread only.
#include "dialogs/DialogFrame.h"

class Form_DlgScale : public DialogFrame
{
public:
    Form_DlgScale();
    MySlider& GetSlider(int axis) { return *sliders[axis]; }
    void OnDoubleChanged(MyBaseComp* source, double value) override;

protected:
    juce::String Accept() override;

private:
    MySlider* sliders[3] = {};
    double factor[3] = {1, 1, 1};
};
