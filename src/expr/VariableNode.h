#pragma once
#include "expr/Node.h"

namespace ExprEval
{
    // A name read from the value list through the address bound at parse time.
    class VariableNode : public Node
    {
    public:
        explicit VariableNode(Expression* owner);
        double DoEvaluate() override { return *address; }
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    private:
        const double* address = nullptr;
    };
}
