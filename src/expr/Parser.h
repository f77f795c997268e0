#pragma once
#include "expr/Token.h"
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ExprEval
{
    class Expression;
    class Node;

    // Turns a text into a tree of nodes: a tokeniser cuts the text into tokens, then
    // ParseRange splits a token range at its weakest operator and lets the node kind
    // chosen for the split parse its own sub-ranges (loosest first: ";", "=", infix
    // "+ -", "* /", a leading sign, "^", then parentheses, calls, names, numbers).
    //
    // Names are bound to value-list entries while parsing. One parser per
    // Expression::Parse call.
    class Parser
    {
    public:
        // Deepest nesting of the tree a text may produce; deeper texts are refused
        // with SyntaxException instead of exhausting the stack while parsing,
        // evaluating or deleting the tree.
        static constexpr std::size_t MaxDepth = 1000;

        // Throws NullPointerException("Parser::Parser") for a null expression.
        explicit Parser(Expression* owner);

        void Tokenize(const std::string& text);
        std::unique_ptr<Node> Parse(const std::string& text);

        // The node of tokens first..last, both inclusive. first > last is an empty
        // range and throws SyntaxException.
        std::unique_ptr<Node> ParseRange(std::size_t first, std::size_t last);

        const Token& GetToken(std::size_t index) const { return tokens[index]; }
        std::size_t GetTokenCount() const { return tokens.size(); }
        Expression* GetExpression() const { return expression; }

        // Parse-time binding of names to value-list entries; each returns the
        // address the node keeps.
        // A name that is read: an existing entry, or one the lookup callback
        // supplies; any other name has not been assigned before it is read and
        // makes Parse throw NotFoundException for the first such name, after the
        // rest of the text parsed without error.
        double* BindVariable(std::size_t nameIndex);
        // The target of "=": refused when constant; created with 0 when missing.
        double* BindAssignTarget(std::size_t nameIndex, std::size_t assignIndex);
        // Checks an assignment target without creating it (constant, value list).
        void CheckAssignTarget(std::size_t nameIndex, std::size_t assignIndex) const;
        // A reference argument "&name": refused when constant; created when missing.
        double* BindReference(std::size_t nameIndex);

        // Throw a member of the family positioned from token first to token last.
        template <class E>
        [[noreturn]] void ThrowAt(E exception, std::size_t first, std::size_t last) const
        {
            exception.SetStart(static_cast<std::int64_t>(tokens[first].start));
            exception.SetEnd(static_cast<std::int64_t>(tokens[last].end));
            throw exception;
        }

    private:
        struct RangeScan;

        void ReadNumber(const std::string& text, std::size_t& i);
        void ReadName(const std::string& text, std::size_t& i);
        RangeScan ScanRange(std::size_t first, std::size_t last) const;
        std::unique_ptr<Node> ChooseNode(const RangeScan& scan, std::size_t first, std::size_t last);
        std::unique_ptr<Node> MakeCall(std::size_t first, std::size_t last);
        double* BindName(std::size_t nameIndex);

        Expression* expression;
        std::vector<Token> tokens;
        std::size_t depth = 0;
        std::size_t unknownName = static_cast<std::size_t>(-1);   // token of the first unknown name read
        double unknownScratch = 0.0;
    };
}
