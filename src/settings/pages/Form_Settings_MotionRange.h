#pragma once
// Settings page "201 Motion:Range": the working range of every axis, each end with its switch that enforces it.
// Writes each change into the dialog's copy at once; building the page
// writes nothing. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotionRange : public AxisSliderPage
{
public:
    explicit Form_Settings_MotionRange(Form_Settings* dialog);

    /// A range end that would put an axis's negative end above its positive
    /// end is refused with its reason; the axis keeps both ends.
    void OnDoubleChanged(MyBaseComp* source, double value) override;
};
