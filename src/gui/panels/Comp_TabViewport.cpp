#include "gui/panels/Comp_TabViewport.h"
#include "core/SettingsData.h"

Comp_TabViewport::Comp_TabViewport(juce::Component* content, int scrollSlot) : slot(scrollSlot)
{
    setViewedComponent(content, false);
    setScrollBarsShown(true, false, false, false);
}

void Comp_TabViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // The first change after a page comes into view is the framework placing
    // it, not the user scrolling: it must not overwrite the stored position.
    const bool showing = isShowing();
    if (showing && slot >= 0 && slot < 5 && wasShowing) SettingsDataInstance.displayTabStateScroll[slot] = area.getY();
    wasShowing = showing;
}

void Comp_TabViewport::RestoreScollPosition()
{
    if (slot < 0 || slot >= 5) return;
    const int y = SettingsDataInstance.displayTabStateScroll[slot];
    juce::Component::SafePointer<Comp_TabViewport> self(this);
    juce::MessageManager::callAsync([self, y] {
        if (self != nullptr) self->setViewPosition(0, y);
    });
}
