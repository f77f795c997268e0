/*
 * Shows a status word as lamps with a caption. UpdateState takes a snapshot of the controller
 * status and passes it to Show, which gets the bits from the subclass's Word and colours the
 * lamps. A subclass with other things to show overrides Show.
 */
#include "gui/panels/Comp_ValueIO.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/ThemeColourTable.h"

Comp_ValueIO::Comp_ValueIO(const juce::String& caption, int lamps, int perRow)
    : textColour(InitialThemedColour()), leds(lamps)
{
    leds.SetPerRow(perRow);
    captionLabel.setFont(captionFont);
    captionLabel.setJustificationType(juce::Justification::centredLeft);
    captionLabel.setText(caption, juce::dontSendNotification);
    captionLabel.setEditable(false);
    // The caption and the lamps both cover the whole row, so they receive the clicks; listening to
    // them brings the clicks to this row's own mouse handlers.
    captionLabel.addMouseListener(this, false);
    leds.addMouseListener(this, true);
    addAndMakeVisible(captionLabel);
    addAndMakeVisible(leds);
    SetTextColour(textColour.colour);
}

Comp_ValueIO::~Comp_ValueIO()
{
    captionLabel.removeMouseListener(this);
    leds.removeMouseListener(this);
}

void Comp_ValueIO::SetTextColour(juce::Colour c)
{
    textColour.Set(c);
    ColourLabel(captionLabel, c);
}

void Comp_ValueIO::UpdateState()
{
    if (!isShowing()) return;
    if (textColour.TakeThemeChange()) SetTextColour(textColour.colour);
    ControllerStatus s;
    if (ControllerStateInstance != nullptr) s = ControllerStateInstance->Snapshot();
    Show(s, s.statusValid);
}

void Comp_ValueIO::Show(const ControllerStatus& s, bool connected)
{
    ColourLamps(Word(s), connected);
}

void Comp_ValueIO::ColourLamps(juce::uint32 word, bool connected)
{
    const juce::Colour off = ThemeColourTable::Current(7);
    for (int i = 0; i < leds.GetCount(); ++i)
    {
        // Testing i first matters, as shifting a 32-bit word by 32 or more is undefined. Word 5
        // lights lamps 0 and 2.
        const juce::Colour c = !connected ? off : juce::Colour(i < 32 && (word >> i) & 1u ? OnColour : OffColour);
        leds.GetLED(i)->SetColour(c);
    }
}

int Comp_ValueIO::GetPreferredHeight()
{
    const int p = leds.GetPerRow(), s = leds.GetShown();
    // The number of lamp lines is rounded up: 14 lamps at 8 per line make 2 lines and a height of
    // 50.
    return p > 0 ? (s + p - 1) / p * 20 + 10 : 30;
}

void Comp_ValueIO::paint(juce::Graphics& g)
{
    PaintRowRule(g, getWidth(), getHeight());
}

void Comp_ValueIO::resized()
{
    leds.setBounds(getLocalBounds());
    captionLabel.setBounds(getLocalBounds());
}
