// The expression library: the input is parsed and evaluated with the standard
// constants, a few variables (one bound to an outside double, one constant),
// a lookup callback that knows some names, and the built-in functions.
#include "FuzzSupport.h"
#include "expr/ExprEval.h"
#include <cmath>
#include <string>

namespace
{
// Knows every name that starts with "k": its value is the name's length.
bool Lookup(void*, const std::string& name, double* value)
{
    if (name.empty() || name[0] != 'k') return false;
    *value = static_cast<double>(name.size());
    return true;
}

void ParseAndEvaluate(const std::string& text)
{
    double outside = 2.5;
    ExprEval::ValueList values;
    ExprEval::FunctionList functions;
    ExprEval::Expression expression;
    values.AddStandardConstants();
    values.Add("x", 1.5);
    values.Add("y", -2.0);
    values.Add("big", 1e300);
    values.Add("limit", 10.0, true);
    values.AddAddress("out", &outside, 3.0);
    values.SetLookupCallback(nullptr, Lookup);
    functions.AddBuiltins();
    expression.AttachValueList(&values);
    expression.AttachFunctionList(&functions);
    expression.SetAbortInterval(1000);
    try
    {
        expression.Parse(text);
        // Twice: assignments of the first run are the second run's input.
        (void) expression.Evaluate();
        (void) expression.Evaluate();
    }
    catch (const ExprEval::Exception& e)
    {
        (void) e.GetType();
    }
    // The expression goes before the lists its tree points into.
    expression.Clear();
    for (std::size_t i = 0; i < values.Count(); ++i)
    {
        std::string name;
        double v = 0.0;
        Fuzz::Check(values.Item(i, &name, &v), "value list item");
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    ParseAndEvaluate(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
