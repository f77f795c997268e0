/*
 * Lays out the emergency-stop and error rows, pairing each caption with the field pointer at the
 * same position; the page has no handlers of its own.
 */
#include "settings/pages/Form_Settings_Control.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_Control> registration("30 Control");
}

Form_Settings_Control::Form_Settings_Control(Form_Settings* owner) : SimplePage(owner, "Control")
{
    SettingsData& d = *settings;
    ToggleRow("E-Stop Pin:", { "Enable", "Invert" }, 90, { &d.ioEStopEnabled, &d.ioEStopInvert }, true);
    SeparatorRow();
    ToggleRow("Error Pin:", { "Enable", "Invert" }, 90, { &d.ioErrorEnabled, &d.ioErrorInvert }, true);
    SeparatorRow();
}
