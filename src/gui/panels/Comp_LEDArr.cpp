/*
 * Builds a strip of numbered lamps and lays it out leftwards from the right edge, wrapping after
 * perRow lamps. The setters change a count and call resized, which places and shows the first
 * `shown` lamps, hides the rest and measures the first row.
 */
#include "gui/panels/Comp_LEDArr.h"
#include "core/ThemeColourTable.h"

Comp_LEDArr::Comp_LEDArr(int n)
{
    for (int k = 1; k <= n; ++k)
    {
        auto lamp = std::make_unique<Comp_LED>();
        lamp->SetText(juce::String(k));
        lamp->SetColour(ThemeColourTable::Current(7));
        addChildComponent(lamp.get());
        lamps.push_back(std::move(lamp));
    }
    shown = n > 0 ? n : 0;
}

Comp_LED* Comp_LEDArr::GetLED(int i) const
{
    return i >= 0 && i < GetCount() ? lamps[(size_t) i].get() : nullptr;
}

void Comp_LEDArr::SetPerRow(int n)
{
    perRow = n > 0 ? n : 0;
    resized();
}

void Comp_LEDArr::SetShown(int n)
{
    shown = juce::jlimit(0, GetCount(), n);
    resized();
}

void Comp_LEDArr::resized()
{
    const int right = getLocalBounds().getRight();
    usedWidth = 20;
    // c is the distance from the right edge to a lamp's left side: 20, 36, 52, 68, then 89 after
    // the wider step.
    int c = 20, top = 5;
    bool firstRow = true;
    for (int j = 0; j < shown; ++j)
    {
        Comp_LED& lamp = *lamps[(size_t) j];
        lamp.setVisible(true);
        lamp.setBounds(right - c, top, 20, 20);
        // Groups of four stand a little apart so a bit number reads at a glance.
        const int step = j % 4 == 3 ? 21 : 16;
        if (firstRow) usedWidth += step;
        c += step;
        if (perRow > 0 && j % perRow == perRow - 1)
        {
            c = 20;
            top += 20;
            firstRow = false;
        }
    }
    for (int j = shown; j < GetCount(); ++j) lamps[(size_t) j]->setVisible(false);
}
