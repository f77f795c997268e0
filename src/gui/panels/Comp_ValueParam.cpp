/*
 * Reads a numbered interpreter parameter on each refresh of a showing row; numbers from 0 to
 * paramCount - 1 are valid, others give NaN.
 */
#include "gui/panels/Comp_ValueParam.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <limits>

double Comp_ValueParam::Read(int n)
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || n < 0 || n >= InterpState::paramCount)
        return std::numeric_limits<double>::quiet_NaN();
    return in->state.params[n];
}

void Comp_ValueParam::UpdateState()
{
    Comp_BaseValue::UpdateState();
    if (!isShowing()) return;
    SetValue(Read(number));
}
