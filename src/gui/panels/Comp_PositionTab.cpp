#include "gui/panels/Comp_PositionTab.h"
#include "core/SettingsData.h"
#include "gui/ThemeColourTable.h"

Comp_PositionTab::Comp_PositionTab() : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
{
    // Adding the first tab selects it, which would overwrite the stored choice.
    const int wanted = SettingsDataInstance.displayTabPos;
    addTab("Work", ThemeColourTable::Current(13), &workView, false);
    addTab("Machine", ThemeColourTable::Current(13), &machineView, false);
    addTab("Motors", ThemeColourTable::Current(13), &motorsView, false);
    addTab("GCode", ThemeColourTable::Current(13), &gcodeView, false);
    setTabBarDepth(26);
    setOutline(0);
    setIndent(0);
    ApplyColours();
    setCurrentTabIndex(juce::jlimit(0, 3, wanted), true);
}

Comp_PositionTab::~Comp_PositionTab()
{
    clearTabs();
}

void Comp_PositionTab::ApplyColours()
{
    kept = ThemeColourTable::Current(16);
    for (int i = 0; i < getNumTabs(); ++i) setTabBackgroundColour(i, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::backgroundColourId, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::outlineColourId, ThemeColourTable::Current(6));
}

void Comp_PositionTab::paint(juce::Graphics& g)
{
    if (ThemeColourTable::Current(16) != kept) ApplyColours();
    juce::TabbedComponent::paint(g);
}

void Comp_PositionTab::paintOverChildren(juce::Graphics& g)
{
    g.setColour(ThemeColourTable::Current(6));
    g.drawRect(getLocalBounds(), 1);
}

void Comp_PositionTab::resized()
{
    juce::TabbedComponent::resized();
    const int w = getWidth(), h = juce::jlimit(1, 9, SettingsDataInstance.displayNumberOfPosRows) * 44 + 5;
    for (Comp_PositionPanels* page : { &work, &machine, &motors, &gcode }) page->setBounds(0, 0, w, h);
}

void Comp_PositionTab::currentTabChanged(int index, const juce::String&)
{
    if (index >= 0) SettingsDataInstance.displayTabPos = index;
}
