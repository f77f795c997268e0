#pragma once
// Settings page "302 Control:THC": torch height control's axis, input pins,
// height range and correction speed. Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/widgets/MyComboBox.h"

class Form_Settings_THC : public SimplePage
{
public:
    explicit Form_Settings_THC(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnRadioChanged(MyBaseComp*, int, bool, int) override {}

    MyComboBox* axis = nullptr;
    MyComboBox* pins[3] = {};
};
