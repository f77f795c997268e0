/*
 * Cuts one program line into coloured runs in a single pass, character by character. Tokenise
 * handles what overrides everything else first (rest-of-line colours, brackets, the start of a
 * parameter), then lets ParameterRow take the characters of an open parameter, and leaves the
 * others to WordRows. All of them work on one Scan, which holds the pending run and the flags; a
 * run is written out only when the next one starts or the line ends. Colour is separate and maps a
 * role to its settings colour.
 */
#include "gui/gcodelist/GCodeTokeniser.h"
#include "core/SettingsData.h"

namespace
{
using Role = GCodeTokeniser::Role;
using Run = GCodeTokeniser::Run;

/// The scan's state: the pending run and the flags of the colouring rules.
struct Scan
{
    std::vector<Run>& runs;
    Role current = Role::Other;
    int runStart = 0;
    int runLength = 0;
    int depth = 0;
    // restOfLine gives all remaining characters to the pending run. word means that a following
    // digit, sign or point starts a Number run, and number that this run is already open. param is
    // set from "#" until the parameter ends, angle while inside its "<...>".
    bool restOfLine = false, word = false, number = false, param = false, angle = false;

    void Append() { ++runLength; }
    /// Ends the pending run in the current colour and starts one in `role`
    /// with this character.
    void Switch(Role role)
    {
        Flush();
        current = role;
        runLength = 1;
    }
    /// The pending run takes `role` as it is, this character included.
    void Recolour(Role role)
    {
        current = role;
        restOfLine = true;
        word = number = false;
        Append();
    }
    void Flush()
    {
        // The length test drops the empty run pending at the start of a line. runStart moves on by
        // exactly the length written, so runs neither overlap nor leave gaps.
        if (runLength > 0) runs.push_back({ runStart, runLength, current });
        runStart += runLength;
        runLength = 0;
    }
};

bool IsDigit(juce::juce_wchar c) { return c >= '0' && c <= '9'; }

Role WordRole(juce::juce_wchar c, bool& found)
{
    // The flag is needed because Role::Other alone could not tell the caller that no word letter
    // was found.
    found = true;
    switch (juce::CharacterFunctions::toUpperCase(c))
    {
        case 'G': return Role::GWord;
        case 'M': return Role::MWord;
        case 'N': return Role::NWord;
        case 'S': return Role::SWord;
        case 'T': return Role::TWord;
        case 'F': return Role::FWord;
        default: found = false; return Role::Other;
    }
}

bool IsAxisLetter(juce::juce_wchar c)
{
    // containsChar is case-sensitive, hence both cases in the list.
    return c == '@' || c == '^' || juce::String("XYZABCUVWxyzabcuvw").containsChar(c);
}

bool IsArcLetter(juce::juce_wchar c) { return juce::String("IJKRijkr").containsChar(c); }

/// The rows after the parameter rows: words, numbers, "=" and the rest.
void WordRows(Scan& s, juce::juce_wchar ch, bool endOfParameter)
{
    bool isWord = false;
    const Role word = WordRole(ch, isWord);
    if (isWord)
    {
        // word stays false after these letters, so their digits join the letter's run. After an
        // axis or arc letter it is true and the number gets its own run: "G1 X10" gives "G1", " ",
        // "X" and "10".
        s.param = s.word = s.number = false;
        s.Switch(word);
    }
    else if (IsAxisLetter(ch) || IsArcLetter(ch))
    {
        s.param = false;
        s.word = true;
        s.number = false;
        s.Switch(IsAxisLetter(ch) ? Role::AxisWord : Role::IJKRWord);
    }
    else if (IsDigit(ch) || ch == '+' || ch == '-' || ch == '.')
    {
        s.param = false;
        if (s.word && !s.number)
        {
            s.number = true;
            s.Switch(Role::Number);
        }
        else if (endOfParameter)
            s.Switch(s.current);
        else
            s.Append();
    }
    else if (ch == '=')
    {
        s.param = s.number = false;
        // The value after "=" is coloured as a number because word is set here: in "#1=5" the "5"
        // starts a Number run.
        s.word = true;
        s.Switch(Role::Other);
    }
    else
    {
        s.param = s.word = s.number = false;
        s.Switch(Role::Other);
    }
}

/// A character while a "#" parameter is open: true when it was handled,
/// false when it ends the parameter and goes on to the word rows.
bool ParameterRow(Scan& s, juce::juce_wchar ch)
{
    if (ch == ' ') { s.Switch(s.current); return true; }
    if (ch == '<') { s.angle = true; s.Switch(s.current); return true; }
    // Switching to the current role keeps the colour but starts a new run each time, so "#12"
    // becomes three runs of one character.
    if (ch != '>' && (s.angle || IsDigit(ch))) { s.Switch(s.current); return true; }
    s.angle = false;
    // Lets a sign or point right after the parameter open a new Number run: in "#1+2" the "+2" is
    // one run.
    s.word = true;
    return false;
}
}

void GCodeTokeniser::Tokenise(const juce::String& line, std::vector<Run>& runs) const
{
    runs.clear();
    Scan s{ runs };
    for (auto p = line.getCharPointer(); !p.isEmpty(); ++p)
    {
        // The pointer steps by whole characters, so run starts and lengths count characters, not
        // bytes.
        const juce::juce_wchar ch = *p;
        if (s.restOfLine) { s.Append(); continue; }
        // The depth test comes first because inside brackets "/" is a division and "(" or a letter
        // O belongs to the expression.
        if (s.depth == 0 && ((ch == '/' && slashIsComment) || ch == '(' || ch == ';'))
        {
            s.Recolour(Role::Comment);
            continue;
        }
        if (s.depth == 0 && (ch == 'O' || ch == 'o'))
        {
            s.Recolour(Role::OWord);
            continue;
        }
        if (ch == '[' || ch == ']')
        {
            s.depth += ch == '[' ? 1 : -1;
            s.word = s.number = false;
            // Both brackets start a run and the text between is appended to the opening one, so
            // "[1+2]" yields "[1+2" and "]".
            s.Switch(Role::Expression);
            continue;
        }
        if (s.depth > 0) { s.Append(); continue; }
        if (ch == '#')
        {
            s.word = s.number = false;
            s.param = true;
            s.Switch(Role::Number);
            continue;
        }
        bool endOfParameter = false;
        if (s.param)
        {
            if (ParameterRow(s, ch)) continue;
            endOfParameter = true;
        }
        WordRows(s, ch, endOfParameter);
    }
    // Without this the last run of the line would be lost; an empty line adds none.
    s.Flush();
}

uint32_t GCodeTokeniser::Colour(Role role, const SettingsData& c)
{
    // There is no default case, so a compiler can warn when a new role lacks a colour.
    switch (role)
    {
        case Role::Comment: return c.colorGCodeComment;
        case Role::OWord: return c.colorGCodeOWord;
        case Role::Expression: return c.colorGCodeExpression;
        case Role::Number: return c.colorGCodeNumber;
        case Role::GWord: return c.colorGCodeGWord;
        case Role::MWord: return c.colorGCodeMWord;
        case Role::NWord: return c.colorGCodeNWord;
        case Role::SWord: return c.colorGCodeSWord;
        case Role::TWord: return c.colorGCodeTWord;
        case Role::FWord: return c.colorGCodeFWord;
        case Role::AxisWord: return c.colorGCodeAxisWord;
        case Role::IJKRWord: return c.colorGCodeIJKRWord;
        case Role::Other: break;
    }
    return c.colorGCodeOther;
}
