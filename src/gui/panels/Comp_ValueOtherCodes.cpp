/*
 * Builds the feed, spindle speed and tool text from the modal state of the executing line. CodesOf
 * leaves unit conversion to a callback, while UpdateState supplies one that takes its units from
 * that same state.
 */
#include "gui/panels/Comp_ValueOtherCodes.h"
#include "command/dispatch/Command.h"
#include "core/Units.h"
#include "interpreter/state/ModalState.h"

juce::String Comp_ValueOtherCodes::CodesOf(const ModalState& m, double (*toProgram)(double, const void*),
                                           const void* context)
{
    juce::String s;
    if (m.feedMode == 1) s << "Finv ";
    else if (m.feedMode == 0) s << "F" << juce::String(toProgram(m.feedPerMinute, context), 1);
    else if (m.feedMode == 2) s << "F" << juce::String(toProgram(m.feedPerRevolution, context), 1);
    s << " S" << juce::String(m.spindleRpm, 0);
    if (m.currentTool >= 0) s << " T" << m.currentTool;
    return s;
}

void Comp_ValueOtherCodes::UpdateState()
{
    if (!isShowing()) return;
    Comp_BaseText::UpdateState();
    // The line the machine executes, not the one the interpreter has reached.
    ModalState modal;
    if (!Command::ReadExecutingModalState(modal)) return;
    SetText(CodesOf(
        modal, [](double v, const void* c) { return Units::ToShown(v, Units::IsInch(static_cast<const ModalState*>(c)->units)); },
        &modal));
}
