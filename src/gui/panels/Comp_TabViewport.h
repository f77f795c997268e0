#pragma once
// The scrolling page of the position and state tabs. A page with a scroll
// slot keeps its vertical scroll position in the settings
// (displayTabStateScroll<slot>) so it survives a restart; -1 keeps nothing.
// The content is not owned. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class Comp_TabViewport : public juce::Viewport
{
public:
    Comp_TabViewport(juce::Component* content, int scrollSlot);
    int GetScrollSlot() const { return slot; }
    /// Scrolls back to the stored position, asynchronously (the page may not
    /// have its height yet).
    void RestoreScollPosition();
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;

private:
    int slot;
    bool wasShowing = false;
};
