/*
 * Cuts a range at the semicolons outside parentheses and runs the resulting statements in turn.
 * They are also parsed in that order, so a name assigned in one statement is known to the next.
 */
#include "expr/MultiNode.h"
#include "expr/Exception.h"
#include "expr/Parser.h"

namespace ExprEval
{
    MultiNode::MultiNode(Expression* owner) : Node(owner) {}

    double MultiNode::DoEvaluate()
    {
        double result = 0.0;
        for (auto& statement : statements)
            result = statement->Evaluate();
        return result;
    }

    void MultiNode::Parse(Parser& parser, std::size_t first, std::size_t last, std::size_t)
    {
        long parens = 0;
        std::size_t statementStart = first;
        for (std::size_t i = first; i <= last; ++i)
        {
            const int kind = parser.GetToken(i).kind;
            if (kind == Token::OpenParen)
                ++parens;
            else if (kind == Token::CloseParen)
                --parens;
            else if (kind == Token::Semicolon && parens == 0)
            {
                // True for a leading ";" and for the second one in "a=1;;b"; past this test i - 1
                // is a valid end.
                if (i == statementStart)
                    parser.ThrowAt(SyntaxException(), i, i);
                statements.push_back(parser.ParseRange(statementStart, i - 1));
                // After a final ";" this is last + 1, which skips the tail below.
                statementStart = i + 1;
            }
        }
        // A ";" may close the last statement.
        if (statementStart <= last)
            statements.push_back(parser.ParseRange(statementStart, last));
    }
}
