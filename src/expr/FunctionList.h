#pragma once
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
    class Expression;
    class FunctionFactory;
    class FunctionNode;

    // The functions an expression may call, one factory per name. Fill it before
    // parsing and keep it unchanged (and alive) while trees built from it exist.
    class FunctionList
    {
    public:
        FunctionList();
        ~FunctionList();
        FunctionList(const FunctionList&) = delete;
        FunctionList& operator=(const FunctionList&) = delete;

        // Takes ownership of factory on success. Throws
        // NullPointerException("FunctionList::Add") for null and
        // AlreadyExistsException(name) for a name already present; the factory then
        // stays the caller's.
        void Add(FunctionFactory* factory);

        // The node of a call to name (first factory of that exact name), null when no
        // factory has the name. Throws NullPointerException("FunctionList::Create")
        // for a null expression.
        std::unique_ptr<FunctionNode> Create(const std::string& name, Expression* expression) const;

        // Appends the 43 built-in functions (abs ... not).
        void AddBuiltins();

        std::size_t Count() const { return factories.size(); }
        void Clear();

    private:
        std::vector<std::unique_ptr<FunctionFactory>> factories;
    };
}
