/*
 * Binds three machine-wide limits to sliders in the constructor, with no handlers of its own.
 */
#include "settings/pages/Form_Settings_Motion.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_Motion> registration("20 Motion");
}

Form_Settings_Motion::Form_Settings_Motion(Form_Settings* owner) : SimplePage(owner, "Motion")
{
    SettingsData& d = *settings;
    const juce::String s2 = juce::String::fromUTF8("/s\xc2\xb2");
    // The field holds a speed per second and the factor 60 shows it per minute: with a length
    // scale of 1, a stored 40 appears as 2400.
    SliderRow("Maximum Speed:", UnitText() + "/min", 0, 1000000, 0.01, 1, 10000, 40, "motionMaxSpeed",
              d.motionMaxSpeed, LengthScale() * 60.0);
    SliderRow("Max Acceleration:", UnitText() + s2, 0, 100000000, 0.01, 1, 10000, 25, "motionMaxAcceleration",
              d.motionMaxAcceleration, LengthScale());
    SliderRow("Max Deceleration:", UnitText() + s2, 0, 100000000, 0.01, 1, 10000, 25, "motionMaxDeceleration",
              d.motionMaxDeceleration, LengthScale());
}
