/*
 * Shows two columns per axis, the negative and the positive end, and passes edits to the inherited
 * OnEndChanged together with both arrays.
 */
#include "settings/pages/Form_Settings_MotionRange.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_MotionRange> registration("201 Motion:Range");
}

Form_Settings_MotionRange::Form_Settings_MotionRange(Form_Settings* owner) : AxisSliderPage(owner, "Motion Range", "Axis ")
{
    heading.AddLabel("Range -", 0, 190);
    heading.AddLabel("Range +", 200, 190);
    // The column offsets 0 and 200 match those of the heading labels.
    BuildRows({ { "motionLimitNeg", settings->motionLimitNeg, settings->motionLimitNegAct, 0, 100, Conversion::Length,
                  -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" },
                { "motionLimitPos", settings->motionLimitPos, settings->motionLimitPosAct, 200, 100,
                  Conversion::Length, -1000000, 1000000, 0.0001, 1, 1000, 0, "", "" } });
}

void Form_Settings_MotionRange::OnDoubleChanged(MyBaseComp* source, double value)
{
    // Both arrays are needed because one end can only be judged against the other: with a positive
    // end of 40, a negative end of 50 is refused.
    OnEndChanged(source, value, settings->motionLimitNeg, settings->motionLimitPos, "Range -", "Range +", "axis ");
}
