#pragma once
// The limit switch of each of the nine axes.
// Message thread only.
#include "controller/ControllerStatus.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOLimit : public Comp_ValueIO
{
public:
    Comp_ValueIOLimit() : Comp_ValueIO("Limit:", 9, 0) {}

protected:
    juce::uint32 Word(const ControllerStatus& s) const override { return (juce::uint32) s.limits; }
};
