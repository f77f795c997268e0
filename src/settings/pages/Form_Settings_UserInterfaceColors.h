#pragma once
// Settings page "023 User interface: Colors": the theme colour set, the 3D
// view's colours and the colours of the G-code highlighting. Nothing changes
// on screen until the dialog's changes are applied. Message thread only.
#include "settings/pages/SimplePage.h"
#include "settings/widgets/MyColorPicker.h"
#include <vector>

class Form_Settings_UserInterfaceColors : public SimplePage
{
public:
    explicit Form_Settings_UserInterfaceColors(Form_Settings* dialog);

    void OnIntChanged(MyBaseComp* source, int value) override;

    MyComboBox* colourSet = nullptr;

private:
    void Pickers(std::initializer_list<std::pair<const char*, uint32_t*>> rows);
    std::vector<std::pair<MyColorPicker*, uint32_t*>> pickers;
};
