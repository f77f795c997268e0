#pragma once
// The jog inputs of the pendant: eight axis and direction inputs, the two
// speed range inputs "A2" and "A1", the step input "S", and the speed
// potentiometer as a level bar "POT". Message thread only.
#include "gui/panels/Comp_LEDBar.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOJog : public Comp_ValueIO
{
public:
    Comp_ValueIOJog();
    Comp_LEDBar& GetPot() { return pot; }
    /// The bar's level for a potentiometer reading with the settings' curve;
    /// 0.5 when the curve has no valid coefficients.
    static float PotLevel(double reading, double k1, double k2);
    /// Where the bar goes in a row `rowWidth` wide: left of the lamps when it
    /// clears the caption there, else under the caption (the row then grows
    /// by a line), so it never covers the caption.
    juce::Rectangle<int> PotBounds(int rowWidth) const;
    int GetPreferredHeight() override;
    void resized() override;

protected:
    juce::uint32 Word(const ControllerStatus& s) const override;
    void Show(const ControllerStatus& s, bool connected) override;

private:
    Comp_LEDBar pot;
};
