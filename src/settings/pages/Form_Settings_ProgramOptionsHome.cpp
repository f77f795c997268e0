/*
 * Lays out homing order, direction and switch position as rows of three controls, one row for each
 * group of three axes, and carries the user's choices into the dialog's settings. Axes are
 * numbered 0 to 8 throughout, with axis / 3 giving the row and axis % 3 the cell, and the two
 * handlers find the axis by comparing the source's address with the cells. Positions are bound to
 * their settings while the page is built; order and direction go through the handlers, because a
 * choice there can reset a control.
 */
#include "settings/pages/Form_Settings_ProgramOptionsHome.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_ProgramOptionsHome> registration("501 Program Options:Home");
}

Form_Settings_ProgramOptionsHome::Form_Settings_ProgramOptionsHome(Form_Settings* owner)
    : SimplePage(owner, "Home")
{
    SettingsData& d = *settings;
    for (int g = 0; g < 3; ++g)
    {
        order[g] = &Row(std::make_unique<TripleRow<MyComboBox>>(g == 0 ? "Order:" : "", g * 3, this));
        for (int k = 0; k < 3; ++k)
        {
            MyComboBox& c = order[g]->item[k];
            c.addItem("---", 1);
            // Position n has item id 10 + n, so position 3 is id 13. The stored 0 (no position) is
            // shown by the "---" item with id 1.
            for (int n = 1; n <= 9; ++n) c.addItem(juce::String(n), 10 + n);
            const int v = d.homeOrder[g * 3 + k];
            c.SetSelectedId(v == 0 ? 1 : v + 10);
        }
    }
    SeparatorRow();
    for (int g = 0; g < 3; ++g)
    {
        direction[g] = &Row(std::make_unique<TripleRow<MyRadioButton>>(g == 0 ? "Direction:" : "", g * 3, this));
        for (int k = 0; k < 3; ++k)
        {
            const int v = d.homeDir[g * 3 + k];
            // A stored -1 or 1 presses one button of the pair; 0 leaves both up.
            direction[g]->item[k].AddButton("-", v == -1, false, 40);
            direction[g]->item[k].AddButton("+", v == 1, false, 40);
        }
    }
    SeparatorRow();
    const bool inch = Units::IsInch(d.units);
    for (int g = 0; g < 3; ++g)
    {
        auto* row = &Row(std::make_unique<TripleRow<MySlider>>(g == 0 ? "Position:" : "", g * 3, this));
        position[g] = row;
        // A, B and C are degrees.
        row->SetUnit(g == 1 ? juce::String::fromUTF8("\xc2\xb0") : UnitText());
        // The row is no slider, so its unit label is not attached: the page shows it.
        addAndMakeVisible(*row->GetUnitLabel());
        for (int k = 0; k < 3; ++k)
        {
            const int axis = g * 3 + k;
            row->item[k].SetRange(-1000000, 1000000, 0.0001, 1, 1000, 0);
            // The scale is asked for per axis, because the middle row holds degrees and not
            // lengths.
            bindings.Slider(row->item[k], "homePos", d.homePos[axis], AxisUnits::LengthScale(axis, inch));
        }
    }
    SeparatorRow();
    SliderRow("Switch Hysteresis:", UnitText(), 0, 1000000, 0.01, 1, 1000, 2, "homeSwitchHysteresis",
              d.homeSwitchHysteresis, LengthScale())
        .preferredWidth = 120;
}

void Form_Settings_ProgramOptionsHome::OnIntChanged(MyBaseComp* source, int id)
{
    for (int axis = 0; axis < 9; ++axis)
    {
        MyComboBox& c = order[axis / 3]->item[axis % 3];
        if (source != &c) continue;
        // Id 13 gives position 3; "---" gives 0, which skips the search below, so several axes may
        // be without a position.
        int n = id > 10 ? id - 10 : 0;
        for (int other = 0; n != 0 && other < 9; ++other)
            if (settings->homeOrder[other] == n)
            {
                // Each position in the homing sequence belongs to one axis.
                c.SetSelectedId(1);
                n = 0;
            }
        VT_STORE_INT_AT(settings, homeOrder, axis, n);
        return;
    }
}

void Form_Settings_ProgramOptionsHome::OnRadioChanged(MyBaseComp* source, int index, bool state, int count)
{
    for (int axis = 0; axis < 9; ++axis)
    {
        MyRadioButton& pair = direction[axis / 3]->item[axis % 3];
        if (source != &pair) continue;
        if (index < 0 || index > 1) return;
        if (state)
        {
            // Pressing one button releases its partner, so a pair holds one direction at most;
            // releasing a button stores 0.
            settings->homeDir[axis] = index == 0 ? -1 : 1;
            pair.SetButtonState(1 - index, false);
        }
        else
            settings->homeDir[axis] = 0;
        return;
    }
    SimplePage::OnRadioChanged(source, index, state, count);
}
