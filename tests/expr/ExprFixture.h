#pragma once
// Shared by the expression tests: an expression bound to a value list with the
// standard constants and to the built-in functions, as input fields use it.
#include "expr/ExprEval.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <string>

struct ExpectedError
{
    const char* text;
    int type;
    std::int64_t start;
    std::int64_t end;
    const char* value;
};

inline std::ostream& operator<<(std::ostream& os, const ExpectedError& e)
{
    return os << '"' << e.text << '"';
}

class ExprFixture
{
public:
    ExprFixture()
    {
        values.AddStandardConstants();
        functions.AddBuiltins();
        expression.AttachValueList(&values);
        expression.AttachFunctionList(&functions);
    }

    double Eval(const std::string& text)
    {
        expression.Parse(text);
        return expression.Evaluate();
    }

    double Var(const std::string& name) const
    {
        const double* address = values.GetAddress(name);
        EXPECT_NE(address, nullptr) << name;
        return address != nullptr ? *address : 0.0;
    }

    // Parses and evaluates text and checks the exception it throws, field by field.
    void ExpectError(const ExpectedError& e)
    {
        try
        {
            Eval(e.text);
            ADD_FAILURE() << "no exception for \"" << e.text << '"';
        }
        catch (const ExprEval::Exception& x)
        {
            EXPECT_EQ(x.GetType(), e.type) << e.text;
            EXPECT_EQ(x.GetStart(), e.start) << e.text;
            EXPECT_EQ(x.GetEnd(), e.end) << e.text;
            EXPECT_EQ(x.GetValue(), e.value) << e.text;
        }
    }

    // Declared first so that the expression goes before the lists it is bound to.
    ExprEval::ValueList values;
    ExprEval::FunctionList functions;
    ExprEval::Expression expression;
};
