#pragma once
#include "expr/Node.h"
#include <memory>

namespace ExprEval
{
    // Base of the binary operators: the split token must lie strictly inside the
    // range; left is the range before it, right the range after it.
    class InfixNode : public Node
    {
    public:
        explicit InfixNode(Expression* owner);
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    protected:
        // Operators that evaluate their right side first also bind its names first,
        // so that a name is accepted only when assigned before it is read.
        virtual bool RightFirst() const { return false; }

        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
    };

    // The five operator kinds only differ in their computation, so they share this file.
    class AddNode : public InfixNode
    {
    public:
        using InfixNode::InfixNode;
        double DoEvaluate() override;
    };

    class SubtractNode : public InfixNode
    {
    public:
        using InfixNode::InfixNode;
        double DoEvaluate() override;
    };

    class MultiplyNode : public InfixNode
    {
    public:
        using InfixNode::InfixNode;
        double DoEvaluate() override;
    };

    // Evaluates the divisor first; a zero divisor (0 or -0) throws
    // DivideByZeroException without evaluating the dividend.
    class DivideNode : public InfixNode
    {
    public:
        using InfixNode::InfixNode;
        double DoEvaluate() override;

    protected:
        bool RightFirst() const override { return true; }
    };

    // Evaluates the exponent first, then the base; a domain, pole or range error of
    // the power throws MathException("^").
    class ExponentNode : public InfixNode
    {
    public:
        using InfixNode::InfixNode;
        double DoEvaluate() override;

    protected:
        bool RightFirst() const override { return true; }
    };
}
