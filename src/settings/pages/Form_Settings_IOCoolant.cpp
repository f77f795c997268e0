/*
 * Builds the mist and flood sections, each a heading and a row offering output pins 1 to 8;
 * nothing here stops both from using the same pin.
 */
#include "settings/pages/Form_Settings_IOCoolant.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_IOCoolant> registration("402 Input/Output:Coolant");
}

Form_Settings_IOCoolant::Form_Settings_IOCoolant(Form_Settings* owner) : SimplePage(owner, "Coolant")
{
    SettingsData& d = *settings;
    HeadingRow("Mist");
    PinRow("Output Pin - Mist:", { 1, 2, 3, 4, 5, 6, 7, 8 }, "ioOutputMistPin", d.ioOutputMistPin);
    HeadingRow("Flood");
    PinRow("Output Pin - Flood:", { 1, 2, 3, 4, 5, 6, 7, 8 }, "ioOutputFloodPin", d.ioOutputFloodPin);
}
