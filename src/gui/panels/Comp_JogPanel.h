#pragma once
// The jog panel: its header shows the jog speed per minute in the display
// units; the icon stops a running jog and, when the pad is not docked in the
// main window, opens a jog pad in a call-out box; a double click opens the
// value editor for a new speed. Message thread only; the container registers
// it with the machine-state refresh.
#include "gui/panels/Comp_BasePanel.h"

class Comp_JogPanel : public Comp_BasePanel, public Comp_BasePanel::PanelListener, public juce::ChangeListener
{
public:
    Comp_JogPanel();
    void UpdateState() override;
    void PanelIconClicked(Comp_BasePanel*) override;
    void PanelMouseDown(Comp_BasePanel*) override {}
    void PanelDoubleClicked(Comp_BasePanel*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    /// The jog speed (millimetres per second) for a typed speed per minute in
    /// the display units: cut to four decimals and kept within the speeds the
    /// jog command accepts. NaN for a text that is not a number.
    static double SpeedFromText(const juce::String& text, bool inch);
};
