/*
 * Shows one column of motor speed limits and leaves edits to the inherited handling.
 */
#include "settings/pages/Form_Settings_MotorsSpeed.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotorsSpeed> registration("102 Motors:Speed");
}

Form_Settings_MotorsSpeed::Form_Settings_MotorsSpeed(Form_Settings* owner) : AxisSliderPage(owner, "Motor Speed", "Motor ")
{
    heading.AddLabel("Max Speed", 0, 150);
    // With no change of length unit, a stored 40 per second shows as 2400 per minute.
    BuildRows({ { "motorMaxSpeed", settings->motorMaxSpeed, nullptr, 0, 100, Conversion::LengthPerMinute, 0, 1000000,
                  0.01, 1, 1000, 40, "/min", "/min" } });
}
