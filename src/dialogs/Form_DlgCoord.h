#pragma once
// Asks for up to nine axis values, each with an enable box, for the move and
// offset commands. OK writes them into the global interpreter's named
// parameters "_coord_<axis>_dlg" (millimetres or degrees) and
// "_coord_<axis>_en_dlg" (1 ticked, 0 not); the opener's action reads them.
// Cancel writes nothing.
//
// Threads: message thread only.
#include "dialogs/DialogFrame.h"

class MyComboBox;
class MyRadioButton;

class Form_DlgCoord : public DialogFrame
{
public:
    /// `title` (translated by the opener) is the component name and heading.
    explicit Form_DlgCoord(const juce::String& title);

    /// The value slider of axis 0..8 (X..W), preset by the opener in display units.
    MySlider* GetAxisSlider(int axis) { return sliders[axis]; }
    MyRadioButton& GetEnableBox(int axis) { return *boxes[axis]; }
    MyComboBox& GetCopyFrom() { return *copyFrom; }
    /// Fills the nine sliders from copy-from item `id` (1..7); a source that
    /// is not fully known changes nothing. False when nothing changed.
    bool CopyFrom(int id);

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnIntChanged(MyBaseComp* source, int id) override;

protected:
    juce::String Accept() override;

private:
    MySlider* sliders[9] = {};
    MyRadioButton* boxes[9] = {};
    MyComboBox* copyFrom = nullptr;
};
