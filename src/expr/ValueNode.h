/*
 * A leaf node that returns the number Parse stored, or 0.0 as long as nothing has been parsed.
 */
#pragma once
#include "expr/Node.h"

namespace ExprEval
{
    // A number of the text.
    class ValueNode : public Node
    {
    public:
        explicit ValueNode(Expression* owner);
        double DoEvaluate() override { return value; }
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    private:
        double value = 0.0;
    };
}
