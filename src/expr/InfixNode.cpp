/*
 * Splits a binary operator's range into two subtrees and computes the five operators from them.
 * Parse builds the sides in the order in which DoEvaluate later runs them, because one side may
 * assign a name that the other reads.
 */
#include "expr/InfixNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"
#include <cerrno>
#include <cmath>

namespace ExprEval
{
    InfixNode::InfixNode(Expression* owner) : Node(owner) {}

    void InfixNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split)
    {
        // Refuses "a*" and keeps split - 1 from wrapping when split is 0.
        if (split <= first || split >= last)
            parser.ThrowAt(SyntaxException(), first, last);
        if (RightFirst())
        {
            right = parser.ParseRange(split + 1, last);
            left = parser.ParseRange(first, split - 1);
        }
        else
        {
            left = parser.ParseRange(first, split - 1);
            right = parser.ParseRange(split + 1, last);
        }
    }

    double AddNode::DoEvaluate()
    {
        // C++ leaves the operand order of + open; the local variable makes the left side run
        // first.
        const double a = left->Evaluate();
        return a + right->Evaluate();
    }

    double SubtractNode::DoEvaluate()
    {
        const double a = left->Evaluate();
        return a - right->Evaluate();
    }

    double MultiplyNode::DoEvaluate()
    {
        const double a = left->Evaluate();
        return a * right->Evaluate();
    }

    double DivideNode::DoEvaluate()
    {
        const double divisor = right->Evaluate();
        if (divisor == 0.0)
            throw DivideByZeroException();
        return left->Evaluate() / divisor;
    }

    double ExponentNode::DoEvaluate()
    {
        // std::pow reports an error such as (-8)^0.5 through errno, and library functions do not
        // reset errno to 0, so an old value has to be cleared first.
        errno = 0;
        const double exponent = right->Evaluate();
        const double base = left->Evaluate();
        const double result = std::pow(base, exponent);
        if (errno != 0)
            throw MathException("^");
        return result;
    }
}
