#include "expr/Builtins.h"
#include <stdexcept>

namespace ExprEval
{
    namespace Builtins
    {
        std::vector<std::unique_ptr<FunctionFactory>> MakeAll()
        {
            Registry registry;
            AddArithmetic(registry);
            AddTranscendental(registry);
            AddPolar(registry);
            AddRandom(registry);
            AddLogic(registry);
            AddRange(registry);

            // Lookups take the first factory of a name, so the order is part of the
            // list's contract for callers that enumerate or shadow functions.
            static const char* const order[] = {
                "abs", "mod", "ipart", "fpart", "min", "max", "sqrt", "sqr", "sin", "cos", "tan",
                "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "log", "ln", "exp", "logn",
                "ceil", "floor", "rand", "random", "randomize", "deg", "rad", "rect2pol", "pol2rect",
                "if", "select", "equal", "above", "below", "clip", "clamp", "rescale", "poly",
                "and", "or", "not"};

            std::vector<std::unique_ptr<FunctionFactory>> all;
            all.reserve(sizeof(order) / sizeof(order[0]));
            for (const char* name : order)
                all.push_back(std::move(registry.at(name)));
            return all;
        }
    }
}
