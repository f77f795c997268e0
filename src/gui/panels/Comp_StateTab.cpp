#include "gui/panels/Comp_StateTab.h"
#include "core/SettingsData.h"
#include "gui/ThemeColourTable.h"

Comp_StateTab::Comp_StateTab(const juce::File& profileFolder) : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop)
{
    // Adding the first tab selects it, which would overwrite the stored choice.
    const int wanted = SettingsDataInstance.displayTabState;
    addTab("Speed", ThemeColourTable::Current(13), &speedView, false);
    addTab("IO", ThemeColourTable::Current(13), &ioView, false);
    for (int i = 1; i <= 5 && profileFolder != juce::File(); ++i)
    {
        auto page = std::make_unique<Comp_StateParams>(profileFolder.getChildFile("State" + juce::String(i) + ".txt"));
        if (page->GetItemCount() == 0) continue;
        // The scroll slot is the place among the pages kept, not the file number.
        auto view = std::make_unique<Comp_TabViewport>(page.get(), (int) userPages.size());
        // A tab without a name is not added at all: the page must still get one.
        addTab(page->GetTitle().isNotEmpty() ? page->GetTitle() : juce::String(" "), ThemeColourTable::Current(13), view.get(), false);
        userPages.push_back(std::move(page));
        userViews.push_back(std::move(view));
    }
    setTabBarDepth(26);
    setOutline(0);
    setIndent(0);
    ApplyColours();
    setCurrentTabIndex(juce::jlimit(0, getNumTabs() - 1, wanted), true);
}

Comp_StateTab::~Comp_StateTab()
{
    // The tab bar must let go of the viewports before they are destroyed.
    clearTabs();
}

Comp_StateParams* Comp_StateTab::GetUserPage(int index) const
{
    return index >= 0 && index < GetUserPageCount() ? userPages[(size_t) index].get() : nullptr;
}

int Comp_StateTab::GetPageHeight(int index)
{
    if (index == 0) return speed.GetTotalHeight();
    if (index == 1) return io.GetTotalHeight();
    Comp_StateParams* page = GetUserPage(index - 2);
    return page != nullptr ? page->GetTotalHeight() : 0;
}

void Comp_StateTab::ApplyColours()
{
    kept = ThemeColourTable::Current(16);
    for (int i = 0; i < getNumTabs(); ++i) setTabBackgroundColour(i, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::backgroundColourId, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::outlineColourId, ThemeColourTable::Current(6));
}

void Comp_StateTab::paint(juce::Graphics& g)
{
    if (ThemeColourTable::Current(16) != kept) ApplyColours();
    juce::TabbedComponent::paint(g);
}

void Comp_StateTab::paintOverChildren(juce::Graphics& g)
{
    g.setColour(ThemeColourTable::Current(6));
    g.drawRect(getLocalBounds(), 1);
}

void Comp_StateTab::resized()
{
    juce::TabbedComponent::resized();
    // Inside its viewport a page starts at the viewport's origin; it is as
    // wide as the content area, its right margin lying under the scroll bar.
    const juce::Rectangle<int> content = getLocalBounds().withTrimmedTop(getTabBarDepth() + 2);
    const int h = GetPageHeight(getCurrentTabIndex());
    std::vector<juce::Component*> pages { &speed, &io };
    for (auto& p : userPages) pages.push_back(p.get());
    for (juce::Component* page : pages) page->setBounds(0, 0, content.getWidth(), h);
}

void Comp_StateTab::currentTabChanged(int index, const juce::String&)
{
    // Saved with any number of tabs: a choice between Speed and IO counts too.
    if (index >= 0) SettingsDataInstance.displayTabState = index;
    resized();
    if (auto* view = dynamic_cast<Comp_TabViewport*>(getCurrentContentComponent())) view->RestoreScollPosition();
}
