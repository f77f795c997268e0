/*
 * Shows the spindle speed and lets the user change its override factor. UpdateState reads the
 * speed from a controller snapshot and the factor from the settings; OverrideChanged goes the
 * other way, storing the panel's factor in the settings and then passing it on.
 */
#include "gui/panels/Comp_SpindlePanel.h"
#include "command/dispatch/Command.h"
#include "command/jog/JogHandlers.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/panels/PanelIcons.h"
#include "gui/panels/OverrideSetting.h"

Comp_SpindlePanel::Comp_SpindlePanel()
{
    SetIcon(38, static_cast<const char*>(PanelIcons::Spindle().getData()), (int) PanelIcons::Spindle().getSize(),
            GetTextColour(), 1.1f);
    // One decimal fewer than the settings ask for: 4 gives 3, and 0 stays 0.
    SetDecimals(juce::jmax(SettingsDataInstance.displayNumberOfDecimals - 1, 0));
    const double factor = OverrideSetting::Load(SettingsDataInstance.speedSpindleOverride);
    SetOverrideVisible(OverrideSetting::ShowsRow(factor));
    SetValue(0.0);
    SetOverrideRange(0.01, 2.5);
    SetOverride(factor);
    SetOverrideListener(this);
}

void Comp_SpindlePanel::UpdateState()
{
    Comp_BasePanelOvrd::UpdateState();
    if (!isShowing()) return;
    double shown = 0.0;
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        switch (SettingsDataInstance.displaySpindleRPM)
        {
            case 1: shown = s.spindleRpm; break;
            case 2: shown = (double) s.spindleVal * (double) s.spindleDir; break;
            default: shown = s.spindle; break;
        }
    }
    SetValue(shown);
    SetOverride(OverrideSetting::Load(SettingsDataInstance.speedSpindleOverride));
}

void Comp_SpindlePanel::OverrideChanged(Comp_BasePanelOvrd*)
{
    // UpdateState puts the stored factor back on each refresh while the panel is showing; an equal
    // value ends here, so it is not stored and sent again.
    if (GetOverride() == OverrideSetting::Load(SettingsDataInstance.speedSpindleOverride)) return;
    OverrideSetting::Store(SettingsDataInstance.speedSpindleOverride, GetOverride());
    // Neither call is given the factor, so it has to be stored before them.
    SettingsHandOut::HandOut();
    JogHandlers::SendSpindleOverride();
}
