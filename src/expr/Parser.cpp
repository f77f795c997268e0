/*
 * Turns text into a tree in two steps. Tokenize fills the token vector, then ParseRange recurses
 * over index ranges of it: ScanRange notes the operators outside parentheses, ChooseNode picks the
 * weakest, and the new node's Parse calls back into ParseRange for its parts. Nodes obtain the
 * addresses they keep from the Bind methods, which may add entries to the value list. Since
 * binding happens during the recursion, the order in which nodes parse their sides decides which
 * names count as assigned.
 */
#include "expr/Parser.h"
#include "expr/AssignNode.h"
#include "expr/Exception.h"
#include "expr/Expression.h"
#include "expr/FunctionList.h"
#include "expr/FunctionNode.h"
#include "expr/InfixNode.h"
#include "expr/MultiNode.h"
#include "expr/NegateNode.h"
#include "expr/ValueList.h"
#include "expr/ValueNode.h"
#include "expr/VariableNode.h"
#include <charconv>
#include <limits>

namespace ExprEval
{
    namespace
    {
        // The largest size_t, which no token index reaches, marks "not found"; unknownName starts
        // with the same value.
        constexpr std::size_t None = static_cast<std::size_t>(-1);

        bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
        bool IsNameStart(unsigned char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

        // Returns 0 for a character that is no operator, which sends Tokenize on to numbers and
        // names.
        int OperatorKind(unsigned char c)
        {
            switch (c)
            {
                case '(': return Token::OpenParen;
                case ')': return Token::CloseParen;
                case '=': return Token::Assign;
                case '+': return Token::Plus;
                case '-': return Token::Minus;
                case '*': return Token::Multiply;
                case '/': return Token::Divide;
                case '^': return Token::Exponent;
                case '&': return Token::Ampersand;
                case ',': return Token::Comma;
                case ';': return Token::Semicolon;
                default: return 0;
            }
        }

        // Tells a sign from an infix "+" or "-". "(", "," and ";" need no entry: after "(" or an
        // argument's "," the sign starts a range of its own, and a ";" in the range outranks
        // whatever else was noted.
        bool IsOperatorBeforeSign(int kind)
        {
            return kind == Token::Assign || kind == Token::Plus || kind == Token::Minus || kind == Token::Multiply
                || kind == Token::Divide || kind == Token::Exponent;
        }

        // Decimal digits with at most one '.', converted to the nearest double
        // whatever the locale says. A lone "." is 0.
        double NumberValue(const char* begin, const char* end)
        {
            double value = 0.0;
            // The fixed format takes no exponent. A lone "." yields invalid_argument and ends in
            // the 0.0 below.
            const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
            if (result.ec == std::errc())
                return value;
            if (result.ec != std::errc::result_out_of_range)
                return 0.0;
            // Out of range: too large when a non-zero digit stands before the point,
            // else too small.
            for (const char* p = begin; p != end && *p != '.'; ++p)
                if (*p != '0')
                    return std::numeric_limits<double>::infinity();
            return 0.0;
        }

        // Keeps the parser's nesting depth for the lifetime of one ParseRange call.
        class DepthGuard
        {
        public:
            explicit DepthGuard(std::size_t& counter) : depth(counter) { ++depth; }
            ~DepthGuard() { --depth; }
            DepthGuard(const DepthGuard&) = delete;
            DepthGuard& operator=(const DepthGuard&) = delete;

        private:
            std::size_t& depth;
        };

        // The unique_ptr owns the node while it parses, so a throwing Parse also frees the
        // subtrees built so far.
        template <class N>
        std::unique_ptr<Node> MakeNode(Parser& parser, std::size_t first, std::size_t last, std::size_t split)
        {
            auto node = std::make_unique<N>(parser.GetExpression());
            node->Parse(parser, first, last, split);
            return node;
        }
    }

    // What ParseRange notes at parenthesis depth 0 of a range.
    struct Parser::RangeScan
    {
        bool semicolon = false;
        // The first "=" is kept, so "a=b=1" becomes a=(b=1).
        std::size_t firstAssign = None;
        // The last one is kept, which groups from the left: "8-3-2" splits at the second "-" into
        // (8-3)-2 = 3.
        std::size_t lastAddSub = None;
        std::size_t lastMulDiv = None;
        std::size_t firstSign = None;
        // Powers group from the left as well: "2^3^2" is (2^3)^2 = 64.
        std::size_t lastExponent = None;
        std::size_t firstOpen = None;
        std::size_t firstClose = None;   // the ")" matching firstOpen
    };

