#pragma once
#include <memory>
#include <string>

namespace ExprEval
{
    class Expression;
    class FunctionNode;

    // Makes the node of one named function for every call the parser meets.
    // Held and owned by a FunctionList; must outlive every tree whose calls it made.
    class FunctionFactory
    {
    public:
        virtual ~FunctionFactory();

        // The name calls use, compared byte for byte (case-sensitive).
        virtual std::string GetName() const = 0;

        // A new node with its argument limits set (FunctionNode::SetArgLimits).
        virtual std::unique_ptr<FunctionNode> CreateNode(Expression* expression) = 0;

        // CreateNode, then records this factory in the node.
        std::unique_ptr<FunctionNode> Create(Expression* expression);
    };
}
