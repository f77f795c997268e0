/*
 * The leaf node for a number: Parse takes a range of exactly one Number token and copies its
 * value, so evaluation needs no tokens.
 */
#include "expr/ValueNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"

namespace ExprEval
{
    ValueNode::ValueNode(Expression* owner) : Node(owner) {}

    void ValueNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t)
    {
        // Also refuses a lone "," or "&", which are no values.
        if (first != last || parser.GetToken(first).kind != Token::Number)
            parser.ThrowAt(SyntaxException(), first, last);
        value = parser.GetToken(first).value;
    }
}
