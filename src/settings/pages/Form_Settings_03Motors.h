#pragma once
// Settings page "10 Motors": step pulse width, the motor enable pin's options
// and which axis each of the nine motor outputs drives. Writes each change
// into the dialog's copy at once; building the page writes nothing.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/pages/AxisRows.h"
#include "settings/pages/FieldBindings.h"
#include "settings/widgets/MySeparatorH.h"
#include <memory>

class Form_Settings_03Motors : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_03Motors(Form_Settings* dialog);
    ~Form_Settings_03Motors() override;

    void OnIntChanged(MyBaseComp* source, int id) override;
    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MySlider stepWidth;
    MyRadioButton enablePin;
    MySeparatorH rule;
    AxisHeadingRow heading;
    std::unique_ptr<AxisValueRow> outputs[9];

private:
    FieldBindings bindings;
};
