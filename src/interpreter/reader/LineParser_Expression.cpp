// Bracket expressions and functions of the line reader: evaluated while the
// line is read with two small stacks, no tree.
#include "interpreter/reader/LineParser.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/reader/LineParserCodes.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace Interpreter
{
namespace
{
using namespace ExprCodes;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Numbering starts at 1 because ReadBinaryOperator uses 0 for "no operator matched".
enum Op { OpAdd = 1, OpSub, OpMul, OpDiv, OpMod, OpPow, OpEq, OpNe, OpGt, OpLt, OpGe, OpLe, OpAnd, OpOr, OpXor, OpEnd };

struct Keyword { const char* text; int code; };

// No word here begins another, so the order is free. A match needs no word end: "mod3" is read as
// mod followed by 3.
const Keyword operatorKeywords[] = {
    { "mod", OpMod }, { "and", OpAnd }, { "or", OpOr }, { "xor", OpXor }, { "eq", OpEq },
    { "ne", OpNe }, { "ge", OpGe }, { "gt", OpGt }, { "le", OpLe }, { "lt", OpLt } };


// args counts the values between the brackets. The brackets are needed even when it is 0, as in
// pi[].
struct FunctionKeyword { const char* text; int code; int args; };

// Tested in this order: a keyword that is a prefix of another comes after it.
const FunctionKeyword functionKeywords[] = {
    { "abs", FAbs, 1 }, { "sqrt", FSqrt, 1 }, { "sqr", FSqr, 1 }, { "sin", FSin, 1 }, { "cos", FCos, 1 },
    { "tan", FTan, 1 }, { "asin", FAsin, 1 }, { "acos", FAcos, 1 }, { "atan2", FAtan2, 2 }, { "atan", FAtan, 1 },
    { "pi", FPi, 0 }, { "deg", FDeg, 1 }, { "rad", FRad, 1 }, { "pow", FPow, 2 }, { "exp10", FExp10, 1 },
    { "exp2", FExp2, 1 }, { "exp", FExp, 1 }, { "log10", FLog10, 1 }, { "log2", FLog2, 1 }, { "log", FLog, 1 },
    { "datetime", FDatetime, 0 }, { "year", FYear, 1 }, { "month", FMonth, 1 }, { "day", FDay, 1 },
    { "hour", FHour, 1 }, { "minute", FMinute, 1 }, { "second", FSecond, 1 }, { "min", FMin, 2 },
    { "max", FMax, 2 }, { "and", FAnd, 2 }, { "or", FOr, 2 }, { "xor", FXor, 2 }, { "not", FNot, 1 },
    { "shl", FShl, 2 }, { "shr", FShr, 2 }, { "hex", FHex, 1 }, { "bin", FBin, 1 }, { "round", FRound, 1 },
    { "floor", FFloor, 1 }, { "fix", FFloor, 1 }, { "ceil", FCeil, 1 }, { "fup", FCeil, 1 },
    { "trunc", FTrunc, 1 }, { "tomachine", FToMachine, 2 }, { "towork", FToWork, 2 }, { "exists", FExists, 1 } };

// Infinity and NaN are not whole, so ExecBinary refuses them as exponents of a negative base.
bool IsWhole(double b) { return std::isfinite(b) && b == std::floor(b); }
}

// Reads operand and operator in turn and holds an operator back while the next one binds tighter.
// In [1 + 2 * 3 ** 2] the "+", "*" and "**" wait until "]" arrives, whose precedence is lowest;
// then 9, 18 and 19 are worked out from the top down. The line position must be at "[" and ends
// just after the matching "]".
int LineParser::ReadExpression(double& value)
{
    LineBlock& b = ctx.block;
    if (Byte() != '[')
    {
        char shown[8] = { Byte(), 0 };
        return Fail("ReadExpression", "Unexpected character '%s'", shown);
    }
    ++b.position;
    // One entry per precedence level at most is ever pending.
    double values[8];
    // Precedences on the stack rise strictly from 2 to 6, so five operators can wait while a sixth
    // is read, and index 5 is the highest used. A new precedence level needs this size checked
    // again.
    int ops[8];
    if (const int rc = ReadNumberValue(values[0])) return Pass("ReadExpression", rc);
    if (const int rc = ReadBinaryOperator(ops[0])) return Pass("ReadExpression", rc);
    int i = 1;
    while (ops[0] != OpEnd)
    {
        if (const int rc = ReadNumberValue(values[i])) return Pass("ReadExpression", rc);
        if (const int rc = ReadBinaryOperator(ops[i])) return Pass("ReadExpression", rc);
        if (BinaryOperatorPrecedence(ops[i]) > BinaryOperatorPrecedence(ops[i - 1]))
        {
            ++i;
            continue;
        }
        // Equal precedence is worked out at once, which makes every operator group from the left:
        // 8 - 3 - 2 is 3, and 2 ** 3 ** 2 is 64.
        while (i > 0 && BinaryOperatorPrecedence(ops[i]) <= BinaryOperatorPrecedence(ops[i - 1]))
        {
            if (const int rc = ExecBinary(values[i - 1], ops[i - 1], values[i])) return Pass("ReadExpression", rc);
            // The result stays in the left operand's slot, so the operator that follows it moves
            // down beside it and is compared with the one before.
            ops[i - 1] = ops[i];
            --i;
        }
        // Slot i now holds the result and its waiting operator, so the next operand goes one
        // above. After "]" the loop ends instead, as OpEnd has reached ops[0].
        ++i;
    }
    value = values[0];
    return 0;
}

// Sets op and steps over its text. The closing "]" counts as an operator and is consumed too,
// which ReadFunctionArguments relies on when it steps back by one.
int LineParser::ReadBinaryOperator(int& op)
{
    LineBlock& b = ctx.block;
    SkipWhite();
    const char c = Byte();
    const char* at = b.text + b.position;
    if (c == 0) return Fail("ReadBinaryOperator", "Missing right expression bracket");
    int length = 1;
    if (c == ']') op = OpEnd;
    else if (c == '+') op = OpAdd;
    else if (c == '-') op = OpSub;
    else if (c == '*' && at[1] == '*') { op = OpPow; length = 2; }
    else if (c == '*') op = OpMul;
    else if (c == '/') op = OpDiv;
    else
    {
        op = 0;
        for (const Keyword& k : operatorKeywords)
        {
            const int n = static_cast<int>(std::strlen(k.text));
            if (InterpText::CompareNoCase(at, k.text, n) == 0) { op = k.code; length = n; break; }
        }
        if (op == 0)
        {
            // The word is read just to be shown in the message; it stays empty if the byte is one
            // that ReadString does not take.
            char word[nameSize];
            int n = 0;
            ReadString(word, n, ' ', true, false, false, false);
            return Fail("ReadBinaryOperator", "Unknown operator '%s'", word);
        }
    }
    b.position += length;
    return 0;
}

// Higher binds tighter. The default covers OpEnd, which must stay below all real operators so that
// "]" flushes everything still waiting.
int LineParser::BinaryOperatorPrecedence(int op) const
{
    switch (op)
    {
        case OpAdd: case OpSub: return 4;
        case OpMul: case OpDiv: case OpMod: return 5;
        case OpPow: return 6;
        case OpEq: case OpNe: case OpGt: case OpLt: case OpGe: case OpLe: return 3;
        case OpAnd: case OpOr: case OpXor: return 2;
        default: return 1;
    }
}

// Leaves the result in a, the left operand's slot on the value stack. Both operands are already
// evaluated, so "and" and "or" do not skip the right side: an error there stops the line whatever
// the left side is.
int LineParser::ExecBinary(double& a, int op, double b)
{
    switch (op)
    {
        case OpAdd: a = a + b; break;
        case OpSub: a = a - b; break;
        case OpMul: a = a * b; break;
        case OpDiv:
            if (b == 0.0) return Fail("ExecBinary", "Invalid argument for '%s'", "/");
            a = a / b;
            break;
        case OpMod:
        {
            // fmod takes the sign of a, so a negative remainder is lifted by the size of b: -1 mod
            // 3 gives -1 + 3 = 2. A zero b gives NaN here, not an error as in division.
            double r = std::fmod(a, b);
            if (r < 0) r += std::fabs(b);
            a = r;
            break;
        }
        case OpPow:
            // A negative base has a real power for whole exponents alone: -8 ** 2 on the values is
            // 64, while an exponent of 0.5 is refused.
            if (a < 0 && !IsWhole(b)) return Fail("ExecBinary", "Invalid argument for '%s'", "**");
            a = std::pow(a, b);
            break;
        // The tolerance absorbs rounding, so 0.1 + 0.2 eq 0.3 holds. With a NaN operand both eq
        // and ne give 0, since each comparison is false.
        case OpEq: a = std::fabs(a - b) < 1e-6 ? 1.0 : 0.0; break;
        case OpNe: a = std::fabs(a - b) >= 1e-6 ? 1.0 : 0.0; break;
        // The four ordering tests are exact, without the tolerance of eq and ne.
        case OpGt: a = a > b ? 1.0 : 0.0; break;
        case OpLt: a = a < b ? 1.0 : 0.0; break;
        case OpGe: a = a >= b ? 1.0 : 0.0; break;
        case OpLe: a = a <= b ? 1.0 : 0.0; break;
        // A NaN operand counts as "not 0" (NaN != 0 is true).
        case OpAnd: a = (a != 0.0 && b != 0.0) ? 1.0 : 0.0; break;
        case OpOr: a = (a != 0.0 || b != 0.0) ? 1.0 : 0.0; break;
        case OpXor: a = ((a != 0.0) != (b != 0.0)) ? 1.0 : 0.0; break;
        // OpEnd does not get here: ReadExpression executes the operator before the current one,
        // and that is always a real operator.
        default: return Fail("ExecBinary", "Unexpected");
    }
    return 0;
}

// Copies bytes until the stop byte, the end of the line, an unwanted byte or a full buffer, and
// leaves that byte unread. "-", "." and "_" are taken whatever the flags say, unless one is the
// stop byte. out must hold nameSize bytes.
int LineParser::ReadString(char* out, int& length, char stop, bool letters, bool digits, bool anyByte, bool params)
{
    LineBlock& b = ctx.block;
    length = 0;
    for (;;)
    {
        const char c = Byte();
        const bool wanted = c != 0 && c != stop
            && (anyByte || (letters && std::isalpha(static_cast<unsigned char>(c)))
                || (digits && std::isdigit(static_cast<unsigned char>(c))) || c == '-' || c == '.' || c == '_'
                || (params && c == '#'));
        // One byte is kept for the closing 0; a longer word is cut and its rest stays in the line.
        if (!wanted || length >= nameSize - 1) break;
        out[length++] = c;
        ++b.position;
    }
    out[length] = 0;
    return 0;
}

// Finds the function by the start of the text and leaves the position just after its name, before
// any blanks and the "[".
int LineParser::ReadFunctionOperator(int& code, int& argCount)
{
    LineBlock& b = ctx.block;
    SkipWhite();
    if (Byte() == 0) return Fail("ReadFunctionOperator", "Unexpected end of line");
    const char* at = b.text + b.position;
    for (const FunctionKeyword& k : functionKeywords)
    {
        const int n = static_cast<int>(std::strlen(k.text));
        if (InterpText::CompareNoCase(at, k.text, n) != 0) continue;
        code = k.code;
        argCount = k.args;
        b.position += n;
        return 0;
    }
    char word[nameSize];
    int n = 0;
    ReadString(word, n, ' ', true, false, false, false);
    return Fail("ReadFunctionOperator", "Unknown function '%s'", word);
}

// Looks ahead after a word letter and returns 0 when a value may follow: a non-letter, a known
// function name, or a name with a bracket. It moves over blanks but consumes nothing else.
int LineParser::RefuseWordWithoutValue(const char* reader, char letter)
{
    LineBlock& b = ctx.block;
    SkipWhite();
    if (!std::isalpha(static_cast<unsigned char>(Byte()))) return 0;
    const char* at = b.text + b.position;
    for (const FunctionKeyword& k : functionKeywords)
        if (InterpText::CompareNoCase(at, k.text, static_cast<int>(std::strlen(k.text))) == 0) return 0;
    // A name before a bracket is meant as a function: its reading names it.
    int n = 0;
    while (std::isalpha(static_cast<unsigned char>(at[n]))) ++n;
    while (at[n] == ' ' || at[n] == '\t') ++n;
    if (at[n] == '[') return 0;
    // "G1 X10 Y F300": read as a function, F would be named as an unknown
    // one, while the fault is the Y before it.
    const char shown[2] = { static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), 0 };
    return Fail(reader, "'%s' word without value", shown);
}

