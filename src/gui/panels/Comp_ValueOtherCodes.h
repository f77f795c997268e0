#pragma once
// Feed, spindle speed and tool of the running interpreter, in program units.
// Message thread only; refreshed while showing.
#include "gui/panels/Comp_BaseText.h"

struct ModalState;

class Comp_ValueOtherCodes : public Comp_BaseText
{
public:
    Comp_ValueOtherCodes() { SetCaption("Other Codes:"); }
    void UpdateState() override;
    /// `toProgram` converts millimetres to the program's units.
    static juce::String CodesOf(const ModalState& m, double (*toProgram)(double, const void*), const void* context);
};
