// Built-ins: sin cos tan sinh cosh tanh asin acos atan atan2 log ln exp logn.
// Angles are in radians.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"
#include <cmath>

namespace ExprEval
{
    namespace
    {
        // The domain, pole and range errors the C library reports, stated here as
        // well: GCC at -O2 does not re-read errno after sin, cos and tan.
        bool NoKnownError(double, double) { return false; }
        // An infinity of either sign counts. A NaN gives false, so this test lets a NaN argument
        // through to the result.
        bool InfiniteArgument(double a, double) { return std::isinf(a); }
        // The ends belong to the domain: 1 and -1 give false, 1.5 gives true. A NaN compares false
        // as well.
        bool OutsideUnitRange(double a, double) { return std::fabs(a) > 1.0; }
        // Covers the pole at 0 and the domain error below it in one test. -0.0 counts as 0, and a
        // NaN gives false.
        bool NotPositive(double a, double) { return a <= 0.0; }
        // The argument must be finite because an infinite result is exact for an infinite
        // argument: exp(710) overflows and gives true, while exp of infinity is properly infinity
        // and gives false.
        bool Overflow(double a, double result) { return std::isinf(result) && std::isfinite(a); }

        // A function of one value: clear errno, evaluate the argument, compute, test.
        class UnaryMathNode : public BuiltinNode<1, 1, 0, 0>
        {
        public:
            using BuiltinNode::BuiltinNode;

        protected:
            // knownError receives both the argument and the result, since the domain tests look at
            // the first and Overflow needs both. All predicates therefore share one signature,
            // even where a parameter goes unused.
            template <class Compute>
            double Apply(Compute compute, bool (*knownError)(double, double))
            {
                // Library functions set errno but do not reset it to 0, so a stale value from
                // earlier work has to go before anything is computed.
                errno = 0;
                const double a = EvaluateArgument(0);
                const double result = compute(a);
                // Tested before the return, because the result of a failed computation can be an
                // infinity or a NaN.
                CheckMathError(knownError(a, result));
                return result;
            }
        };

        class sin_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "sin";
            using UnaryMathNode::UnaryMathNode;
            double DoEvaluate() override { return Apply([](double a) { return std::sin(a); }, InfiniteArgument); }
        };

