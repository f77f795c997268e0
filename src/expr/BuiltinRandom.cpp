// Built-ins: rand random randomize. The seed lives in the caller's variable,
// passed by reference.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"
#include "expr/RandomGenerator.h"

namespace ExprEval
{
    namespace
    {
        // rand(&s): the next value in [0, 1].
        class rand_FunctionNode : public BuiltinNode<0, 0, 1, 1>
        {
        public:
            static constexpr const char* Name = "rand";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return RandomGenerator::Step(*GetReference(0)); }
        };

        // random(low, high, &s): the next value scaled onto low .. high.
        class random_FunctionNode : public BuiltinNode<2, 2, 1, 1>
        {
        public:
            static constexpr const char* Name = "random";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double low = EvaluateArgument(0);
                const double high = EvaluateArgument(1);
                const double u = RandomGenerator::Step(*GetReference(0));
                return u * (high - low) + low;
            }
        };

        // randomize(&s): a new seed in s; yields 0.
        class randomize_FunctionNode : public BuiltinNode<0, 0, 1, 1>
        {
        public:
            static constexpr const char* Name = "randomize";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                *GetReference(0) = RandomGenerator::NewSeed();
                return 0.0;
            }
        };

        using rand_FunctionFactory = BuiltinFactory<rand_FunctionNode>;
        using random_FunctionFactory = BuiltinFactory<random_FunctionNode>;
        using randomize_FunctionFactory = BuiltinFactory<randomize_FunctionNode>;
    }

    void Builtins::AddRandom(Registry& registry)
    {
        Register<rand_FunctionFactory>(registry);
        Register<random_FunctionFactory>(registry);
        Register<randomize_FunctionFactory>(registry);
    }
}
