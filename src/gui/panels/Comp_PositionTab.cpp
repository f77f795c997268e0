/*
 * Puts the four position pages into themed tabs and sizes them by the number of rows.
 */
#include "gui/panels/Comp_PositionTab.h"
#include "core/SettingsData.h"

Comp_PositionTab::Comp_PositionTab() : Comp_ThemedTab(SettingsDataInstance.displayTabPos)
{
    AddPage("Work", &workView);
    AddPage("Machine", &machineView);
    AddPage("Motors", &motorsView);
    AddPage("GCode", &gcodeView);
    SelectKeptTab();
}

Comp_PositionTab::~Comp_PositionTab()
{
    // The pages are members and are destroyed before the base class, so the tabs let go of them
    // first.
    clearTabs();
}

void Comp_PositionTab::resized()
{
    juce::TabbedComponent::resized();
    // Three rows give 3 * 44 + 5 = 137, whatever the tab's own height.
    const int w = getWidth(), h = juce::jlimit(1, 9, SettingsDataInstance.displayNumberOfPosRows) * 44 + 5;
    for (Comp_PositionPanels* page : { &work, &machine, &motors, &gcode }) page->setBounds(0, 0, w, h);
}