// Reads name, "[", arguments and "]". ExecFunction starts at the "[" and must leave the position
// at or before the "]", with just blanks between, because the closing bracket is checked and
// consumed here for every function.
int LineParser::ReadFunction(double& value)
{
    LineBlock& b = ctx.block;
    int code = 0, argCount = 0;
    if (const int rc = ReadFunctionOperator(code, argCount)) return Pass("ReadFunction", rc);
    SkipWhite();
    if (Byte() != '[') return Fail("ReadFunction", "Missing left expression bracket");
    if (const int rc = ExecFunction(code, argCount, value)) return Pass("ReadFunction", rc);
    SkipWhite();
    if (Byte() != ']') return Fail("ReadFunction", "Missing right expression bracket");
    ++b.position;
    return 0;
}

// Takes bare digits, not an expression. Each digit shifts the earlier ones up by four bits: "1f"
// gives 1, then 16 + 15 = 31. Beyond 32 bits the leading digits are lost.
int LineParser::ReadHex(unsigned& value)
{
    LineBlock& b = ctx.block;
    value = 0;
    int n = 0;
    while (std::isxdigit(static_cast<unsigned char>(Byte())))
    {
        const char c = Byte();
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? static_cast<unsigned>(c - '0')
                                                                           : static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        value = (value << 4) | digit;
        ++b.position;
        ++n;
    }
    // Without this check an empty bracket would read as 0.
    if (n == 0) return Fail("ReadHex", "Invalid number %s", "");
    return 0;
}

// Same scheme with one bit per digit: "101" gives 1, 2, 5. Another digit ends the number, so in
// bin[102] the 2 is refused by ReadFunction, which expects "]".
int LineParser::ReadBin(unsigned& value)
{
    LineBlock& b = ctx.block;
    value = 0;
    int n = 0;
    while (Byte() == '0' || Byte() == '1')
    {
        value = (value << 1) | static_cast<unsigned>(Byte() - '0');
        ++b.position;
        ++n;
    }
    if (n == 0) return Fail("ReadBin", "Invalid number %s", "");
    return 0;
}
}
