#pragma once
// A settings page holding one of every widget, registered only by vtshot
// --gallery, so the widget family can be looked at before real pages use it.
#include "settings/Form_SettingsBase.h"
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MyButton.h"
#include "settings/widgets/MyColorPicker.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyIPComponent.h"
#include "settings/widgets/MyLabel.h"
#include "settings/widgets/MyMACComponent.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySlider.h"
#include "settings/widgets/MyTextBox.h"
#include "settings/widgets/MyTextEditor.h"
#include "settings/widgets/MyTextMulti.h"

class WidgetGalleryPage : public Form_SettingsBase, public MyBaseComp::Listener
{
public:
    explicit WidgetGalleryPage(Form_Settings* dialog);

private:
    MyTextBox info;
    MyLabel heading;
    MyTextEditor name;
    MyComboBox units;
    MyRadioButton mode;
    MySlider speed, count;
    MySeparatorH rule;
    MyIPComponent ip;
    MyMACComponent mac;
    MyColorPicker colour;
    MyTextMulti notes;
    MyButton apply;
};
