// TextUtil::EvaluateExpression: arithmetic typed into an input field. Kept apart
// from the rest of TextUtil because it alone needs the expression library.
#include "core/TextUtil.h"
#include "expr/ExprEval.h"

namespace TextUtil
{
bool EvaluateExpression(const char* utf8Text, double& out)
{
    if (!utf8Text) return false;
    // Destroyed in reverse order: the expression before the lists it points into.
    ExprEval::ValueList values;
    ExprEval::FunctionList functions;
    ExprEval::Expression expression;
    try
    {
        values.AddStandardConstants();
        functions.AddBuiltins();
        expression.AttachValueList(&values);
        expression.AttachFunctionList(&functions);
        expression.Parse(utf8Text);
        const double v = expression.Evaluate();
        out = v;
        return true;
    }
    catch (const ExprEval::Exception&)
    {
        return false;
    }
}
}