    Parser::Parser(Expression* owner) : expression(owner)
    {
        if (owner == nullptr)
            throw NullPointerException("Parser::Parser");
    }

    void Parser::Tokenize(const std::string& text)
    {
        tokens.clear();
        if (text.empty())
            throw EmptyExpressionException();
        bool comment = false;
        std::size_t i = 0;
        while (i < text.size())
        {
            const auto c = static_cast<unsigned char>(text[i]);
            // The line end is tested before the comment flag; otherwise a "#" comment would run on
            // to the end of the text.
            if (c == '\n' || c == '\r')
                comment = false;
            else if (comment)
                ;
            else if (c == '#')
                comment = true;
            else if (const int kind = OperatorKind(c); kind != 0)
            {
                Token token;
                token.kind = kind;
                token.start = token.end = i;
                tokens.push_back(token);
            }
            else if (IsDigit(c) || c == '.')
            {
                ReadNumber(text, i);
                // ReadNumber leaves i on the first character after the number, so the ++i below
                // must not run.
                continue;
            }
            else if (IsNameStart(c))
            {
                ReadName(text, i);
                continue;
            }
            else if (c != '\t' && c != ' ')
            {
                // The position is set by hand because ThrowAt works from token indexes and this
                // character has no token.
                UnknownTokenException error;
                error.SetStart(static_cast<std::int64_t>(i));
                error.SetEnd(static_cast<std::int64_t>(i));
                throw error;
            }
            ++i;
        }
    }

