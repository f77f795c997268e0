/*
 * Stores the owning expression and refuses null, because Evaluate dereferences it unchecked.
 */
#include "expr/Node.h"
#include "expr/Exception.h"

namespace ExprEval
{
    Node::Node(Expression* owner) : expression(owner)
    {
        if (owner == nullptr)
            throw NullPointerException("Node::Node");
    }

    Node::~Node() = default;
}
