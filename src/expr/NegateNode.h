#pragma once
#include "expr/Node.h"
#include <memory>

namespace ExprEval
{
    // A leading "-": the operand is the rest of the range.
    class NegateNode : public Node
    {
    public:
        explicit NegateNode(Expression* owner);
        double DoEvaluate() override;
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    private:
        std::unique_ptr<Node> operand;
    };
}
