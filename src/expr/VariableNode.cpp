/*
 * A leaf node that resolves its name once, in Parse, and keeps the address, so each evaluation
 * reads the variable's current value.
 */
#include "expr/VariableNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"

namespace ExprEval
{
    VariableNode::VariableNode(Expression* owner) : Node(owner) {}

    void VariableNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t)
    {
        if (first != last || parser.GetToken(first).kind != Token::Identifier)
            parser.ThrowAt(SyntaxException(), first, last);
        // Must be set before DoEvaluate, which dereferences it.
        address = parser.BindVariable(first);
    }
}
