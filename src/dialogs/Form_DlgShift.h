#pragma once
// Composes a shift (millimetres) after the program transformation. Values
// are shown in the display unit; the copy-from list fills them from the
// previewed program's feed extents, the machine position and the selected
// G-code line. Nothing is applied before OK (or Apply).
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"

class MyComboBox;

class Form_DlgShift : public DialogFrame
{
public:
    Form_DlgShift();

    /// Fills the shift from copy-from item `id` (1..7); a source that is not
    /// fully known changes nothing. False when nothing changed.
    bool CopyFrom(int id);
    MySlider& GetSlider(int axis) { return *sliders[axis]; }
    MyComboBox& GetCopyFrom() { return *copyFrom; }
    /// The shift in millimetres.
    double GetShift(int axis) const { return shift[axis]; }

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnIntChanged(MyBaseComp* source, int id) override;

protected:
    juce::String Accept() override;

private:
    MySlider* sliders[3] = {};
    MyComboBox* copyFrom = nullptr;
    double shift[3] = {0, 0, 0};
};
