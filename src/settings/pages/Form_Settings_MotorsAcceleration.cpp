/*
 * Shows two columns of limits that start at zero, one row per axis, and leaves edits to the
 * inherited handling.
 */
#include "settings/pages/Form_Settings_MotorsAcceleration.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotorsAcceleration> registration("103 Motors:Acceleration");
}

Form_Settings_MotorsAcceleration::Form_Settings_MotorsAcceleration(Form_Settings* owner) : AxisSliderPage(owner, "Motor Acceleration", "Motor ")
{
    heading.AddLabel("Max Acceleration", 0, 150);
    heading.AddLabel("Max Deceleration", 200, 150);
    const juce::String s2 = juce::String::fromUTF8("/s\xc2\xb2");
    // The null pointer stands where the range page passes its switch arrays, so these columns have
    // no switch. Offsets 0 and 200 line up with the heading labels.
    BuildRows({ { "motorMaxAcceleration", settings->motorMaxAcceleration, nullptr, 0, 100, Conversion::Length, 0,
                  100000000, 0.01, 1, 1000, 25, s2, s2 },
                { "motorMaxDeceleration", settings->motorMaxDeceleration, nullptr, 200, 100, Conversion::Length, 0,
                  100000000, 0.01, 1, 1000, 25, s2, s2 } });
}
