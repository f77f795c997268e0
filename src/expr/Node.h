#pragma once
#include "expr/Expression.h"
#include <cstddef>

namespace ExprEval
{
    class Parser;

    // One node of a parsed tree. The tree is built once by the parser and never
    // changed afterwards; evaluating it only walks the nodes and reads and writes
    // the doubles bound at parse time, so it allocates nothing and looks nothing up.
    class Node
    {
    public:
        // Throws NullPointerException("Node::Node") for a null expression.
        explicit Node(Expression* owner);
        virtual ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // Every evaluation, also of children, passes the expression's abort test once.
        double Evaluate()
        {
            expression->CheckAbort(false);
            return DoEvaluate();
        }

        virtual double DoEvaluate() = 0;

        // Checks and parses the token range first..last (inclusive), which the
        // parser chose to split at token index split, and fills the node's fields.
        // A node whose Parse threw is still safe to delete.
        virtual void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) = 0;

    protected:
        Expression* expression;
    };
}
