#pragma once
// Settings page "101 Motors:StepsPerUnit": the steps per unit of every axis's motor (per inch in inch mode, per degree for the rotary axes).
// Writes each change into the dialog's copy at once; building the page
// writes nothing. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotorsSPU : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsSPU(Form_Settings* dialog);
};