    // Reads one point at most: "1.2.3" gives the tokens 1.2 and .3, which ParseRange then refuses.
    // The caller has seen a digit or ".", so i advances at least once and i - 1 is the number's
    // last character.
    void Parser::ReadNumber(const std::string& text, std::size_t& i)
    {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i < text.size() && text[i] == '.')
        {
            ++i;
            while (i < text.size() && IsDigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
        Token token;
        token.kind = Token::Number;
        token.value = NumberValue(text.data() + start, text.data() + i);
        token.start = start;
        token.end = i - 1;
        tokens.push_back(token);
    }

    // A point belongs to a name only when a letter or "_" follows: "a.b" is one name, while "a.1"
    // is the name a and the number .1.
    void Parser::ReadName(const std::string& text, std::size_t& i)
    {
        const std::size_t start = i;
        while (i < text.size())
        {
            const auto c = static_cast<unsigned char>(text[i]);
            if (IsNameStart(c) || IsDigit(c))
                ++i;
            else if (c == '.' && i + 1 < text.size() && IsNameStart(static_cast<unsigned char>(text[i + 1])))
                ++i;
            else
                break;
        }
        Token token;
        token.kind = Token::Identifier;
        token.text = text.substr(start, i - start);
        token.start = start;
        token.end = i - 1;
        tokens.push_back(std::move(token));
    }

    std::unique_ptr<Node> Parser::Parse(const std::string& text)
    {
        Tokenize(text);
        // Text made up of blanks and comments passes Tokenize with no tokens; without this test
        // size() - 1 would wrap.
        if (tokens.empty())
            throw EmptyExpressionException();
        unknownName = None;
        std::unique_ptr<Node> root = ParseRange(0, tokens.size() - 1);
        // Reported only once the whole text is well-formed, so that a malformed
        // text gets its syntax error whatever names it holds.
        if (unknownName != None)
            ThrowAt(NotFoundException(tokens[unknownName].text), unknownName, unknownName);
        return root;
    }

    std::unique_ptr<Node> Parser::ParseRange(std::size_t first, std::size_t last)
    {
        // Thrown without a position, as the indexes may not name existing tokens.
        if (first > last || last >= tokens.size())
            throw SyntaxException();
        // The count is raised before the test and lowered when the call ends, also by an
        // exception. The 1000th nested call passes and the 1001st throws; a pair of parentheses
        // costs a level too.
        DepthGuard guard(depth);
        if (depth > MaxDepth)
            ThrowAt(SyntaxException(), first, last);
        const RangeScan scan = ScanRange(first, last);
        return ChooseNode(scan, first, last);
    }

    // Notes in one pass what ChooseNode needs. Operators inside parentheses are skipped, so
    // "(a+b)*c" has only its "*" noted.
    Parser::RangeScan Parser::ScanRange(std::size_t first, std::size_t last) const
    {
        RangeScan scan;
        long parens = 0;
        for (std::size_t i = first; i <= last; ++i)
        {
            const int kind = tokens[i].kind;
            if (kind == Token::OpenParen)
            {
                if (parens == 0 && scan.firstOpen == None)
                    scan.firstOpen = i;
                ++parens;
                continue;
            }
            if (kind == Token::CloseParen)
            {
                if (--parens < 0)
                    ThrowAt(UnmatchedParenthesisException(), i, i);
                // The first return to depth 0 matches firstOpen. In "(a)(b)" firstOpen is 0 and
                // firstClose is 2, not last, which is how ChooseNode tells it from one enclosed
                // range.
                if (parens == 0 && scan.firstClose == None)
                    scan.firstClose = i;
                continue;
            }
            if (parens != 0)
                continue;
            switch (kind)
            {
                case Token::Semicolon: scan.semicolon = true; break;
                case Token::Assign:
                    if (scan.firstAssign == None)
                        scan.firstAssign = i;
                    break;
                case Token::Plus:
                case Token::Minus:
                    // i == first is tested first because tokens[i - 1] then lies outside the
                    // range, or before the vector when i is 0. In "2*-3+4" the "-" follows "*" and
                    // is a sign, while the "+" follows a number and is infix.
                    if (i == first || IsOperatorBeforeSign(tokens[i - 1].kind))
                    {
                        if (scan.firstSign == None)
                            scan.firstSign = i;
                    }
                    else
                        scan.lastAddSub = i;
                    break;
                case Token::Multiply:
                case Token::Divide: scan.lastMulDiv = i; break;
                case Token::Exponent: scan.lastExponent = i; break;
                default: break;
            }
        }
        if (parens != 0)
            ThrowAt(UnmatchedParenthesisException(), last, last);
        return scan;
    }

    // The tests run from the weakest operator to the strongest, and the first hit becomes the
    // root; reordering them changes precedence. "1+2*3" splits at "+", leaving 2*3 to the right
    // side.
    std::unique_ptr<Node> Parser::ChooseNode(const RangeScan& scan, std::size_t first, std::size_t last)
    {
        if (scan.semicolon)
            return MakeNode<MultiNode>(*this, first, last, first);
        if (scan.firstAssign != None)
            return MakeNode<AssignNode>(*this, first, last, scan.firstAssign);
        if (scan.lastAddSub != None)
        {
            if (tokens[scan.lastAddSub].kind == Token::Plus)
                return MakeNode<AddNode>(*this, first, last, scan.lastAddSub);
            return MakeNode<SubtractNode>(*this, first, last, scan.lastAddSub);
        }
        if (scan.lastMulDiv != None)
        {
            if (tokens[scan.lastMulDiv].kind == Token::Multiply)
                return MakeNode<MultiplyNode>(*this, first, last, scan.lastMulDiv);
            return MakeNode<DivideNode>(*this, first, last, scan.lastMulDiv);
        }
        // Standing before the "^" test, this makes "-2^2" equal to -(2^2) = -4. In "2^-3" the sign
        // is not at first, so the range splits at "^" and "-3" becomes a range of its own.
        if (scan.firstSign == first)
        {
            if (tokens[first].kind == Token::Minus)
                return MakeNode<NegateNode>(*this, first, last, first);
            if (first == last)
                ThrowAt(SyntaxException(), first, last);
            return ParseRange(first + 1, last);
        }
        if (scan.lastExponent != None)
            return MakeNode<ExponentNode>(*this, first, last, scan.lastExponent);
        if (tokens[first].kind == Token::OpenParen)
        {
            // Both conditions are needed: "(a)b" fails the first, "()" the second.
            if (scan.firstClose == last && last - first >= 2)
                return ParseRange(first + 1, last - 1);
            ThrowAt(SyntaxException(), first, scan.firstClose);
        }
        if (scan.firstOpen == first + 1)
        {
            if (scan.firstClose == last)
                return MakeCall(first, last);
            ThrowAt(SyntaxException(), scan.firstOpen, scan.firstClose);
        }
        if (last != first)
            ThrowAt(SyntaxException(), first, last);
        if (tokens[first].kind == Token::Identifier)
            return MakeNode<VariableNode>(*this, first, last, first);
        // A lone "," or "&" also arrives here, since the scan notes neither.
        return MakeNode<ValueNode>(*this, first, last, first);
    }

    std::unique_ptr<Node> Parser::MakeCall(std::size_t first, std::size_t last)
    {
        // Only a name can be called: "2(3)" is refused rather than read as a call of "".
        if (tokens[first].kind != Token::Identifier)
            ThrowAt(SyntaxException(), first, last);
        FunctionList* functions = expression->GetFunctionList();
        if (functions == nullptr)
            ThrowAt(NoFunctionListException(), first, first);
        std::unique_ptr<FunctionNode> node = functions->Create(tokens[first].text, expression);
        if (!node)
            ThrowAt(NotFoundException(tokens[first].text), first, first);
        node->Parse(*this, first, last, first + 1);
        return node;
    }

    double* Parser::BindVariable(std::size_t nameIndex)
    {
        ValueList* list = expression->GetValueList();
        if (list == nullptr)
            ThrowAt(NoValueListException(), nameIndex, nameIndex);
        const std::string& name = tokens[nameIndex].text;
        const LookupCallback callback = list->GetLookupCallback();
        bool lookup = false;
        if (double* address = list->GetAddress(name, &lookup))
        {
            // An entry the owner supplied is asked again, so that it can refresh it.
            if (lookup && callback != nullptr && !callback(list->GetLookupContext(), name, address))
                ThrowAt(NotFoundException(name), nameIndex, nameIndex);
            return address;
        }
        double value = 0.0;
        // The callback writes to a local, so the list gains an entry only after it has accepted
        // the name.
        if (callback != nullptr && callback(list->GetLookupContext(), name, &value))
        {
            list->Add(name, value, false, true);
            return list->GetAddress(name);
        }
        // A name nobody knows and nothing assigned before: reading it as 0 would
        // hide a misspelt name, so it is refused and nothing is added to the list.
        // The refusal waits for the end of the parse (see Parse); until then the
        // node reads a scratch value that no evaluation ever sees.
        if (unknownName == None)
            unknownName = nameIndex;
        // The first name bound is the one kept, which follows evaluation order: for "x/y" with
        // both unknown, y is reported. The address points into this parser, and Parse throws
        // rather than return a tree that holds it.
        return &unknownScratch;
    }

    // Reads the list without changing it. A constant is reported from the name through the "=".
    void Parser::CheckAssignTarget(std::size_t nameIndex, std::size_t assignIndex) const
    {
        const ValueList* list = expression->GetValueList();
        if (list == nullptr)
            ThrowAt(NoValueListException(), nameIndex, nameIndex);
        const std::string& name = tokens[nameIndex].text;
        if (list->IsConstant(name))
            ThrowAt(ConstantAssignException(name), nameIndex, assignIndex);
    }

    // Creates a missing target, and from then on BindVariable finds the name. Run before the value
    // of "x=x+1" is parsed, it would make the unassigned x readable.
    double* Parser::BindAssignTarget(std::size_t nameIndex, std::size_t assignIndex)
    {
        CheckAssignTarget(nameIndex, assignIndex);
        return BindName(nameIndex);
    }

    // A missing name is added with 0, so names bound after this argument may read it.
    double* Parser::BindReference(std::size_t nameIndex)
    {
        const ValueList* list = expression->GetValueList();
        if (list == nullptr)
            ThrowAt(NoValueListException(), nameIndex, nameIndex);
        const std::string& name = tokens[nameIndex].text;
        if (list->IsConstant(name))
            ThrowAt(ConstantReferenceException(name), nameIndex, nameIndex);
        return BindName(nameIndex);
    }

    // Expects a value list; both callers have refused null before.
    double* Parser::BindName(std::size_t nameIndex)
    {
        ValueList* list = expression->GetValueList();
        const std::string& name = tokens[nameIndex].text;
        double* address = list->GetAddress(name);
        if (address == nullptr)
        {
            list->Add(name, 0.0, false, false);
            address = list->GetAddress(name);
        }
        if (address == nullptr)
            ThrowAt(NotFoundException(name), nameIndex, nameIndex);
        return address;
    }
}
