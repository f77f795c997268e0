/*
 * Shows the driver settings and decides once, while building, whether they can be edited. The
 * current slider is tied to its field when its row is made, so only the combo box needs a handler
 * here.
 */
#include "settings/pages/Form_Settings_Drivers.h"
#include "core/SettingsData.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_Drivers> registration("60 Motor Drivers");
}

Form_Settings_Drivers::Form_Settings_Drivers(Form_Settings* owner) : SimplePage(owner, "Motor Drivers")
{
    SettingsData& d = *settings;
    // Tests only the model in the lower 16 bits, so the connection type in the upper half makes no
    // difference.
    const bool present = (d.connectionPrimaryDevice & 0xffff) == kDriverModel;
    microstepping = &Row(std::make_unique<MyComboBox>());
    microstepping->SetCaption("Microstepping");
    microstepping->preferredWidth = 150;
    int id = 1;
    // Ids run from 1 to 6 and are stored as they are: "1/8" is 4, not 8.
    for (const char* t : { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32" }) microstepping->addItem(t, id++);
    microstepping->SetSelectedId(d.driverMicrostepping);
    microstepping->setEnabled(present);
    current = &SliderRow("Current:", "", 0, 2.5, 0.01, 0.1, 2.5, 0.5, "driverCurrent", d.driverCurrent);
    current->setEnabled(present);
}

void Form_Settings_Drivers::OnIntChanged(MyBaseComp* source, int id)
{
    if (source == microstepping) VT_STORE_INT(settings, driverMicrostepping, id);
}
