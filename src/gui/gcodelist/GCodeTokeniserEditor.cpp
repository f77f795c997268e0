// The code editor's side of GCodeTokeniser: one token per call, by the
// program syntax.
#include "gui/gcodelist/GCodeTokeniser.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

namespace
{
using It = juce::CodeDocument::Iterator;
using T = GCodeTokeniser;

// Where the last line seen starts: its number and the index in it of its
// first non-blank character. Shared by every tokeniser (message thread).
int lastLine = -1;
int lineStartIndex = -1;

bool IsDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }
// The 0 is what peekNextChar gives at the end of the document; without it the loops that run to a
// line end would not stop there.
bool IsLineEnd(juce::juce_wchar c) { return c == '\n' || c == '\r' || c == 0; }
bool IsBlank(juce::juce_wchar c) { return c == ' ' || c == '\t'; }
juce::juce_wchar Upper(juce::juce_wchar c) { return juce::CharacterFunctions::toUpperCase(c); }

void SkipBlanks(It& it)
{
    while (IsBlank(it.peekNextChar())) it.skip();
}

void RestOfLine(It& it)
{
    while (!IsLineEnd(it.peekNextChar())) it.skip();
}

/// A bracketed run on one line, `open` already consumed; nesting counted.
bool Balanced(It& it, juce::juce_wchar open, juce::juce_wchar close)
{
    // Starts at 1 for the bracket already consumed. In "(a(b)c)" the inner pair goes to 2 and back
    // to 1, and only the last ")" returns true. An unclosed bracket consumes the text up to the
    // line end and returns false.
    int depth = 1;
    while (!IsLineEnd(it.peekNextChar()))
    {
        const juce::juce_wchar c = it.nextChar();
        if (c == open) ++depth;
        else if (c == close && --depth == 0) return true;
    }
    return false;
}

/// Digits with at most one "." among them (`allowPoint`); true when at
/// least one digit was consumed.
bool Digits(It& it, bool allowPoint, bool pointSeen = false)
{
    bool digit = false;
    for (;;)
    {
        const juce::juce_wchar c = it.peekNextChar();
        if (IsDigit(c)) digit = true;
        else if (c == '.' && allowPoint && !pointSeen) pointSeen = true;
        else return digit;
        it.skip();
    }
}

/// The value after a G/F/S/M/T/N letter and its blanks.
bool Value(It& it, bool allowPoint)
{
    const juce::juce_wchar c = it.peekNextChar();
    // Only peeks: in "G#1" the G token ends before the "#", and the parameter becomes a token of
    // its own. After a sign only digits count, so "S+#1" is an error.
    if (c == '#' || c == '[') return true;
    if (c == '+' || c == '-') it.skip();
    return Digits(it, allowPoint);
}

/// "<name>" or digits after "#".
bool ParameterName(It& it)
{
    if (it.peekNextChar() == '<')
    {
        it.skip();
        return Balanced(it, '<', '>');
    }
    // No point is allowed here, so "#1.5" reads as the parameter "#1" followed by the number ".5".
    return Digits(it, false);
}

int Script(It& it)
{
    // The caller has consumed the "!". The whole block, across all its lines, becomes one token,
    // ending at a line whose first non-blank characters are "!}". If none comes, everything to the
    // end of the document is one Error token.
    it.skip();  // "{"
    RestOfLine(it);
    while (!it.isEOF())
    {
        it.skip();  // the line end
        // Takes the second half of a "\r\n" pair, so that the next line is tested from its real
        // start.
        if (it.peekNextChar() == '\n') it.skip();
        SkipBlanks(it);
        if (it.peekNextChar() == '!')
        {
            // A copy looks ahead, so a line starting with "!" but not "!}" leaves the iterator
            // where it was and is skipped as script text.
            It probe(it);
            probe.skip();
            if (probe.peekNextChar() == '}')
            {
                it.skip();
                it.skip();
                return T::Script;
            }
        }
        RestOfLine(it);
    }
    return T::Error;
}

int OWord(It& it)
{
    // Accepts a label, which is digits, "<name>" or either after "#", followed by a keyword: "o100
    // sub" is an O-word, while "o100" alone or "o100 subx" is an error. Anything after the
    // keyword, such as a condition in brackets, is left to the next tokens.
    it.skip();
    SkipBlanks(it);
    bool label = false;
    if (it.peekNextChar() == '#')
    {
        it.skip();
        SkipBlanks(it);
        label = ParameterName(it);
    }
    else
        label = ParameterName(it);
    if (!label) return T::Error;
    SkipBlanks(it);
    juce::String word;
    int letters = 0;
    while (juce::CharacterFunctions::isLetter(it.peekNextChar()))
    {
        const juce::juce_wchar c = it.nextChar();
        // letters goes on counting after word stops growing at 20, so a very long word is still
        // consumed whole but fails the length test below.
        if (++letters <= 20) word += juce::CharacterFunctions::toLowerCase(c);
    }
    static const juce::StringArray keywords{ "sub", "return", "endsub", "program", "endprogram", "call",
                                             "if", "elseif", "else", "endif", "do", "while", "endwhile",
                                             "repeat", "endrepeat", "break", "continue" };
    return letters >= 2 && letters <= 16 && keywords.contains(word) ? T::OWord : T::Error;
}

int Word(It& it, int type, bool allowPoint)
{
    // The letter and its number form one token, unlike in Letter. Without allowPoint the token
    // ends before a point: "M3.5" gives "M3" and then the number ".5".
    it.skip();
    SkipBlanks(it);
    return Value(it, allowPoint) ? type : T::Error;
}

