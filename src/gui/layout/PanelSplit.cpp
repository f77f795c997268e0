/*
 * Computes where two panes and their bar go, and passes the bounds to the components, which it
 * does not own. The owner sets panes and bar first, then calls Layout(); changing visibility or
 * size moves nothing until the next Layout().
 */
#include "gui/layout/PanelSplit.h"
#include <algorithm>

void PanelSplit::Init(int o)
{
    orientation = o;
    area = {};
    first.bounds = second.bounds = barBounds = {};
}

void PanelSplit::SetFirst(juce::Component* c, int minimum)
{
    first.component = c;
    first.minimum = minimum;
}

void PanelSplit::SetSecond(juce::Component* c, int minimum)
{
    second.component = c;
    second.minimum = minimum;
}

void PanelSplit::SetBar(juce::Component* b, int t, int s, int a)
{
    bar = b;
    thickness = t;
    size = s;
    anchor = a;
}

void PanelSplit::ShowBar()
{
    if (bar != nullptr) bar->setVisible(first.visible && second.visible);
}

void PanelSplit::SetFirstVisible(bool v)
{
    first.visible = v;
    if (first.component != nullptr) first.component->setVisible(v);
    ShowBar();
}

void PanelSplit::SetSecondVisible(bool v)
{
    second.visible = v;
    if (second.component != nullptr) second.component->setVisible(v);
    ShowBar();
}

int PanelSplit::GetBarStart() const
{
    return orientation == 0 ? barBounds.getX() : barBounds.getY();
}

void PanelSplit::SetBarPosition(int p)
{
    const int start = orientation == 0 ? first.bounds.getX() : first.bounds.getY();
    const int extent = orientation == 0 ? area.getWidth() : area.getHeight();
    // Not limited here. With anchor 0, a first pane at 32 and the bar at 372 give 340.
    size = anchor == 0 ? p - start : extent - p;
}

void PanelSplit::Layout(juce::Rectangle<int> r)
{
    area = r;
    auto place = [](Pane& pane, juce::Rectangle<int> b) {
        pane.bounds = b;
        if (pane.component != nullptr) pane.component->setBounds(b);
    };
    // A pane shown alone gets the whole area; the bar's old bounds stay.
    if (!first.visible)
    {
        if (second.visible) place(second, r);
        return;
    }
    if (!second.visible)
    {
        place(first, r);
        return;
    }
    const int extent = orientation == 0 ? r.getWidth() : r.getHeight();
    // The limits work on a copy, so the wanted size returns when there is room. With minimums 250
    // and 100, an extent of 300 first gives 200, below 250, so the split falls back to half, 150.
    int s = std::max(size, first.minimum);
    s = std::min(s, extent - second.minimum);
    if (first.minimum > s) s = extent / 2;
    if (orientation == 0)
    {
        // With anchor 1, width 1000, size 300 and thickness 3, the first pane gets 697 and the
        // second starts at 700.
        const int w = anchor == 0 ? s : r.getWidth() - s - thickness;
        place(first, { r.getX(), r.getY(), w, r.getHeight() });
        barBounds = { first.bounds.getRight(), r.getY(), thickness, r.getHeight() };
        // If the bar passes the right edge, the second pane sits at that edge with zero width.
        const int start = std::min(barBounds.getRight(), r.getRight());
        place(second, { start, r.getY(), std::max(r.getRight() - barBounds.getRight(), 0), r.getHeight() });
    }
    else
    {
        const int h = anchor == 0 ? s : r.getHeight() - s - thickness;
        place(first, { r.getX(), r.getY(), r.getWidth(), h });
        barBounds = { r.getX(), first.bounds.getBottom(), r.getWidth(), thickness };
        const int start = std::min(barBounds.getBottom(), r.getBottom());
        place(second, { r.getX(), start, r.getWidth(), std::max(r.getBottom() - barBounds.getBottom(), 0) });
    }
    if (bar != nullptr) bar->setBounds(barBounds);
}
