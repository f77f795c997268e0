#pragma once
// Internal to the library: the shared frame of the built-in functions.
#include "expr/FunctionFactory.h"
#include "expr/FunctionNode.h"
#include <cerrno>
#include <memory>
#include <string>

namespace ExprEval
{
    // Base of a built-in's node: carries the argument limits of its function.
    template <std::int64_t MinArgsV, std::int64_t MaxArgsV, std::int64_t MinRefsV, std::int64_t MaxRefsV>
    class BuiltinNode : public FunctionNode
    {
    public:
        static constexpr std::int64_t MinArgs = MinArgsV;
        static constexpr std::int64_t MaxArgs = MaxArgsV;
        static constexpr std::int64_t MinRefs = MinRefsV;
        static constexpr std::int64_t MaxRefs = MaxRefsV;

        using FunctionNode::FunctionNode;

    protected:
        // The C library reports domain, pole and range errors through errno. Some
        // compilers assume errno unchanged across calls they know (GCC at -O2 after
        // sin, cos and tan), so callers also pass the domain test they can state
        // themselves as knownError.
        void CheckMathError(bool knownError = false) const
        {
            if (knownError || errno != 0)
                ThrowMathError();
        }
    };

    // The factory of a built-in: names the function and sets the node's limits.
    template <class NodeT>
    class BuiltinFactory : public FunctionFactory
    {
    public:
        std::string GetName() const override { return NodeT::Name; }

        std::unique_ptr<FunctionNode> CreateNode(Expression* expression) override
        {
            auto node = std::make_unique<NodeT>(expression);
            node->SetArgLimits(NodeT::MinArgs, NodeT::MaxArgs, NodeT::MinRefs, NodeT::MaxRefs);
            return node;
        }
    };
}
