/*
 * Shows the machine's path speed and edits the feed override, which lives in the settings rather
 * than in the panel. The constructor and each refresh load the override from there, while a change
 * made on the panel goes the other way: OverrideChanged stores it and then hands the settings out.
 */
#include "gui/panels/Comp_FeedPanel.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "gui/panels/PanelIcons.h"
#include "gui/panels/OverrideSetting.h"

Comp_FeedPanel::Comp_FeedPanel()
{
    SetIcon(38, static_cast<const char*>(PanelIcons::Gauge().getData()), (int) PanelIcons::Gauge().getSize(),
            GetTextColour(), 1.1f);
    SetDecimals(juce::jmax(SettingsDataInstance.displayNumberOfDecimals - 1, 0));
    const double factor = OverrideSetting::Load(SettingsDataInstance.speedFeedOverride);
    SetOverrideVisible(OverrideSetting::ShowsRow(factor));
    SetValue(0.0);
    SetOverrideRange(0.01, 2.5);
    SetOverride(factor);
    // Attached last, so nothing set above can come back through OverrideChanged and be stored.
    SetOverrideListener(this);
}

void Comp_FeedPanel::UpdateState()
{
    Comp_BasePanelOvrd::UpdateState();
    if (!isShowing()) return;
    const double speed = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot().speed : 0.0;
    // The snapshot's speed is per second: 25 becomes 1500 per minute.
    const double perMinute = 60.0 * speed;
    SetValue(Units::ToShown(perMinute, Units::IsInch(SettingsDataInstance.units)));
    SetOverride(OverrideSetting::Load(SettingsDataInstance.speedFeedOverride));
}

void Comp_FeedPanel::OverrideChanged(Comp_BasePanelOvrd*)
{
    OverrideSetting::Store(SettingsDataInstance.speedFeedOverride, GetOverride());
    SettingsHandOut::HandOut();
}
