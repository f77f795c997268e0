#pragma once
#include "expr/Node.h"
#include <memory>

namespace ExprEval
{
    // name = value: stores the value through the target's bound address and yields it.
    class AssignNode : public Node
    {
    public:
        explicit AssignNode(Expression* owner);
        double DoEvaluate() override;
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    private:
        double* target = nullptr;
        std::unique_ptr<Node> value;
    };
}
