#pragma once
// Settings page "021 User interface: Position": the rows of the position
// panel. An axis is shown in at most one row: choosing it in one row clears
// the row that showed it. Writes each change into the dialog's copy at once;
// building the page writes nothing. Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySlider.h"

class Form_Settings_02UserInterfacePosition : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_02UserInterfacePosition(Form_Settings* dialog);
    ~Form_Settings_02UserInterfacePosition() override;

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnIntChanged(MyBaseComp* source, int value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    /// Combo box item id of "no axis"; axis i has id 10 + i.
    static constexpr int kNone = 1;

    MySlider rows, decimals;
    MySeparatorH rule1;
    MyComboBox axis[9];
    MySeparatorH rule2;
    MyLabel workHeading;
    MyRadioButton workButtons;
    MyLabel machineHeading;
    MyRadioButton machineButtons;
};
