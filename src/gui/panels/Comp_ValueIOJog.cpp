/*
 * Shows the pendant's jog word on labelled lamps and its speed potentiometer as a level bar in the
 * same row. Show passes the status to the base class, then sets the bar from the reading and the
 * settings' curve. PotBounds decides where the bar goes, and both the preferred height and resized
 * ask it, so the reserved space matches the layout.
 */
#include "gui/panels/Comp_ValueIOJog.h"
#include "controller/ControllerStatus.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include <cmath>

Comp_ValueIOJog::Comp_ValueIOJog() : Comp_ValueIO("Jog:", 11, 0)
{
    leds.GetLED(8)->SetText("A2");
    leds.GetLED(9)->SetText("A1");
    leds.GetLED(10)->SetText("S");
    pot.SetText("POT");
    pot.SetColours(ThemeColourTable::Current(7), ThemeColourTable::Current(7), 0.5f);
    addAndMakeVisible(pot);
}

juce::uint32 Comp_ValueIOJog::Word(const ControllerStatus& s) const
{
    return s.jog;
}

float Comp_ValueIOJog::PotLevel(double reading, double k1, double k2)
{
    // Written as !(k > 0) so that NaN coefficients are caught too, not just zero and negative
    // ones. With k1 = 100 and k2 = 2, a reading of 300 gives ln(4) / 2, about 0.69; a reading of 0
    // gives 0.
    if (!(k1 > 0.0) || !(k2 > 0.0)) return 0.5f;
    return (float) (std::log(reading / k1 + 1.0) / k2);
}

void Comp_ValueIOJog::Show(const ControllerStatus& s, bool connected)
{
    Comp_ValueIO::Show(s, connected);
    if (!connected)
    {
        pot.SetColours(ThemeColourTable::Current(7), ThemeColourTable::Current(7), 0.5f);
        return;
    }
    const SettingsData& set = SettingsDataInstance;
    pot.SetColours(juce::Colour(OffColour), juce::Colour(OnColour),
                   PotLevel(s.jogPot, set.jogPotCenterR0, set.jogPotCenterR1));
}

juce::Rectangle<int> Comp_ValueIOJog::PotBounds(int rowWidth) const
{
    // The lamps' width on their one row, as their layout measures it.
    int used = 20;
    // Eleven lamps take 20 + 9 * 16 + 2 * 21 = 206, so a 300 wide row puts the bar at x = 79.
    for (int j = 0; j < leds.GetShown(); ++j) used += j % 4 == 3 ? 21 : 16;
    const juce::Rectangle<int> beside(rowWidth - 15 - used, 5, 40, 20);
    const juce::BorderSize<int> border = captionLabel.getBorderSize();
    const int captionRight = border.getLeft() + captionFont.getStringWidth(captionLabel.getText()) + 4;
    if (beside.getX() >= captionRight) return beside;
    return { border.getLeft(), 27, 40, 18 };
}

int Comp_ValueIOJog::GetPreferredHeight()
{
    // The row is laid out at its page's width less the scroll bar's room.
    const juce::Component* parent = getParentComponent();
    const int width = parent != nullptr ? parent->getWidth() - 20 : getWidth();
    return Comp_ValueIO::GetPreferredHeight() + (width > 0 && PotBounds(width).getY() > 5 ? 20 : 0);
}

void Comp_ValueIOJog::resized()
{
    Comp_ValueIO::resized();
    // After the base layout, so that the caption bounds set below are the ones that stay.
    const juce::Rectangle<int> bar = PotBounds(getWidth());
    // Under the caption, the caption keeps to the first line.
    if (bar.getY() > 5) captionLabel.setBounds(getLocalBounds().withHeight(30));
    pot.setBounds(bar);
}
