#pragma once
// A two-pane split with a draggable bar between the panes: a plain record the
// owning component lays out in its resized(). The bar's size belongs to the
// first pane (anchor 0, measured from the start) or to the second (anchor 1,
// measured from the end), so a window that grows keeps the anchored pane.
// Threads: message thread.
#include <juce_gui_basics/juce_gui_basics.h>

struct PanelSplit
{
    struct Pane
    {
        juce::Component* component = nullptr;
        int minimum = 0;
        bool visible = true;
        juce::Rectangle<int> bounds;
    };

    int orientation = 0;   ///< 0 side by side (bar vertical), 1 stacked
    juce::Rectangle<int> area;
    Pane first, second;
    juce::Component* bar = nullptr;
    int thickness = 0, size = 0, anchor = 0;
    juce::Rectangle<int> barBounds;

    void Init(int orientation);
    void SetFirst(juce::Component* c, int minimum);
    void SetSecond(juce::Component* c, int minimum);
    void SetBar(juce::Component* b, int thickness, int size, int anchor);
    void SetFirstVisible(bool v);
    void SetSecondVisible(bool v);
    bool IsFirstVisible() const { return first.visible; }
    bool IsSecondVisible() const { return second.visible; }
    int GetSize() const { return size; }
    /// The bar's x (side by side) or y (stacked).
    int GetBarStart() const;
    /// A new size from a bar coordinate.
    void SetBarPosition(int p);
    void Layout(juce::Rectangle<int> area);
    juce::Rectangle<int> GetArea() const { return area; }
    juce::Rectangle<int> GetFirstBounds() const { return first.bounds; }

private:
    void ShowBar();
};
