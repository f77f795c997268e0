/*
 * Shows one column of steps per unit, converted as a value per length rather than as a length.
 */
#include "settings/pages/Form_Settings_MotorsSPU.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotorsSPU> registration("101 Motors:StepsPerUnit");
}

Form_Settings_MotorsSPU::Form_Settings_MotorsSPU(Form_Settings* owner) : AxisSliderPage(owner, "Motor StepsPerUnit", "Motor ")
{
    heading.AddLabel("StepsPerUnit", 0, 190);
    // The conversion runs the opposite way to a length's: 100 steps per mm are 2540 per inch.
    BuildRows({ { "motorStepsPerUnit", settings->motorStepsPerUnit, nullptr, 0, 50, Conversion::PerLength, 0.00001,
                  20000000, 0.00001, 1, 1000, 100, "st/", juce::String::fromUTF8("st/\xc2\xb0") } });
}
