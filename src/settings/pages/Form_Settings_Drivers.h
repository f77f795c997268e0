#pragma once
// Settings page "60 Motor Drivers": microstepping and current of the drivers
// on board the one controller model that carries them; for any other
// controller both are shown but cannot be changed. Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/widgets/MyComboBox.h"

class Form_Settings_Drivers : public SimplePage
{
public:
    explicit Form_Settings_Drivers(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int id) override;

    /// The model code of the controller with drivers on board.
    static constexpr int kDriverModel = 52;

    MyComboBox* microstepping = nullptr;
    MySlider* current = nullptr;
};
