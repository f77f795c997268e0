#pragma once
// Settings page "105 Motors:Limits": the soft limits of every motor, each end
// with its switch that makes it active. Message thread only.
#include "settings/pages/AxisSliderPage.h"

class Form_Settings_MotorsLimit : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsLimit(Form_Settings* dialog);

    /// A limit that would put an axis's negative end above its positive end
    /// is refused with its reason, and the axis keeps both ends as they were.
    void OnDoubleChanged(MyBaseComp* source, double value) override;
};
