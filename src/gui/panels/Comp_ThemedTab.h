#pragma once
// A tabbed view of the left column: its tabs and frame follow the colour
// theme, and the selected tab is kept in a settings field so that the view
// opens on it again. A derived view adds its pages (it owns them and must
// clear the tabs in its own destructor, before they go), then selects the
// kept tab. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_ThemedTab : public juce::TabbedComponent
{
public:
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    /// Stores the selected tab in the settings field.
    void currentTabChanged(int index, const juce::String& name) override;

protected:
    /// `keptTab` is the settings field holding the selected tab; it must
    /// outlive the view.
    explicit Comp_ThemedTab(int& keptTab);
    /// Adds `view` as a tab; the caller keeps ownership.
    void AddPage(const juce::String& name, juce::Component* view);
    /// Styles the tab bar and selects the tab kept when the view was made.
    void SelectKeptTab();

private:
    void ApplyColours();
    int& keptTab;
    const int wanted;
    juce::Colour kept;
};
