#pragma once
// Settings page "02 User Interface": display precision and refresh periods,
// preview limits, font and toolbar sizes, what the status panels show and
// how dialogs behave. Writes each change into the dialog's copy at once,
// inside each key's range; building the page writes nothing.
// Message thread only.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySlider.h"

class Form_Settings_02UserInterface : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit Form_Settings_02UserInterface(Form_Settings* dialog);
    ~Form_Settings_02UserInterface() override;

    void OnDoubleChanged(MyBaseComp* source, double value) override;
    void OnRadioChanged(MyBaseComp* source, int index, bool state, int count) override;

    MySlider resolution, refresh, refresh3D, lineLimit, timeLimit, loopLimit;
    MySeparatorH rule1;
    MySlider menuSize, toolbarSize;
    MyRadioButton hints;
    MySeparatorH rule2;
    MyRadioButton spindleRPM, spindleCmd, coolantCmd, active, jogPanel, jogCross;
    MySeparatorH rule3;
    MyRadioButton nativeDialogs, dialogApply, dialogModal;
    MySeparatorH rule4;
    MySlider gcodeTextSize, handleSize;
    MySeparatorH rule5;
    MyRadioButton commandHistory, autoReload;
};
