// Built-ins: if select equal above below and or not. Results are exactly 1 or 0;
// if, select, and and or evaluate only the values they need.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"

namespace ExprEval
{
    namespace
    {
        // A NaN counts as not 0, as every comparison with it is false.
        bool IsTrue(double v) { return v != 0.0; }

        // Exactly one of the two branches is evaluated, so side effects or math errors in the
        // other do not happen. if(0, 5, 7) gives 7; a NaN condition takes the second argument.
        class if_FunctionNode : public BuiltinNode<3, 3, 0, 0>
        {
        public:
            static constexpr const char* Name = "if";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return IsTrue(EvaluateArgument(0)) ? EvaluateArgument(1) : EvaluateArgument(2); }
        };

        // select(c, negative, zero[, positive]): a NaN c counts as positive.
        class select_FunctionNode : public BuiltinNode<3, 4, 0, 0>
        {
        public:
            static constexpr const char* Name = "select";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                // Kept in a local because it is tested twice and must be evaluated only once.
                const double c = EvaluateArgument(0);
                if (c < 0.0)
                    return EvaluateArgument(1);
                if (c == 0.0)
                    return EvaluateArgument(2);
                // Reached for a positive or NaN c. Without a fourth argument the zero case also
                // serves here: select(5, 10, 20) gives 20, select(5, 10, 20, 30) gives 30.
                return EvaluateArgument(GetArgumentCount() == 4 ? 3 : 2);
            }
        };

        // Compares exactly, with no tolerance: equal(0.1 + 0.2, 0.3) gives 0 because the doubles
        // differ in their last bits. A NaN equals nothing, itself included.
        class equal_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "equal";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                // Stored first to fix the order of evaluation from left to right; C++ leaves the
                // order of the two operands of == open.
                const double a = EvaluateArgument(0);
                return a == EvaluateArgument(1) ? 1.0 : 0.0;
            }
        };

        // Strict, so above(3, 3) gives 0. A NaN on either side gives 0 as well.
        class above_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "above";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double a = EvaluateArgument(0);
                return a > EvaluateArgument(1) ? 1.0 : 0.0;
            }
        };

        // Strict like above. With a NaN operand equal, above and below all give 0, so a 0 from two
        // of them does not prove the third.
        class below_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "below";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double a = EvaluateArgument(0);
                return a < EvaluateArgument(1) ? 1.0 : 0.0;
            }
        };

        // The result is 1 or 0, not one of the operands: and(2, -3) gives 1.
        class and_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "and";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                // A first value of 0 settles the answer, and the second argument is then not
                // evaluated, so its side effects and errors stay out.
                if (!IsTrue(EvaluateArgument(0)))
                    return 0.0;
                return IsTrue(EvaluateArgument(1)) ? 1.0 : 0.0;
            }
        };

        // The mirror of and: a first value that is not 0, NaN included, settles the answer as 1
        // without evaluating the second. or(0, 0.5) gives 1.
        class or_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "or";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                if (IsTrue(EvaluateArgument(0)))
                    return 1.0;
                return IsTrue(EvaluateArgument(1)) ? 1.0 : 0.0;
            }
        };

        // Only an exact 0 gives 1; a NaN gives 0.
        class not_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "not";
            using BuiltinNode::BuiltinNode;
            // The exact opposite of IsTrue for each value, so not(not(5)) gives 1 rather than 5.
            double DoEvaluate() override { return EvaluateArgument(0) == 0.0 ? 1.0 : 0.0; }
        };

        using if_FunctionFactory = BuiltinFactory<if_FunctionNode>;
        using select_FunctionFactory = BuiltinFactory<select_FunctionNode>;
        using equal_FunctionFactory = BuiltinFactory<equal_FunctionNode>;
        using above_FunctionFactory = BuiltinFactory<above_FunctionNode>;
        using below_FunctionFactory = BuiltinFactory<below_FunctionNode>;
        using and_FunctionFactory = BuiltinFactory<and_FunctionNode>;
        using or_FunctionFactory = BuiltinFactory<or_FunctionNode>;
        using not_FunctionFactory = BuiltinFactory<not_FunctionNode>;
    }

    // Hands over one factory per function; a node class above that has no line here is not added
    // to the registry by this method.
    void Builtins::AddLogic(Registry& registry)
    {
        Register<if_FunctionFactory>(registry);
        Register<select_FunctionFactory>(registry);
        Register<equal_FunctionFactory>(registry);
        Register<above_FunctionFactory>(registry);
        Register<below_FunctionFactory>(registry);
        Register<and_FunctionFactory>(registry);
        Register<or_FunctionFactory>(registry);
        Register<not_FunctionFactory>(registry);
    }
}
