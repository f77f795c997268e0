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

void Comp_ValueIOJog::resized()
{
    Comp_ValueIO::resized();
    pot.setBounds(getWidth() - 15 - leds.GetUsedWidth(), 5, 40, 20);
}
