/*
 * Keeps the selected tab in a settings field and the colours in step with the theme. The
 * constructor copies the field, the derived view adds its pages, and SelectKeptTab then selects
 * the copied index; later tab changes write the field.
 */
#include "gui/panels/Comp_ThemedTab.h"
#include "core/ThemeColourTable.h"

// Adding the first tab selects it, which would overwrite the stored choice:
// it is read before any tab exists.
Comp_ThemedTab::Comp_ThemedTab(int& field)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), keptTab(field), wanted(field)
{
}

void Comp_ThemedTab::AddPage(const juce::String& name, juce::Component* view)
{
    addTab(name, ThemeColourTable::Current(13), view, false);
}

void Comp_ThemedTab::SelectKeptTab()
{
    setTabBarDepth(26);
    setOutline(0);
    setIndent(0);
    ApplyColours();
    // A kept index beyond the last tab is limited to it: 6 with three tabs selects tab 2.
    setCurrentTabIndex(juce::jlimit(0, getNumTabs() - 1, wanted), true);
}

void Comp_ThemedTab::ApplyColours()
{
    kept = ThemeColourTable::Current(16);
    for (int i = 0; i < getNumTabs(); ++i) setTabBackgroundColour(i, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::backgroundColourId, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::outlineColourId, ThemeColourTable::Current(6));
}

void Comp_ThemedTab::paint(juce::Graphics& g)
{
    // A change of this one colour stands for a change of theme.
    if (ThemeColourTable::Current(16) != kept) ApplyColours();
    juce::TabbedComponent::paint(g);
}

void Comp_ThemedTab::paintOverChildren(juce::Graphics& g)
{
    g.setColour(ThemeColourTable::Current(6));
    g.drawRect(getLocalBounds(), 1);
}

void Comp_ThemedTab::currentTabChanged(int index, const juce::String&)
{
    // An index of -1 means no tab is selected, as after clearing the tabs; the stored choice then
    // stays.
    if (index >= 0) keptTab = index;
}
