/*
 * Parses the argument list of a call and keeps the results for evaluation by subclasses. Parse
 * cuts the tokens between the parentheses at the outer commas, ParseArgument files each piece as a
 * value subtree or a bound address, and CheckCounts compares both totals with the limits. The
 * limits are 0 until SetArgLimits runs, so it has to be called before Parse for a function that
 * takes arguments.
 */
#include "expr/FunctionNode.h"
#include "expr/Exception.h"
#include "expr/FunctionFactory.h"
#include "expr/Parser.h"

namespace ExprEval
{
    FunctionNode::FunctionNode(Expression* owner) : Node(owner) {}
    FunctionNode::~FunctionNode() = default;

    std::string FunctionNode::GetName() const
    {
        return factory != nullptr ? factory->GetName() : std::string();
    }

    void FunctionNode::SetArgLimits(std::int64_t minArgs, std::int64_t maxArgs, std::int64_t minRefs,
                                    std::int64_t maxRefs)
    {
        minArguments = minArgs;
        maxArguments = maxArgs;
        minReferences = minRefs;
        maxReferences = maxRefs;
    }

    void FunctionNode::ThrowMathError() const
    {
        throw MathException(GetName());
    }

    void FunctionNode::Parse(Parser& parser, std::size_t, std::size_t last, std::size_t split)
    {
        const std::size_t open = split;
        const std::size_t close = last;
        if (open >= close)
            throw SyntaxException();
        // "f()" has its parentheses side by side; it skips the loop, which would refuse the empty
        // argument.
        if (close != open + 1)
        {
            // Counts only parentheses opened inside the list. In "f(a,g(b,c))" the tokens run from
            // 0 to 10: the comma at 3 ends argument 2..2, the one at 7 is at depth 1 and is passed
            // over, and the ")" at 10 ends argument 4..9.
            long parens = 0;
            std::size_t argumentStart = open + 1;
            for (std::size_t i = open + 1; i <= close; ++i)
            {
                const int kind = parser.GetToken(i).kind;
                if (kind == Token::OpenParen)
                    ++parens;
                else if (kind == Token::CloseParen && i != close)
                {
                    if (--parens < 0)
                        parser.ThrowAt(UnmatchedParenthesisException(), i, i);
                }
                else if (i == close && parens != 0)
                    parser.ThrowAt(UnmatchedParenthesisException(), close, close);
                else if (parens == 0 && (kind == Token::Comma || i == close))
                {
                    ParseArgument(parser, argumentStart, i);
                    argumentStart = i + 1;
                }
            }
        }
        CheckCounts(parser, open, close);
    }

    // One argument: tokens first .. separator - 1, ended by the "," or ")" at separator.
    void FunctionNode::ParseArgument(Parser& parser, std::size_t first, std::size_t separator)
    {
        // Catches "f(,a)" and "f(a,)", and keeps separator - 1 from falling below first.
        if (first == separator)
            parser.ThrowAt(SyntaxException(), separator, separator);
        const std::size_t last = separator - 1;
        if (parser.GetToken(first).kind == Token::Ampersand)
        {
            // A reference is exactly two tokens, "&" and a name, so "&a+1" is refused.
            if (last != first + 1 || parser.GetToken(last).kind != Token::Identifier)
                parser.ThrowAt(SyntaxException(), first, separator);
            references.push_back(parser.BindReference(last));
            return;
        }
        arguments.push_back(parser.ParseRange(first, last));
    }

    void FunctionNode::CheckCounts(Parser& parser, std::size_t open, std::size_t close) const
    {
        const auto argumentCount = static_cast<std::int64_t>(arguments.size());
        const auto referenceCount = static_cast<std::int64_t>(references.size());
        // NoLimit is tested first, as -1 would otherwise act as a maximum that no count can meet.
        const bool wrong = (minArguments != NoLimit && argumentCount < minArguments)
            || (maxArguments != NoLimit && argumentCount > maxArguments)
            || (minReferences != NoLimit && referenceCount < minReferences)
            || (maxReferences != NoLimit && referenceCount > maxReferences);
        if (wrong)
            parser.ThrowAt(InvalidArgumentCountException(GetName()), open, close);
    }
}
