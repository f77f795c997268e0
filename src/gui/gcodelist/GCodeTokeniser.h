#pragma once
// Splits one program line into coloured runs for display: words (G, M, N, S,
// T, F, axis, I/J/K/R), numbers, parameters, bracket expressions, comments,
// O-words and everything else. Every character belongs to exactly one run;
// runs come in text order. A line is scanned on its own: no state crosses
// lines.
//
// The scan follows the display's rules, which are not a parser's: a comment
// or O-word start recolours the run pending before it ("X10(c)": "10" takes
// the comment colour), and a run boundary may fall between two characters of
// the same colour. Callers that measure runs (the line list cuts a row where
// fewer than three characters fit after a run) depend on those boundaries.
//
// The same class is the code editor's tokeniser (readNextToken): there the
// scan follows the program syntax instead, token by token across the whole
// document, and marks what the interpreter would refuse as Error. That scan
// remembers the first non-blank position of the last line it saw in one
// program-wide pair, so it runs on the message thread only.
//
// Threads: none of its own; a tokeniser is immutable after construction.
#include <juce_core/juce_core.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <cstdint>
#include <vector>

struct SettingsData;

class GCodeTokeniser : public juce::CodeTokeniser
{
public:
    /// The editor's token types, in the order of its colour scheme.
    enum TokenType
    {
        Error, Other, LineNo, GWord, MWord, AxisWord, IJKRWord, NWord, OWord, SWord, TWord, FWord, Number,
        Parameter, Expression, Comment, Script
    };

    enum class Role
    {
        Other, Comment, OWord, Expression, Number, GWord, MWord, NWord, SWord, TWord, FWord, AxisWord, IJKRWord
    };
    struct Run
    {
        int start;
        int length;
        Role role;
    };

    /// `slashIsComment`: a "/" at the start of a block marks a comment (the
    /// setting gcodeOptionalBlock is 0) rather than an optional block.
    explicit GCodeTokeniser(bool slashIsComment = false) : slashIsComment(slashIsComment) {}

    /// Replaces `runs` by the runs of `line`.
    void Tokenise(const juce::String& line, std::vector<Run>& runs) const;

    /// The settings colour (0xAARRGGBB) of a role.
    static uint32_t Colour(Role role, const SettingsData& settings);

    /// Consumes one token of the editor's document and returns its TokenType.
    /// Reads the live setting gcodeOptionalBlock for "/".
    int readNextToken(juce::CodeDocument::Iterator& source) override;
    /// The 17 token types, named and coloured from the live settings record.
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
    /// Forgets the remembered line start (a new document starts at line 0).
    static void ResetLineStart();

private:
    bool slashIsComment;
};
