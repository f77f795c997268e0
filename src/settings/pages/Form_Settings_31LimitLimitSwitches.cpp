/*
 * Adds two pin combo boxes to each of nine motor rows and stores the pin picked in either one.
 * Item ids are pin numbers shifted by 1000, and both directions of that conversion live here, in
 * FillPins and OnIntChanged.
 */
#include "settings/pages/Form_Settings_31LimitLimitSwitches.h"
#include "core/SettingsData.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_31LimitLimitSwitches> registration("106 Motors:Limit Switches");

void FillPins(MyComboBox& c, int pin)
{
    // Id 1 stands for no pin, stored as 0; pin 4 has id 1004.
    c.addItem("---", 1);
    for (int p = 1; p <= 9; ++p) c.addItem(juce::String(p), 1000 + p);
    c.SetSelectedId(pin > 0 ? 1000 + pin : 1);
}
}

Form_Settings_31LimitLimitSwitches::Form_Settings_31LimitLimitSwitches(Form_Settings* owner)
    : AxisSliderPage(owner, "Limit Switches", "Motor ")
{
    heading.AddLabel("Limit -", 0, 100);
    heading.AddLabel("Limit +", 80, 50);
    heading.AddLabel("", 115, 50);
    heading.AddLabel("", 170, 100);
    heading.AddLabel("", 235, 100);
    // Has to run before the loop, which dereferences the rows.
    BuildRows({});
    for (int i = 0; i < 9; ++i)
    {
        FillPins(rows[i]->UseCombo(0, 0, 60, this), settings->refLimitNegPin[i]);
        FillPins(rows[i]->UseCombo(1, 80, 60, this), settings->refLimitPosPin[i]);
    }
}

void Form_Settings_31LimitLimitSwitches::OnIntChanged(MyBaseComp* source, int id)
{
    // Id 1004 gives pin 4, while "---" with id 1 gives 0.
    const int pin = id >= 1001 ? id - 1000 : 0;
    for (int i = 0; i < 9; ++i)
    {
        if (source == &rows[i]->combo[0]) VT_STORE_INT_AT(settings, refLimitNegPin, i, pin);
        else if (source == &rows[i]->combo[1]) VT_STORE_INT_AT(settings, refLimitPosPin, i, pin);
    }
}
