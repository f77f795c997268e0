#pragma once
// Internal to the library: the built-in functions, one file per family.
#include "expr/FunctionFactory.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
    namespace Builtins
    {
        using Registry = std::map<std::string, std::unique_ptr<FunctionFactory>>;

        // Each family adds its factories under their names.
        void AddArithmetic(Registry& registry);      // abs mod ipart fpart min max sqrt sqr ceil floor deg rad
        void AddTranscendental(Registry& registry);  // sin ... tanh, asin acos atan atan2, log ln exp logn
        void AddPolar(Registry& registry);           // rect2pol pol2rect
        void AddRandom(Registry& registry);          // rand random randomize
        void AddLogic(Registry& registry);           // if select equal above below and or not
        void AddRange(Registry& registry);           // clip clamp rescale poly

        // All 43 factories in the order FunctionList::AddBuiltins appends them.
        std::vector<std::unique_ptr<FunctionFactory>> MakeAll();

        template <class FactoryT>
        void Register(Registry& registry)
        {
            auto factory = std::make_unique<FactoryT>();
            const std::string name = factory->GetName();
            registry[name] = std::move(factory);
        }
    }
}
