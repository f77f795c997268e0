#pragma once
// Settings page "00 General": description, units, machine type, notes and
// the settings password. Writes each change into the dialog's copy at once;
// building the page writes nothing. Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MyTextEditor.h"
#include "settings/widgets/MyTextMulti.h"

class Form_Settings_General : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_General(Form_Settings* dialog);
    ~Form_Settings_General() override;

    void OnIntChanged(MyBaseComp* source, int value) override;
    void OnTextChanged(MyBaseComp* source, const juce::String& text) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MyTextEditor description;
    MyRadioButton units;
    MyComboBox machineType;
    MyTextMulti notes;
    MySeparatorH rule;
    MyTextEditor password;
};
