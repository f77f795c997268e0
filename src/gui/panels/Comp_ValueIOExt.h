#pragma once
// A row of one extension board's 32 inputs or outputs; eight are shown until
// a double click shows all of them (and another one eight again), and the
// page grows or shrinks with it. Message thread only.
#include "controller/ControllerStatus.h"
#include "gui/panels/Comp_ValueIO.h"

class Comp_ValueIOExt : public Comp_ValueIO
{
public:
    /// `extension` 0 or 1.
    Comp_ValueIOExt(int extension, bool outputs);
    void mouseDoubleClick(const juce::MouseEvent&) override;

protected:
    juce::uint32 Word(const ControllerStatus& s) const override;
    int extension;
    bool outputs;
};
