#pragma once
#include "expr/Node.h"
#include <memory>
#include <vector>

namespace ExprEval
{
    // Statements separated by ";", evaluated in order; the value is the last one's.
    // A ";" may end the text, but no statement may be empty.
    class MultiNode : public Node
    {
    public:
        explicit MultiNode(Expression* owner);
        double DoEvaluate() override;
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    private:
        std::vector<std::unique_ptr<Node>> statements;
    };
}
