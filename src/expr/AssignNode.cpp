#include "expr/AssignNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"

namespace ExprEval
{
    AssignNode::AssignNode(Expression* owner) : Node(owner) {}

    double AssignNode::DoEvaluate()
    {
        const double result = value->Evaluate();
        *target = result;
        return result;
    }

    void AssignNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split)
    {
        // Only a name can be assigned: "5 = 3" is refused rather than read as a
        // variable with an empty name.
        if (split != first + 1 || split >= last || parser.GetToken(first).kind != Token::Identifier)
            parser.ThrowAt(SyntaxException(), first, last);
        parser.CheckAssignTarget(first, split);
        // The value is evaluated before the store, so its names are bound first: in
        // "a = a + 1" the a on the right is read before anything assigned it.
        value = parser.ParseRange(split + 1, last);
        target = parser.BindAssignTarget(first, split);
    }
}
