// Built-ins: clip clamp rescale poly. Values are evaluated from the first onward.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"
#include <cmath>
#include <utility>

namespace ExprEval
{
    namespace
    {
        // clip(v, low, high): v limited to low .. high; a NaN v stays NaN.
        class clip_FunctionNode : public BuiltinNode<3, 3, 0, 0>
        {
        public:
            static constexpr const char* Name = "clip";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double v = EvaluateArgument(0);
                const double low = EvaluateArgument(1);
                const double high = EvaluateArgument(2);
                if (low > v)
                    return low;
                if (high < v)
                    return high;
                return v;
            }
        };

        // clamp(v, low, high): v wrapped cyclically into low .. high (370 in 0 .. 360
        // gives 10, -10 gives 350).
        class clamp_FunctionNode : public BuiltinNode<3, 3, 0, 0>
        {
        public:
            static constexpr const char* Name = "clamp";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double v = EvaluateArgument(0);
                double low = EvaluateArgument(1);
                double high = EvaluateArgument(2);
                // Bounds given the wrong way round still name the same range; taken
                // as given, the result would fall outside it.
                if (low > high)
                    std::swap(low, high);
                if (low == high)
                    return low;
                const double m = std::fmod(v - low, high - low);
                return m < 0.0 ? m + high : m + low;
            }
        };

        // rescale(v, from low, from high, to low, to high).
        class rescale_FunctionNode : public BuiltinNode<5, 5, 0, 0>
        {
        public:
            static constexpr const char* Name = "rescale";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double v = EvaluateArgument(0);
                const double fromLow = EvaluateArgument(1);
                const double fromHigh = EvaluateArgument(2);
                const double toLow = EvaluateArgument(3);
                const double toHigh = EvaluateArgument(4);
                const double span = fromHigh - fromLow;
                if (span == 0.0)
                    return toLow;
                return (v - fromLow) * (toHigh - toLow) / span + toLow;
            }
        };

        // poly(x, c_k, ..., c_0): the coefficients from the highest power down, each
        // evaluated just before its term; errno is cleared after x.
        class poly_FunctionNode : public BuiltinNode<2, FunctionNode::NoLimit, 0, 0>
        {
        public:
            static constexpr const char* Name = "poly";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                const double x = EvaluateArgument(0);
                errno = 0;
                const std::size_t count = GetArgumentCount();
                double sum = 0.0;
                for (std::size_t i = 1; i < count; ++i)
                {
                    const double coefficient = EvaluateArgument(i);
                    sum += coefficient * std::pow(x, static_cast<double>(count - 1 - i));
                }
                CheckMathError();
                return sum;
            }
        };

        using clip_FunctionFactory = BuiltinFactory<clip_FunctionNode>;
        using clamp_FunctionFactory = BuiltinFactory<clamp_FunctionNode>;
        using rescale_FunctionFactory = BuiltinFactory<rescale_FunctionNode>;
        using poly_FunctionFactory = BuiltinFactory<poly_FunctionNode>;
    }

    void Builtins::AddRange(Registry& registry)
    {
        Register<clip_FunctionFactory>(registry);
        Register<clamp_FunctionFactory>(registry);
        Register<rescale_FunctionFactory>(registry);
        Register<poly_FunctionFactory>(registry);
    }
}