int Letter(It& it, int type)
{
    // Consumes the letter and blanks only and checks that a value can start there, so "X10"
    // becomes an axis token "X" and a number token "10".
    it.skip();
    SkipBlanks(it);
    const juce::juce_wchar c = it.peekNextChar();
    return c == '#' || c == '+' || c == '-' || c == '.' || c == '[' || IsDigit(c) ? type : T::Error;
}

int Number(It& it)
{
    const juce::juce_wchar first = it.nextChar();
    SkipBlanks(it);
    // A leading point counts as the one allowed: ".5" is valid and ".5.1" ends before the second
    // point. A sign or point without digits is an error, while a first digit is enough by itself.
    const bool more = Digits(it, true, first == '.');
    return IsDigit(first) || more ? T::Number : T::Error;
}
}

void GCodeTokeniser::ResetLineStart()
{
    // No real line has number -1, so the next token read measures its line start afresh, even on
    // the line number seen last.
    lastLine = lineStartIndex = -1;
}

// Past the end-of-document test every path consumes at least one character, which keeps the
// editor's token loop moving. Tests that depend on the line start must come before the general
// ones.
int GCodeTokeniser::readNextToken(juce::CodeDocument::Iterator& it)
{
    it.skipWhitespace();
    if (it.getLine() != lastLine)
    {
        lastLine = it.getLine();
        // Remembers an index instead of a "first token" flag, so reading the same line again gives
        // the same answer for its first token.
        lineStartIndex = it.toPosition().getIndexInLine();
    }
    const bool atLineStart = it.toPosition().getIndexInLine() == lineStartIndex;
    if (it.isEOF()) return Error;

    const juce::juce_wchar c = it.peekNextChar();
    const juce::juce_wchar u = Upper(c);
    if (c == '!' && atLineStart)
    {
        it.skip();
        // The "::" is needed on Script, OWord and Number: within the class those plain names are
        // the token types, not the functions.
        if (it.peekNextChar() == '{') return ::Script(it);
        RestOfLine(it);
        return Script;
    }
    if (c == '%' && atLineStart) { RestOfLine(it); return Other; }
    if (u == 'N' && atLineStart) return Word(it, NWord, false);
    if (u == 'O' && atLineStart) return ::OWord(it);
    // Reached only away from the line start, where these characters are not allowed; the whole
    // rest of the line is marked, so "G1 N5 X2" is an error from the "N" on.
    if (c == '!' || c == '%' || u == 'N' || u == 'O') { RestOfLine(it); return Error; }
    switch (c)
    {
        case '#':
            it.skip();
            SkipBlanks(it);
            return ParameterName(it) ? Parameter : Error;
        case '(': it.skip(); return Balanced(it, '(', ')') ? Comment : Error;
        case '[': it.skip(); return Balanced(it, '[', ']') ? Expression : Error;
        case ';': RestOfLine(it); return Comment;
        case '/':
            it.skip();
            // With optional blocks on, a single "/" is a token by itself and the block after it is
            // coloured as usual; "//" is a comment under either setting.
            if (SettingsDataInstance.gcodeOptionalBlock != 0 && it.peekNextChar() != '/') return Other;
            RestOfLine(it);
            return Comment;
        case '=': it.skip(); return Other;
        case '+': case '-': case '.': return ::Number(it);
        default: break;
    }
    if (IsDigit(c)) return ::Number(it);
    switch (u)
    {
        case 'G': return Word(it, GWord, true);
        case 'F': return Word(it, FWord, true);
        case 'S': return Word(it, SWord, true);
        case 'M': return Word(it, MWord, false);
        case 'T': return Word(it, TWord, false);
        default: break;
    }
    // The character was upper-cased above, so these lists need only capitals.
    if (juce::String("@^ABCUVWXYZ").containsChar(u)) return Letter(it, AxisWord);
    if (juce::String("DEHIJKLPQR").containsChar(u)) return Letter(it, IJKRWord);
    // Skipping just one character limits the error to it: in "$G1" the "G1" is still coloured as a
    // word.
    it.skip();
    return Error;
}

juce::CodeEditorComponent::ColourScheme GCodeTokeniser::getDefaultColourScheme()
{
    const SettingsData& s = SettingsDataInstance;
    const std::pair<const char*, uint32_t> types[] = {
        { "Error", s.colorGCodeError },         { "Other", s.colorGCodeOther },
        { "LineNo", s.colorGCodeLineNo },       { "GWord", s.colorGCodeGWord },
        { "MWord", s.colorGCodeMWord },         { "AxisWord", s.colorGCodeAxisWord },
        { "IJKRWord", s.colorGCodeIJKRWord },   { "NWord", s.colorGCodeNWord },
        { "OWord", s.colorGCodeOWord },         { "SWord", s.colorGCodeSWord },
        { "TWord", s.colorGCodeTWord },         { "FWord", s.colorGCodeFWord },
        { "Number", s.colorGCodeNumber },       { "Parameter", s.colorGCodeParam },
        { "Expression", s.colorGCodeExpression }, { "Comment", s.colorGCodeComment },
        { "Script", s.colorGCodeScript },
    };
    juce::CodeEditorComponent::ColourScheme scheme;
    // The editor uses the number from readNextToken as an index into this scheme, and set appends
    // each new name, so the table must keep the order of TokenType and its names must differ. The
    // colours are copied, so a changed setting shows only after a new scheme is fetched.
    for (const auto& t : types) scheme.set(t.first, juce::Colour(t.second));
    return scheme;
}
