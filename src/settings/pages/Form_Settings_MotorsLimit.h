#pragma once
// Settings page "105 Motors:Limits": the soft limits of every motor, each end
// with its switch that makes it active. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotorsLimit : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsLimit(Form_Settings* dialog);
};
