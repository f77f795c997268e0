/*
 * Evaluates the row's text with the shared interpreter on refresh and hands the result, or NaN on
 * failure, to the base row.
 */
#include "gui/panels/Comp_ValueExpr.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <limits>

double Comp_ValueExpr::Evaluate(const juce::String& text)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || text.isEmpty()) return nan;
    double value = 0;
    if (!in->EvaluateExpression(text.toRawUTF8(), value)) return nan;
    return value;
}

void Comp_ValueExpr::UpdateState()
{
    Comp_BaseValue::UpdateState();
    // The base update is called for hidden rows too; only the evaluation is skipped.
    if (!isShowing()) return;
    SetValue(Evaluate(expression));
}
