#pragma once
// Settings page "102 Motors:Speed": the maximum speed of every axis's motor, shown per minute (stored per second).
// Writes each change into the dialog's copy at once; building the page
// writes nothing. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotorsSpeed : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsSpeed(Form_Settings* dialog);
};
