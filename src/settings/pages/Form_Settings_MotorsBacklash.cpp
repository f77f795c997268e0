/*
 * Edits the backlash per axis and keeps the dependent fields consistent with it. OnDoubleChanged
 * stores the edit, caps it, and then updates the compensation mode and the simulated offset from
 * the capped value, in that order. OnRadioChanged clears the simulated offsets when the mode or
 * the simulation choice reports a change.
 */
#include "settings/pages/Form_Settings_MotorsBacklash.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsPageList.h"
#include <cmath>

namespace
{
SettingsPageListStore<Form_Settings_MotorsBacklash> registration("104 Motors:Backlash");
// The controller counts backlash steps in 16 bits.
constexpr double kMaxBacklashSteps = 32000.0;
}

Form_Settings_MotorsBacklash::Form_Settings_MotorsBacklash(Form_Settings* owner)
    : AxisSliderPage(owner, "Motor Backlash", "Motor ")
{
    SettingsData& d = *settings;
    heading.AddLabel("Backlash", 0, 190);
    BuildRows({ { "motorBacklash", d.motorBacklash, nullptr, 0, 50, Conversion::Length, 0, 10, 0.00001, 0.01, 5, 0,
                  "", "" } });
    modeHeading.SetText("Backlash");
    const bool any = AnyBacklash();
    // Must come before the mode buttons are bound, so that they start from the corrected value.
    if (!any) d.motorBacklashType = 0;
    mode.SetCaption("Backlash:");
    for (const char* t : { "Disable", "External", "Internal" }) mode.AddButton(t, false, true, 90);
    bindings.Group(mode, "motorBacklashType", d.motorBacklashType);
    mode.setEnabled(any);
    simulation.SetCaption("Simulation:");
    for (const char* t : { "Disable", "Enable" }) simulation.AddButton(t, false, true, 90);
    bindings.Group(simulation, "simBacklashEnabled", d.simBacklashEnabled);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &rule, &modeHeading, &mode, &simulation })
        addAndMakeVisible(c);
    mode.SetListener(this);
    simulation.SetListener(this);
}

bool Form_Settings_MotorsBacklash::AnyBacklash() const
{
    for (double b : settings->motorBacklash)
        if (!(b == 0.0)) return true;  // NaN counts as backlash
    return false;
}

void Form_Settings_MotorsBacklash::OnDoubleChanged(MyBaseComp* source, double value)
{
    SettingsData& d = *settings;
    for (int i = 0; i < 9; ++i)
    {
        MySlider& s = rows[i]->slider[0];
        if (source != &s) continue;
        bindings.OnDouble(source, value);
        const double spu = d.motorStepsPerUnit[i];
        // The steps per unit must be above zero because the cap divides by them. At 6400 steps per
        // unit, a backlash of 10 is 64000 steps and is cut to 32000 / 6400 = 5.
        if (spu > 0 && d.motorBacklash[i] * spu > kMaxBacklashSteps)
        {
            d.motorBacklash[i] = kMaxBacklashSteps / spu;
            // The field holds the stored unit, so the capped value is scaled again for display.
            s.SetValue(d.motorBacklash[i] * AxisUnits::LengthScale(i, Units::IsInch(d.units)));
        }
        const bool any = AnyBacklash();
        if (!any)
        {
            d.motorBacklashType = 0;
            mode.SetButtonState(0, true);
        }
        mode.setEnabled(any);
        // An axis whose simulated offset is in use takes the new backlash; one at zero stays at
        // zero. An offset of 0.05 becomes 0.08 when the backlash is set to 0.08.
        d.simBacklash[i] = d.simBacklash[i] > 0.0000000001 ? d.motorBacklash[i] : 0.0;
        return;
    }
}

void Form_Settings_MotorsBacklash::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    if (source != &mode && source != &simulation) return;
    bindings.OnRadio(source, index, state);
    // A new mode starts the simulated offsets from zero.
    for (double& b : settings->simBacklash) b = 0.0;
}
