#pragma once
// The controller's eight digital outputs. The controller status carries no
// report of an output driven by the machine itself, so every lamp shows the
// output word. Message thread only.
#include "controller/ControllerStatus.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOOutput : public Comp_ValueIO
{
public:
    Comp_ValueIOOutput() : Comp_ValueIO("Output:", 8, 0) {}

protected:
    juce::uint32 Word(const ControllerStatus& s) const override { return (juce::uint32) s.outputs; }
};
