#pragma once
#include "expr/Node.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
    class FunctionFactory;

    // Base of the node of a function call. A subclass implements DoEvaluate with
    // the argument accessors below; the argument list is parsed here.
    //
    // Value arguments and reference arguments ("&name") are counted separately and
    // may be mixed in a call; each is addressed by its index among its own kind.
    class FunctionNode : public Node
    {
    public:
        static constexpr std::int64_t NoLimit = -1;

        explicit FunctionNode(Expression* owner);
        ~FunctionNode() override;

        // The factory's name; used as the value of the node's exceptions.
        std::string GetName() const;

        // Allowed numbers of value and reference arguments; NoLimit (-1) for none.
        void SetArgLimits(std::int64_t minArgs, std::int64_t maxArgs, std::int64_t minRefs, std::int64_t maxRefs);

        // Parses the argument list: split is the index of the call's "(" and last
        // the index of its ")" (first, the name token, is not used).
        void Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t split) override;

    protected:
        std::size_t GetArgumentCount() const { return arguments.size(); }
        // Evaluates value argument i now (each call evaluates it again).
        double EvaluateArgument(std::size_t i) { return arguments[i]->Evaluate(); }
        std::size_t GetReferenceCount() const { return references.size(); }
        double* GetReference(std::size_t i) const { return references[i]; }

        // Throws MathException with the function's name.
        [[noreturn]] void ThrowMathError() const;

    private:
        friend class FunctionFactory;

        void ParseArgument(Parser& parser, std::size_t first, std::size_t separator);
        void CheckCounts(Parser& parser, std::size_t open, std::size_t close) const;

        FunctionFactory* factory = nullptr;
        std::int64_t minArguments = 0;
        std::int64_t maxArguments = 0;
        std::int64_t minReferences = 0;
        std::int64_t maxReferences = 0;
        std::vector<std::unique_ptr<Node>> arguments;
        std::vector<double*> references;
    };
}
