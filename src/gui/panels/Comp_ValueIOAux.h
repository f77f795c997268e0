#pragma once
// The controller's auxiliary signals: the "E" flag, the digital words "1"
// and "3", and the analog readings "Aux2" and "Aux4" as level bars (0..1023).
// Message thread only.
#include "gui/panels/Comp_LED.h"
#include "gui/panels/Comp_LEDBar.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOAux : public Comp_ValueIO
{
public:
    Comp_ValueIOAux();
    Comp_LED& GetE() { return e; }
    Comp_LEDBar& GetAux2() { return aux2; }
    void resized() override;

protected:
    juce::uint32 Word(const ControllerStatus&) const override { return 0; }
    void Show(const ControllerStatus& s, bool connected) override;

private:
    Comp_LED e, one, three;
    Comp_LEDBar aux2, aux4;
};
