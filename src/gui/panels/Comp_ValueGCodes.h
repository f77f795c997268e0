#pragma once
// The active G-codes of the running interpreter, one code a group.
// Message thread only; refreshed while showing.
#include "gui/panels/Comp_BaseText.h"

struct ModalState;

class Comp_ValueGCodes : public Comp_BaseText
{
public:
    Comp_ValueGCodes() { SetCaption("Active G-Codes:"); }
    void UpdateState() override;
    /// Every code followed by a blank; a group holding an unknown value adds nothing.
    static juce::String CodesOf(const ModalState& m);
};
