#include "gui/panels/Comp_ValueOtherCodes.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"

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
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr) return;
    SetText(CodesOf(
        in->state.modal,
        [](double v, const void* c) { return static_cast<const Interpreter::InterpCls*>(c)->lookup.ToProgramUnits(v); },
        in));
}
