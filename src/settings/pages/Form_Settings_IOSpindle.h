#pragma once
// Settings page "401 Input/Output:Spindle": the spindle's output pins, its
// speed output (plain, PWM or RC servo, never both of the last two), start
// and stop times, and the spindle encoder. Message thread only.
#include "settings/pages/SimplePage.h"

class Form_Settings_IOSpindle : public SimplePage
{
public:
    explicit Form_Settings_IOSpindle(Form_Settings* dialog);

    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MyRadioButton* usePWM = nullptr;
    MyRadioButton* useRC = nullptr;
};
