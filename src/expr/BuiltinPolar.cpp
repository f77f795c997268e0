// Built-ins: rect2pol pol2rect. Both write their two reference arguments only when
// the computation succeeded.
#include "expr/BuiltinNode.h"
#include "expr/Builtins.h"
#include <cmath>

namespace ExprEval
{
    namespace
    {
        constexpr double TwoPi = 6.283185307179586;

        // rect2pol(x, y, &d, &w): distance and angle in [0, 2 pi); returns d.
        class rect2pol_FunctionNode : public BuiltinNode<2, 2, 2, 2>
        {
        public:
            static constexpr const char* Name = "rect2pol";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                const double x = EvaluateArgument(0);
                const double y = EvaluateArgument(1);
                const double distance = std::sqrt(x * x + y * y);
                double angle = std::atan2(y, x);
                if (angle < 0.0)
                    angle += TwoPi;
                CheckMathError();
                *GetReference(0) = distance;
                *GetReference(1) = angle;
                return distance;
            }
        };

        // pol2rect(d, w, &x, &y): the point at distance d and angle w; returns x.
        class pol2rect_FunctionNode : public BuiltinNode<2, 2, 2, 2>
        {
        public:
            static constexpr const char* Name = "pol2rect";
            using BuiltinNode::BuiltinNode;
            double DoEvaluate() override
            {
                errno = 0;
                const double distance = EvaluateArgument(0);
                const double angle = EvaluateArgument(1);
                const double x = distance * std::cos(angle);
                const double y = distance * std::sin(angle);
                // sin and cos of an infinity are domain errors that errno may not show.
                CheckMathError(std::isinf(angle));
                *GetReference(0) = x;
                *GetReference(1) = y;
                return x;
            }
        };

        using rect2pol_FunctionFactory = BuiltinFactory<rect2pol_FunctionNode>;
        using pol2rect_FunctionFactory = BuiltinFactory<pol2rect_FunctionNode>;
    }

    void Builtins::AddPolar(Registry& registry)
    {
        Register<rect2pol_FunctionFactory>(registry);
        Register<pol2rect_FunctionFactory>(registry);
    }
}
