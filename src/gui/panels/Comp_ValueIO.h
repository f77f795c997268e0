#pragma once
// A row of lamps for one word of the controller's inputs or outputs: lamp i
// is on when bit i is set; every lamp takes the "not connected" colour while
// the controller sends no live status. The subclasses pick the word.
// Message thread only; refreshed while showing.
#include "gui/panels/Comp_Base.h"
#include "gui/panels/Comp_LEDArr.h"
#include <cstdint>

struct ControllerStatus;

class Comp_ValueIO : public Comp_Base
{
public:
    static constexpr juce::uint32 OnColour = 0xFF00FF7Fu, OffColour = 0xFFB22222u, DrivenColour = 0xFF1E90FFu;

    /// `lamps` lamps labelled 1..n, `perRow` per row (0: one row).
    Comp_ValueIO(const juce::String& caption, int lamps, int perRow);
    ~Comp_ValueIO() override;
    void SetCaption(const juce::String& c) { captionLabel.setText(c, juce::dontSendNotification); }
    juce::String GetCaption() const { return captionLabel.getText(); }
    virtual void SetTextColour(juce::Colour c);
    Comp_LEDArr& GetLEDs() { return leds; }

    void UpdateState() override;
    int GetPreferredHeight() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    /// The row's word of `s`; rows without one answer 0.
    virtual juce::uint32 Word(const ControllerStatus& s) const = 0;
    /// Colours the lamps (and whatever else the row shows) for `s`.
    virtual void Show(const ControllerStatus& s, bool connected);
    void ColourLamps(juce::uint32 word, bool connected);

    ThemedColour textColour;
    Comp_LEDArr leds;
    juce::Label captionLabel;
};
