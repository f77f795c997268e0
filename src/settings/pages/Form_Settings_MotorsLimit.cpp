/*
 * Shows the negative and positive limit of each motor in two columns, with the order of each pair
 * checked by the inherited OnEndChanged when either is edited.
 */
#include "settings/pages/Form_Settings_MotorsLimit.h"
#include "core/SettingsData.h"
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
    // Each column pairs its values with the matching switch array; mixing up Neg and Pos would
    // attach a switch to the wrong end.
    BuildRows({ { "motorLimitNeg", settings->motorLimitNeg, settings->motorLimitNegAct, 0, 100, Conversion::Length,
                  -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" },
                { "motorLimitPos", settings->motorLimitPos, settings->motorLimitPosAct, 200, 100, Conversion::Length,
                  -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" } });
}

void Form_Settings_MotorsLimit::OnDoubleChanged(MyBaseComp* source, double value)
{
    OnEndChanged(source, value, settings->motorLimitNeg, settings->motorLimitPos, "Limit -", "Limit +", "motor ");
}
