/*
 * Holds one parsed tree: Parse replaces it, Evaluate runs it from the root, and AskAbort turns a
 * true answer from ShouldAbort into an AbortException.
 */
#include "expr/Expression.h"
#include "expr/Exception.h"
#include "expr/Node.h"
#include "expr/Parser.h"

namespace ExprEval
{
    Expression::Expression() = default;
    Expression::~Expression() = default;

    void Expression::SetAbortInterval(std::uint64_t n)
    {
        abortInterval = n;
        if (n < abortCountdown)
            abortCountdown = n;
    }

    bool Expression::ShouldAbort()
    {
        return false;
    }

    void Expression::AskAbort()
    {
        if (ShouldAbort())
            throw AbortException();
    }

    void Expression::Parse(const std::string& text)
    {
        // Released before parsing starts, so an exception from the parser leaves root empty
        // instead of keeping the old tree.
        root.reset();
        Parser parser(this);
        root = parser.Parse(text);
    }

    void Expression::Clear()
    {
        root.reset();
    }

    double Expression::Evaluate()
    {
        if (!root)
            throw EmptyExpressionException();
        return root->Evaluate();
    }
}
