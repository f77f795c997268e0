/*
 * Builds the page from the dialog's settings and writes each edit straight back into them. The
 * constructor puts the stored value into each widget first and attaches the page as listener
 * afterwards. Slider, combo box and button events then arrive in separate handlers, which find the
 * field by comparing the source address with the member widgets. The handler for the axis rows
 * also changes other rows, so that no axis appears twice.
 */
#include "settings/pages/Form_Settings_02UserInterfacePosition.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"

namespace
{
SettingsPageListStore<Form_Settings_02UserInterfacePosition> registration("021 User interface: Position");
}

Form_Settings_02UserInterfacePosition::Form_Settings_02UserInterfacePosition(Form_Settings* owner)
    : Form_SettingsBase(owner, "Position")
{
    using namespace PageHelpers;
    const SettingsData& d = *settings;
    InitSlider(rows, "Number of Rows:", "", 1, 9, 1, 1, 9, 4, d.displayNumberOfPosRows);
    InitSlider(decimals, "Number of Decimals:", "", 1, 4, 1, 1, 4, 3, d.displayNumberOfDecimals);
    addAndMakeVisible(rows);
    addAndMakeVisible(decimals);
    addAndMakeVisible(rule1);
    for (int r = 0; r < 9; ++r)
    {
        MyComboBox& c = axis[r];
        c.SetCaption("Row " + juce::String(r + 1) + ":");
        c.preferredWidth = 150;
        c.addItem("---", kNone);
        // Axis 0 gets id 10 and axis 8 gets id 18, which keeps them clear of kNone.
        for (int a = 0; a < 9; ++a) c.addItem(Axis::LetterText(a), 10 + a);
        // A value of 9 or more names no axis and selects nothing.
        c.SetSelectedId(d.displayAxisOrder[r] >= 0 ? d.displayAxisOrder[r] + 10 : kNone);
        addAndMakeVisible(c);
        c.SetListener(this);
    }
    addAndMakeVisible(rule2);
    workHeading.SetText("Work");
    InitGroup(workButtons, "Buttons:", { "Disable", "WorkPosition" }, d.displayWorkPosBtnMode);
    machineHeading.SetText("Machine");
    InitGroup(machineButtons, "Buttons:", { "Disable", "AbsPosition" }, d.displayMachinePosBtnMode);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &workHeading, &workButtons, &machineHeading, &machineButtons })
        addAndMakeVisible(c);
    for (MyBaseComp* w : std::initializer_list<MyBaseComp*> { &rows, &decimals, &workButtons, &machineButtons })
        w->SetListener(this);
}

Form_Settings_02UserInterfacePosition::~Form_Settings_02UserInterfacePosition() = default;

void Form_Settings_02UserInterfacePosition::OnDoubleChanged(MyBaseComp* source, double v)
{
    if (source == &rows) VT_STORE_INT(settings, displayNumberOfPosRows, v);
    else if (source == &decimals) VT_STORE_INT(settings, displayNumberOfDecimals, v);
}

void Form_Settings_02UserInterfacePosition::OnIntChanged(MyBaseComp* source, int id)
{
    for (int k = 0; k < 9; ++k)
    {
        if (source != &axis[k]) continue;
        const int a = id - 10;
        // Takes the axis away from the row that held it. If row index 2 shows axis 0 and row index
        // 5 picks id 10, a is 0 and row 2 goes back to "---". For "---" itself a is -9, which
        // matches neither an axis nor the stored -1.
        for (int j = 0; j < 9; ++j)
            if (settings->displayAxisOrder[j] == a)
            {
                settings->displayAxisOrder[j] = -1;
                axis[j].SetSelectedId(kNone);
            }
        // Must follow the loop, which would otherwise clear the value just stored.
        settings->displayAxisOrder[k] = id > 9 ? id - 10 : -1;
        return;
    }
}

void Form_Settings_02UserInterfacePosition::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    // A button going off carries no choice; only the one going on gives the new mode.
    if (!state || index < 0) return;
    if (source == &workButtons) VT_STORE_INT(settings, displayWorkPosBtnMode, index);
    else if (source == &machineButtons) VT_STORE_INT(settings, displayMachinePosBtnMode, index);
}
