#pragma once
// Composes a mirroring of the ticked axes after the program transformation;
// with none ticked nothing changes. Threads: message thread only.
#include "dialogs/DialogFrame.h"

class MyRadioButton;

class Form_DlgMirror : public DialogFrame
{
public:
    Form_DlgMirror();
    MyRadioButton& GetBox(int axis) { return *boxes[axis]; }
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

protected:
    juce::String Accept() override;

private:
    MyRadioButton* boxes[3] = {};
    bool mirror[3] = {false, false, false};
};
