/*
 * Paints two adjacent one-pixel lines at the left edge, one pixel short of top and bottom.
 */
#include "settings/widgets/MySeparatorV.h"
#include "settings/widgets/WidgetTheme.h"

MySeparatorV::MySeparatorV()
{
    preferredWidth = 8;
}

void MySeparatorV::paint(juce::Graphics& g)
{
    const int h = getHeight();
    if (h < 3) return;
    g.setColour(WidgetTheme::Role(6));
    g.fillRect(0, 1, 1, h - 2);
    g.setColour(WidgetTheme::Role(5));
    g.fillRect(1, 1, 1, h - 2);
}