        class cos_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "cos";
            using UnaryMathNode::UnaryMathNode;
            double DoEvaluate() override { return Apply([](double a) { return std::cos(a); }, InfiniteArgument); }
        };

        class tan_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "tan";
            using UnaryMathNode::UnaryMathNode;
            // No pole test is needed: pi/2 has no exact double, so tan(1.5707963267948966) is
            // about 1.6e16, large but finite.
            double DoEvaluate() override { return Apply([](double a) { return std::tan(a); }, InfiniteArgument); }
        };

        class sinh_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "sinh";
            using UnaryMathNode::UnaryMathNode;
            // Overflows towards both infinities, and isinf accepts either sign: sinh(710) still
            // fits in a double, sinh(711) and sinh(-711) do not.
            double DoEvaluate() override { return Apply([](double a) { return std::sinh(a); }, Overflow); }
        };

        class cosh_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "cosh";
            using UnaryMathNode::UnaryMathNode;
            double DoEvaluate() override { return Apply([](double a) { return std::cosh(a); }, Overflow); }
        };

        class tanh_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "tanh";
            using UnaryMathNode::UnaryMathNode;
            // The result stays within -1 .. 1, and an infinite argument gives exactly 1 or -1, so
            // there is no error to state.
            double DoEvaluate() override { return Apply([](double a) { return std::tanh(a); }, NoKnownError); }
        };

        class asin_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "asin";
            using UnaryMathNode::UnaryMathNode;
            double DoEvaluate() override { return Apply([](double a) { return std::asin(a); }, OutsideUnitRange); }
        };

        class acos_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "acos";
            using UnaryMathNode::UnaryMathNode;
            // Results run from 0 to pi: acos(1) is 0 and acos(-1) is pi.
            double DoEvaluate() override { return Apply([](double a) { return std::acos(a); }, OutsideUnitRange); }
        };

        class atan_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "atan";
            using UnaryMathNode::UnaryMathNode;
            // Defined for each real value and for the infinities, which give pi/2 and -pi/2.
            double DoEvaluate() override { return Apply([](double a) { return std::atan(a); }, NoKnownError); }
        };

        // The angle of the point (x = a2, y = a1); a2 is evaluated first.
        class atan2_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "atan2";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                // The order of these two evaluations shows when the arguments have side effects,
                // such as assignments, so it must not be swapped.
                const double x = EvaluateArgument(1);
                const double y = EvaluateArgument(0);
                // The angle lies in -pi .. pi, unlike that of rect2pol, which moves negative
                // angles up by a full turn: the point (0, -1) gives -pi/2 here and 3 pi/2 there.
                const double result = std::atan2(y, x);
                CheckMathError();
                return result;
            }
        };

        class log_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "log";
            using UnaryMathNode::UnaryMathNode;
            // The base is 10, so log(1000) is 3; the natural logarithm goes by the name ln.
            double DoEvaluate() override { return Apply([](double a) { return std::log10(a); }, NotPositive); }
        };

        class ln_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "ln";
            using UnaryMathNode::UnaryMathNode;
            double DoEvaluate() override { return Apply([](double a) { return std::log(a); }, NotPositive); }
        };

        class exp_FunctionNode : public UnaryMathNode
        {
        public:
            static constexpr const char* Name = "exp";
            using UnaryMathNode::UnaryMathNode;
            // Overflow looks at infinite results only. exp(-1000) underflows to 0 and is not
            // flagged by it.
            double DoEvaluate() override { return Apply([](double a) { return std::exp(a); }, Overflow); }
        };

        // Logarithm of a1 to base a2. The base is evaluated first; base 1 is refused
        // before a1 is evaluated.
        class logn_FunctionNode : public BuiltinNode<2, 2, 0, 0>
        {
        public:
            static constexpr const char* Name = "logn";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                const double base = EvaluateArgument(1);
                // A base of 0 gives minus infinity here and a negative base gives NaN. Neither
                // equals 0.0, so both pass the next test, a1 is still evaluated, and the error is
                // raised at the end.
                const double lnBase = std::log(base);
                // The logarithm of 1 is exactly 0 and would be the divisor below.
                if (lnBase == 0.0)
                    ThrowMathError();
                const double a = EvaluateArgument(0);
                // Change of base: logn(8, 2) is 2.0794 / 0.6931, which is 3 up to rounding.
                const double result = std::log(a) / lnBase;
                // The base needs its own test because the quotient can look valid: base 0 with a1
                // = 8 divides by minus infinity and yields -0. The 0.0 passed as second argument
                // is a filler that NotPositive ignores.
                CheckMathError(NotPositive(base, 0.0) || NotPositive(a, 0.0));
                return result;
            }
        };

        using sin_FunctionFactory = BuiltinFactory<sin_FunctionNode>;
        using cos_FunctionFactory = BuiltinFactory<cos_FunctionNode>;
        using tan_FunctionFactory = BuiltinFactory<tan_FunctionNode>;
        using sinh_FunctionFactory = BuiltinFactory<sinh_FunctionNode>;
        using cosh_FunctionFactory = BuiltinFactory<cosh_FunctionNode>;
        using tanh_FunctionFactory = BuiltinFactory<tanh_FunctionNode>;
        using asin_FunctionFactory = BuiltinFactory<asin_FunctionNode>;
        using acos_FunctionFactory = BuiltinFactory<acos_FunctionNode>;
        using atan_FunctionFactory = BuiltinFactory<atan_FunctionNode>;
        using atan2_FunctionFactory = BuiltinFactory<atan2_FunctionNode>;
        using log_FunctionFactory = BuiltinFactory<log_FunctionNode>;
        using ln_FunctionFactory = BuiltinFactory<ln_FunctionNode>;
        using exp_FunctionFactory = BuiltinFactory<exp_FunctionNode>;
        using logn_FunctionFactory = BuiltinFactory<logn_FunctionNode>;
    }

    // The order of these calls does not matter, since the registry is a map and MakeAll picks by
    // its own list. A new function needs an entry in both places: a listed name that is not
    // registered makes registry.at throw, and a registered name that is not listed is dropped with
    // the registry.
    void Builtins::AddTranscendental(Registry& registry)
    {
        Register<sin_FunctionFactory>(registry);
        Register<cos_FunctionFactory>(registry);
        Register<tan_FunctionFactory>(registry);
        Register<sinh_FunctionFactory>(registry);
        Register<cosh_FunctionFactory>(registry);
        Register<tanh_FunctionFactory>(registry);
        Register<asin_FunctionFactory>(registry);
        Register<acos_FunctionFactory>(registry);
        Register<atan_FunctionFactory>(registry);
        Register<atan2_FunctionFactory>(registry);
        Register<log_FunctionFactory>(registry);
        Register<ln_FunctionFactory>(registry);
        Register<exp_FunctionFactory>(registry);
        Register<logn_FunctionFactory>(registry);
    }
}
