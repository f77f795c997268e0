#pragma once
// Settings page "104 Motors:Backlash": backlash per axis, the compensation
// mode and whether the simulator imitates backlash. A backlash is held to at
// most 32000 steps; without any backlash the mode is "Disable" and cannot be
// chosen. Building the page sets the mode to "Disable" in the copy when no
// axis has backlash (the one write a page makes while being built).
// Message thread only.
#include "settings/pages/AxisSliderPage.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MySeparatorH.h"

class Form_Settings_MotorsBacklash : public AxisSliderPage
{
public:
    explicit Form_Settings_MotorsBacklash(Form_Settings* dialog);

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MySeparatorH rule;
    MyLabel modeHeading;
    MyRadioButton mode, simulation;

private:
    bool AnyBacklash() const;
};
