/*
 * Shows signals that do not fit one lamp word. The base gets no lamps; this class adds its own
 * lamps and level bars, and its Show colours them in place of the base version.
 */
#include "gui/panels/Comp_ValueIOAux.h"
#include "controller/ControllerStatus.h"
#include "core/ThemeColourTable.h"

Comp_ValueIOAux::Comp_ValueIOAux() : Comp_ValueIO("Aux:", 0, 0)
{
    e.SetText("E");
    one.SetText("1");
    three.SetText("3");
    aux2.SetText("Aux2");
    aux4.SetText("Aux4");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &e, &one, &three, &aux2, &aux4 })
        addAndMakeVisible(c);
    // Gives the lamps and bars their not-connected colours before the first refresh.
    Show(ControllerStatus(), false);
}

void Comp_ValueIOAux::Show(const ControllerStatus& s, bool connected)
{
    const juce::Colour grey = ThemeColourTable::Current(7), on(OnColour), off(OffColour);
    if (!connected)
    {
        for (Comp_LED* l : { &e, &one, &three }) l->SetColour(grey);
        for (Comp_LEDBar* b : { &aux2, &aux4 }) b->SetColours(grey, grey, 0.5f);
        return;
    }
    e.SetColour(s.error ? on : off);
    one.SetColour(s.aux1 != 0 ? on : off);
    three.SetColour(s.aux3 != 0 ? on : off);
    // Scales the reading to a fraction of the bar: 1023 gives 1.0 and 512 about 0.5.
    aux2.SetColours(off, on, (float) s.aux2 / 1023.0f);
    aux4.SetColours(off, on, (float) s.aux4 / 1023.0f);
}

void Comp_ValueIOAux::resized()
{
    Comp_ValueIO::resized();
    // Positions count from the right edge, so at width 200 the E lamp starts at 180.
    const int r = getWidth();
    e.setBounds(r - 20, 5, 20, 20);
    one.setBounds(r - 52, 5, 20, 20);
    aux2.setBounds(r - 84, 5, 40, 20);
    three.setBounds(r - 100, 5, 20, 20);
    aux4.setBounds(r - 132, 5, 40, 20);
}
