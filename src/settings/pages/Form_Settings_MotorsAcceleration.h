#pragma once
// Settings page "103 Motors:Acceleration": the maximum acceleration and deceleration of every axis's motor.
// Writes each change into the dialog's copy at once; building the page
// writes nothing. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotorsAcceleration : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsAcceleration(Form_Settings* dialog);
};
