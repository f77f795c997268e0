#pragma once
// Settings page "106 Motors:Limit Switches": the input pins of every motor's
// negative and positive limit switch (1..9, "---" for none).
// Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_31LimitLimitSwitches : public AxisSliderPage
{
public:
    explicit Form_Settings_31LimitLimitSwitches(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnDoubleChanged(MyBaseComp*, double) override {}
};
