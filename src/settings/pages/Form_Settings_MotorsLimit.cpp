#include "settings/pages/Form_Settings_MotorsLimit.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotorsLimit> registration("105 Motors:Limits");
}

Form_Settings_MotorsLimit::Form_Settings_MotorsLimit(Form_Settings* owner)
    : AxisSliderPage(owner, "Motor Limits", "Motor ")
{
    heading.AddLabel("Limit -", 0, 190);
    heading.AddLabel("Limit +", 200, 190);
    BuildRows({ { "motorLimitNeg", settings->motorLimitNeg, settings->motorLimitNegAct, 0, 100, Conversion::Length,
                  -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" },
                { "motorLimitPos", settings->motorLimitPos, settings->motorLimitPosAct, 200, 100, Conversion::Length,
                  -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" } });
}

void Form_Settings_MotorsLimit::OnDoubleChanged(MyBaseComp* source, double value)
{
    for (int i = 0; i < 9; ++i)
        for (int k = 0; k < 2; ++k)
        {
            MySlider& slider = rows[i]->slider[k];
            if (source != &slider) continue;
            const double neg = settings->motorLimitNeg[i], pos = settings->motorLimitPos[i];
            AxisSliderPage::OnDoubleChanged(source, value);
            if (!(settings->motorLimitNeg[i] > settings->motorLimitPos[i])) return;
            // No travel between the ends: every limit check would judge
            // moves against a range that is none.
            settings->motorLimitNeg[i] = neg;
            settings->motorLimitPos[i] = pos;
            const double scale = AxisUnits::LengthScale(i, Units::IsInch(settings->units));
            slider.SetValue(FieldBindings::Shown(k == 0 ? neg : pos, scale));
            slider.RefuseEntry(juce::String("Limit - of motor ") + Axis::LetterText(i)
                               + " would lie above its Limit +");
            return;
        }
    AxisSliderPage::OnDoubleChanged(source, value);
}
