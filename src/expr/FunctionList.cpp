/*
 * Holds the function factories and hands out call nodes: Add and AddBuiltins append to one vector,
 * and Create searches it from the front and lets the matching factory build the node.
 */
#include "expr/FunctionList.h"
#include "expr/Builtins.h"
#include "expr/Exception.h"
#include "expr/FunctionFactory.h"
#include "expr/FunctionNode.h"

namespace ExprEval
{
    FunctionList::FunctionList() = default;
    FunctionList::~FunctionList() = default;

    void FunctionList::Add(FunctionFactory* factory)
    {
        if (factory == nullptr)
            throw NullPointerException("FunctionList::Add");
        const std::string name = factory->GetName();
        // Names are compared exactly, so "Sin" and "sin" can both be present.
        for (const auto& existing : factories)
            if (existing->GetName() == name)
                throw AlreadyExistsException(name);
        factories.emplace_back(factory);
    }

    std::unique_ptr<FunctionNode> FunctionList::Create(const std::string& name, Expression* expression) const
    {
        if (expression == nullptr)
            throw NullPointerException("FunctionList::Create");
        for (const auto& factory : factories)
            if (factory->GetName() == name)
                return factory->Create(expression);
        return nullptr;
    }

    void FunctionList::AddBuiltins()
    {
        // Names are not compared here; a factory added earlier under a built-in's name stays in
        // front and is the one Create finds.
        for (auto& factory : Builtins::MakeAll())
            factories.push_back(std::move(factory));
    }

    void FunctionList::Clear()
    {
        factories.clear();
    }
}
