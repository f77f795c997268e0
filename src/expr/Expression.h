#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace ExprEval
{
    class ValueList;
    class FunctionList;
    class Node;

    // A parsed arithmetic text. Parse once, evaluate as often as wanted.
    //
    // The value list and function list are not owned and must outlive every tree
    // parsed with them: variable nodes hold addresses of value-list entries and
    // function nodes hold their factory. Destroy the expression before the lists.
    //
    // One thread at a time; nothing inside is locked. Every failure is thrown as a
    // member of the Exception family (Exception.h).
    class Expression
    {
    public:
        static constexpr std::uint64_t DefaultAbortInterval = 200000;

        Expression();
        virtual ~Expression();
        Expression(const Expression&) = delete;
        Expression& operator=(const Expression&) = delete;

        void AttachValueList(ValueList* list) { valueList = list; }
        ValueList* GetValueList() const { return valueList; }
        void AttachFunctionList(FunctionList* list) { functionList = list; }
        FunctionList* GetFunctionList() const { return functionList; }

        // Number of unforced abort tests between two ShouldAbort questions is n + 1.
        // Lowers the running countdown to n when it is above n.
        void SetAbortInterval(std::uint64_t n);

        // Override to stop a long evaluation: answering true makes the next due
        // abort test throw AbortException. The base never aborts.
        virtual bool ShouldAbort();

        // Called by every node evaluation before it computes: costs one decrement,
        // and asks ShouldAbort only when the countdown has run out (or when forced).
        void CheckAbort(bool force)
        {
            if (!force)
            {
                if (abortCountdown != 0)
                {
                    --abortCountdown;
                    return;
                }
                abortCountdown = abortInterval;
            }
            AskAbort();
        }

        // Replaces the tree by the tree of text. On failure the expression is left
        // without a tree (the previous one is gone); variables the parser created in
        // the value list before failing stay there.
        void Parse(const std::string& text);

        void Clear();
        bool HasTree() const { return root != nullptr; }

        // Throws EmptyExpressionException when nothing is parsed. Assignments done
        // before an exception keep their values; the tree stays.
        double Evaluate();

    private:
        void AskAbort();

        ValueList* valueList = nullptr;
        FunctionList* functionList = nullptr;
        std::unique_ptr<Node> root;
        std::uint64_t abortCountdown = DefaultAbortInterval;
        std::uint64_t abortInterval = DefaultAbortInterval;
    };
}
