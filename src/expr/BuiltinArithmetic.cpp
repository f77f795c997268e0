// Built-ins: abs mod ipart fpart min max sqrt sqr ceil floor deg rad.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"
#include <cmath>

namespace ExprEval
{
    namespace
    {
        // Shared by deg and rad, so that converting there and back uses the same value.
        constexpr double Pi = 3.141592653589793;

        // A NaN stays NaN and an infinity becomes positive; no value is an error here, so errno is
        // not consulted.
        class abs_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "abs";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return std::fabs(EvaluateArgument(0)); }
        };

        // Remainder with the sign of the dividend; the divisor is evaluated first.
        class mod_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "mod";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                // Clears what earlier, unrelated calls left behind, which CheckMathError would
                // otherwise report as a failure of this function. It comes before the arguments,
                // so an errno value they leave set still counts.
                errno = 0;
                // The order shows when evaluating an argument has side effects: a variable changed
                // by the second argument already has its new value when the first is read.
                const double divisor = EvaluateArgument(1);
                const double dividend = EvaluateArgument(0);
                // The divisor's sign has no influence: mod(-7, 3) gives -1 and mod(7, -3) gives 1.
                const double result = std::fmod(dividend, divisor);
                const bool nan = std::isnan(dividend) || std::isnan(divisor);
                // A zero divisor or an infinite dividend has no remainder and is an error. With a
                // NaN operand this test stays false, so the NaN is passed on as the result. An
                // infinite divisor is allowed: mod(5, infinity) gives 5.
                CheckMathError(!nan && (divisor == 0.0 || std::isinf(dividend)));
                return result;
            }
        };

        // Cuts towards zero, so ipart(-2.7) gives -2 where floor gives -3.
        class ipart_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "ipart";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                double whole = 0.0;
                std::modf(EvaluateArgument(0), &whole);
                return whole;
            }
        };

        // The counterpart of ipart: the fraction keeps the argument's sign, so fpart(-2.7) gives
        // about -0.7 and the two parts add up to a finite argument again. An infinity has the
        // fraction 0.
        class fpart_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "fpart";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                double whole = 0.0;
                // modf needs somewhere to store the whole part, although only the returned
                // fraction is used here.
                return std::modf(EvaluateArgument(0), &whole);
            }
        };

        // Only a strictly smaller later value replaces the result, so a NaN after the
        // first value is passed over while a NaN first value stays.
        class min_FunctionNode : public BuiltinNode<2, FunctionNode::NoLimit, 0, 0>
        {
        public:
            static constexpr const char* Name = "min";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                // The limit of at least two arguments means argument 0 can be read without a
                // check. In min(3, NaN, 1) the result starts at 3, stays 3 because the comparison
                // with NaN is false, and ends at 1.
                double result = EvaluateArgument(0);
                for (std::size_t i = 1; i < GetArgumentCount(); ++i)
                {
                    const double v = EvaluateArgument(i);
                    if (v < result)
                        result = v;
                }
                return result;
            }
        };

        // Mirrors min with the comparison turned round, including its treatment of NaN: max(2,
        // NaN, 5) gives 5, while max(NaN, 5) stays NaN. Each argument is evaluated once, from left
        // to right.
        class max_FunctionNode : public BuiltinNode<2, FunctionNode::NoLimit, 0, 0>
        {
        public:
            static constexpr const char* Name = "max";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                double result = EvaluateArgument(0);
                for (std::size_t i = 1; i < GetArgumentCount(); ++i)
                {
                    const double v = EvaluateArgument(i);
                    if (v > result)
                        result = v;
                }
                return result;
            }
        };

        class sqrt_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "sqrt";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                const double a = EvaluateArgument(0);
                const double result = std::sqrt(a);
                // The negative case is stated outright instead of relying on errno alone. A NaN is
                // not below 0 and passes through as NaN; negative zero is accepted too.
                CheckMathError(a < 0.0);
                return result;
            }
        };

        class sqr_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "sqr";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                // Evaluated once and kept, so an argument with side effects runs a single time
                // although its value is used twice.
                const double a = EvaluateArgument(0);
                const double result = a * a;
                CheckMathError();
                return result;
            }
        };

        // Rounds towards positive infinity, so ceil(-2.3) gives -2 and ceil(2.3) gives 3.
        class ceil_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "ceil";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return std::ceil(EvaluateArgument(0)); }
        };

        // Rounds towards negative infinity, so floor(-2.3) gives -3 and floor(2.3) gives 2.
        class floor_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "floor";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return std::floor(EvaluateArgument(0)); }
        };

        // Radians to degrees: deg(1) gives about 57.2958. The product is formed first and then
        // divided.
        class deg_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "deg";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return EvaluateArgument(0) * 180.0 / Pi; }
        };

        // Degrees to radians, the inverse of deg up to rounding: rad(90) gives about 1.5708.
        class rad_FunctionNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            static constexpr const char* Name = "rad";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override { return EvaluateArgument(0) * Pi / 180.0; }
        };

        using abs_FunctionFactory = BuiltinFactory<abs_FunctionNode>;
        using mod_FunctionFactory = BuiltinFactory<mod_FunctionNode>;
        using ipart_FunctionFactory = BuiltinFactory<ipart_FunctionNode>;
        using fpart_FunctionFactory = BuiltinFactory<fpart_FunctionNode>;
        using min_FunctionFactory = BuiltinFactory<min_FunctionNode>;
        using max_FunctionFactory = BuiltinFactory<max_FunctionNode>;
        using sqrt_FunctionFactory = BuiltinFactory<sqrt_FunctionNode>;
        using sqr_FunctionFactory = BuiltinFactory<sqr_FunctionNode>;
        using ceil_FunctionFactory = BuiltinFactory<ceil_FunctionNode>;
        using floor_FunctionFactory = BuiltinFactory<floor_FunctionNode>;
        using deg_FunctionFactory = BuiltinFactory<deg_FunctionNode>;
        using rad_FunctionFactory = BuiltinFactory<rad_FunctionNode>;
    }

    // A further arithmetic function needs three things: a node class with its Name and limits, a
    // factory alias, and a line here.
    void Builtins::AddArithmetic(Registry& registry)
    {
        Register<abs_FunctionFactory>(registry);
        Register<mod_FunctionFactory>(registry);
        Register<ipart_FunctionFactory>(registry);
        Register<fpart_FunctionFactory>(registry);
        Register<min_FunctionFactory>(registry);
        Register<max_FunctionFactory>(registry);
        Register<sqrt_FunctionFactory>(registry);
        Register<sqr_FunctionFactory>(registry);
        Register<ceil_FunctionFactory>(registry);
        Register<floor_FunctionFactory>(registry);
        Register<deg_FunctionFactory>(registry);
        Register<rad_FunctionFactory>(registry);
    }
}
