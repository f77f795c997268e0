#pragma once
// One axis of the position view: work, machine or motor position in the
// display units, a marker between the axis limits and an icon colour that
// warns at a limit. The icon button zeroes the axis (work and machine,
// when the settings ask for it). Message thread only; the container
// registers it with the machine-state refresh.
#include "gui/panels/Comp_BasePanel.h"

class Comp_PositionPanel : public Comp_BasePanel
{
public:
    enum Mode { Work = 1, Machine = 2, Motors = 3, GCode = 4 };
    Comp_PositionPanel(int axis, int mode);
    void SetRow(int r) { row = r; }
    int GetRow() const { return row; }
    int GetAxis() const { return axis; }
    int GetMode() const { return mode; }
    juce::Colour GetAccentColour() const { return accentColour.colour; }

    /// The accent colour for `position` between `minimum` and `maximum`.
    static juce::Colour LimitColour(double position, double minimum, double maximum);

    void UpdateState() override;
    void buttonClicked(juce::Button*) override;

private:
    void ShowPosition(double shown, double markerValue, double minimum, double maximum);
    int axis, mode, row = -1;
};
