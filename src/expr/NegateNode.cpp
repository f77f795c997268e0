/*
 * Negates the value of one operand, which Parse builds from the tokens after the sign.
 */
#include "expr/NegateNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"

namespace ExprEval
{
    NegateNode::NegateNode(Expression* owner) : Node(owner) {}

    double NegateNode::DoEvaluate()
    {
        return -operand->Evaluate();
    }

    void NegateNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split)
    {
        // A lone "-" has first == last and is refused.
        if (split != first || first >= last)
            parser.ThrowAt(SyntaxException(), first, last);
        operand = parser.ParseRange(first + 1, last);
    }
}
