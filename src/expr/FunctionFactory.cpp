/*
 * Creates function nodes through CreateNode and records the factory in each; a null node is
 * returned as it is.
 */
#include "expr/FunctionFactory.h"
#include "expr/FunctionNode.h"

namespace ExprEval
{
    FunctionFactory::~FunctionFactory() = default;

    std::unique_ptr<FunctionNode> FunctionFactory::Create(Expression* expression)
    {
        std::unique_ptr<FunctionNode> node = CreateNode(expression);
        if (node)
            node->factory = this;
        return node;
    }
}
