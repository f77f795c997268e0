#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/WidgetTheme.h"

MySeparatorH::MySeparatorH()
{
    preferredHeight = 6;
}

void MySeparatorH::paint(juce::Graphics& g)
{
    // Lines stop one pixel short of both ends so neighbouring rules never join.
    const int w = getWidth();
    if (w < 3) return;
    g.setColour(WidgetTheme::Role(6));
    g.fillRect(1, 0, w - 2, 1);
    g.setColour(WidgetTheme::Role(5));
    g.fillRect(1, 1, w - 2, 1);
}
