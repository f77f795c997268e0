#include "gui/panels/Comp_StateTab.h"
#include "core/SettingsData.h"

Comp_StateTab::Comp_StateTab(const juce::File& profileFolder) : Comp_ThemedTab(SettingsDataInstance.displayTabState)
{
    AddPage("Speed", &speedView);
    AddPage("IO", &ioView);
    for (int i = 1; i <= 5 && profileFolder != juce::File(); ++i)
    {
        auto page = std::make_unique<Comp_StateParams>(profileFolder.getChildFile("State" + juce::String(i) + ".txt"));
        if (page->GetItemCount() == 0) continue;
        // The scroll slot is the place among the pages kept, not the file number.
        auto view = std::make_unique<Comp_TabViewport>(page.get(), (int) userPages.size());
        // A tab without a name is not added at all: the page must still get one.
        AddPage(page->GetTitle().isNotEmpty() ? page->GetTitle() : juce::String(" "), view.get());
        userPages.push_back(std::move(page));
        userViews.push_back(std::move(view));
    }
    SelectKeptTab();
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

void Comp_StateTab::currentTabChanged(int index, const juce::String& name)
{
    // Saved with any number of tabs: a choice between Speed and IO counts too.
    Comp_ThemedTab::currentTabChanged(index, name);
    resized();
    if (auto* view = dynamic_cast<Comp_TabViewport*>(getCurrentContentComponent())) view->RestoreScollPosition();
}
