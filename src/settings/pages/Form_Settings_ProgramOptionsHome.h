#pragma once
// Settings page "501 Program Options:Home": homing order (each position in
// the sequence used by one axis at most), direction and switch position per
// axis, and the switch hysteresis. Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/pages/TripleRow.h"
#include "settings/widgets/MyComboBox.h"

class Form_Settings_ProgramOptionsHome : public SimplePage
{
public:
    explicit Form_Settings_ProgramOptionsHome(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    TripleRow<MyComboBox>* order[3] = {};
    TripleRow<MyRadioButton>* direction[3] = {};
    TripleRow<MySlider>* position[3] = {};
};
