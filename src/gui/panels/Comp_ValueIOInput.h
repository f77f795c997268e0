#pragma once
// The controller's eight digital inputs.
// Message thread only.
#include "controller/ControllerStatus.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOInput : public Comp_ValueIO
{
public:
    Comp_ValueIOInput() : Comp_ValueIO("Input:", 8, 0) {}

protected:
    juce::uint32 Word(const ControllerStatus& s) const override { return (juce::uint32) s.inputs; }
};
