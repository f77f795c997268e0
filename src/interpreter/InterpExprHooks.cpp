// How the interpreter's expression object sees the interpreter: names it does
// not hold are read as named parameters, and param() / named() read numbered
// and named parameters.
#include "interpreter/InterpCls.h"
#include <cmath>
#include <limits>

namespace Interpreter
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Answers true for every name once there is an interpreter, so an unknown name is not refused
// here; its value is whatever GetValue returns for it.
bool LookupName(void* context, const std::string& name, double* value)
{
    auto* interp = static_cast<InterpCls*>(context);
    if (interp == nullptr) return false;
    // Names are cut to 511 characters, so two that differ only after that read the same parameter.
    const std::string cut = name.substr(0, 511);
    // Names beginning with "_" are global; any other name is a local of the
    // main program's level, whatever level is running.
    *value = cut.size() > 0 && cut[0] == '_' ? interp->state.globals.GetValue(cut.c_str())
                                              : interp->state.levels[0].locals.GetValue(cut.c_str());
    return true;
}
}

class InterpCls::param_FunctionNode : public ExprEval::FunctionNode
{
public:
    param_FunctionNode(ExprEval::Expression* e, InterpCls* interp) : FunctionNode(e), interp(interp) {}
    double DoEvaluate() override
    {
        // Halves round to the even neighbour in the default rounding mode: 2.5 reads #2 and 3.5
        // reads #4. The range test below is a negated comparison so that NaN fails it too and
        // never reaches the cast to int.
        const double n = std::nearbyint(EvaluateArgument(0));
        // Outside #0..#5000 there is no parameter to read.
        if (!(n >= 0.0 && n < InterpState::paramCount)) return nan;
        return interp->state.params[static_cast<int>(n)];
    }

private:
    InterpCls* interp;
};

class InterpCls::named_FunctionNode : public ExprEval::FunctionNode
{
public:
    named_FunctionNode(ExprEval::Expression* e, InterpCls* interp) : FunctionNode(e), interp(interp) {}
    // The argument is itself an expression, so a parameter name in it has already been turned into
    // its value by LookupName; nothing is left to do but pass that on.
    double DoEvaluate() override { return EvaluateArgument(0); }

private:
    InterpCls* interp;
};

class InterpCls::param_FunctionFactory : public ExprEval::FunctionFactory
{
public:
    explicit param_FunctionFactory(InterpCls* interp) : interp(interp) {}
    std::string GetName() const override { return "param"; }
    std::unique_ptr<ExprEval::FunctionNode> CreateNode(ExprEval::Expression* e) override
    {
        auto node = std::make_unique<param_FunctionNode>(e, interp);
        // DoEvaluate reads argument 0 without checking that it exists, so the limits set here must
        // demand it.
        node->SetArgLimits(1, 1, 0, 0);
        return node;
    }

private:
    InterpCls* interp;
};

class InterpCls::named_FunctionFactory : public ExprEval::FunctionFactory
{
public:
    explicit named_FunctionFactory(InterpCls* interp) : interp(interp) {}
    std::string GetName() const override { return "named"; }
    std::unique_ptr<ExprEval::FunctionNode> CreateNode(ExprEval::Expression* e) override
    {
        auto node = std::make_unique<named_FunctionNode>(e, interp);
        node->SetArgLimits(1, 1, 0, 0);
        return node;
    }

private:
    InterpCls* interp;
};

// Connects names and functions to this interpreter before anything is evaluated. The callback and
// both factories keep the plain this pointer, so the interpreter must not move or be destroyed
// while the expression is in use.
void InterpCls::SetupExpression()
{
    values.AddStandardConstants();
    values.SetLookupCallback(this, &LookupName);
    functions.AddBuiltins();
    functions.Add(new param_FunctionFactory(this));
    functions.Add(new named_FunctionFactory(this));
    expression.AttachValueList(&values);
    expression.AttachFunctionList(&functions);
}

// Parses and evaluates in one go, returning false when ExprEval throws. The assignment comes last,
// so on failure the caller's value stays untouched.
bool InterpCls::EvaluateExpression(const char* text, double& value)
{
    bool ok = true;
    try
    {
        expression.Parse(text != nullptr ? text : "");
        value = expression.Evaluate();
    }
    catch (const ExprEval::Exception&)
    {
        ok = false;
    }
    // Reached after success and after a caught error alike, so no parsed text is carried into the
    // next call.
    expression.Clear();
    return ok;
}
}
