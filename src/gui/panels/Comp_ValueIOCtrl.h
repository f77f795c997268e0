#pragma once
// The controller's control inputs (stop, pause, probe ...), in two rows.
// Message thread only.
#include "controller/ControllerStatus.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOCtrl : public Comp_ValueIO
{
public:
    Comp_ValueIOCtrl() : Comp_ValueIO("Ctrl:", 14, 8) {}

protected:
    juce::uint32 Word(const ControllerStatus& s) const override { return (juce::uint32) s.ctrl; }
};
