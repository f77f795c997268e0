#pragma once
// The active M-codes of the running interpreter: spindle, coolant and the
// switched-on enables. Message thread only; refreshed while showing.
#include "gui/panels/Comp_BaseText.h"

struct ModalState;

class Comp_ValueMCodes : public Comp_BaseText
{
public:
    Comp_ValueMCodes() { SetCaption("Active M-Codes:"); }
    void UpdateState() override;
    static juce::String CodesOf(const ModalState& m);
};
