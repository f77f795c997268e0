#pragma once
// Settings page "301 Control:Jogging": keyboard jog step and timeout, the jog
// potentiometer's centre (with the response curve's constants derived from
// it) and the handwheel with its seven step modes. Message thread only.
#include "settings/pages/AxisRows.h"
#include "settings/pages/SimplePage.h"

class Form_Settings_Jogging : public SimplePage
{
public:
    explicit Form_Settings_Jogging(Form_Settings* dialog);

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MySlider* potCenter = nullptr;
    AxisValueRow* modes[7] = {};
};
