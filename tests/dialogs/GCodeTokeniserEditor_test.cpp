// The editor's token scan on a table of lines: which text each token covers
// and its type, the optional-block switch, and script blocks.
#include "gui/gcodelist/GCodeTokeniser.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
using T = GCodeTokeniser;

/// "type:text" per token, the text trimmed, joined with " | ".
std::string Tokens(const juce::String& text)
{
    juce::CodeDocument doc;
    doc.replaceAllContent(text);
    // The reset is a static call, so the state it clears is shared between tokenisers rather than
    // held by the one built below. Each scan has to begin as at the start of a line, because "%
    // header" is plain text there but "%x" after G1 is an error.
    GCodeTokeniser::ResetLineStart();
    GCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator it(doc);
    // Indexed by the type number readNextToken returns, so the order here has to match the order
    // of the token types; a new type needs its name at the same place.
    static const char* const names[] = { "Error", "Other", "LineNo", "G", "M", "Axis", "IJKR", "N", "O", "S",
                                         "T", "F", "Num", "Param", "Expr", "Comment", "Script" };
    std::string out;
    // The bound ends a scan that stops advancing: the test then fails on a wrong string instead of
    // hanging.
    for (int guard = 0; guard < 1000; ++guard)
    {
        // Blanks are skipped before the start is taken, so trailing blanks reach the end of the
        // text and add no empty token.
        it.skipWhitespace();
        if (it.isEOF()) break;
        const int start = it.getPosition();
        const int type = tokeniser.readNextToken(it);
        if (!out.empty()) out += " | ";
        out += std::string(names[type]) + ":" + text.substring(start, it.getPosition()).trim().toStdString();
    }
    return out;
}

// Sets the global optional-block switch for one scope and puts the old value back on leaving it,
// so no later test inherits the change.
struct OptionalBlock
{
    explicit OptionalBlock(int on) : saved(SettingsDataInstance.gcodeOptionalBlock)
    {
        SettingsDataInstance.gcodeOptionalBlock = on;
    }
    ~OptionalBlock() { SettingsDataInstance.gcodeOptionalBlock = saved; }
    int saved;
};
}

TEST(EditorTokeniser, TokenTypesOfLines)
{
    OptionalBlock off(0);
    struct Case { const char* text; const char* tokens; };
    // N counts only as the first word: after G1, "N10 X5" becomes one error up to the line's end.
    // A G number takes one decimal part, so "G1.2.3" splits into G1.2 and .3, while an M number
    // takes none, so "M3.5" splits into M3 and .5.
    const Case cases[] = {
        { "N10 G1 X5 (move)", "N:N10 | G:G1 | Axis:X | Num:5 | Comment:(move)" },
        { "G1 N10 X5", "G:G1 | Error:N10 X5" },
        { "O100 sub", "O:O100 sub" },
        { "O100", "Error:O100" },
        { "O100 foo", "Error:O100 foo" },
        { "o<probe> endsub", "O:o<probe> endsub" },
        { "#<_x> = [1+2]", "Param:#<_x> | Other:= | Expr:[1+2]" },
        { "#12=3.5", "Param:#12 | Other:= | Num:3.5" },
        { "# x", "Error:# | Error:x" },
        { "(a (b) c)", "Comment:(a (b) c)" },
        { "(a", "Error:(a" },
        { "[1+[2]", "Error:[1+[2]" },
        { "g01 m3 s1200.5 f 100 t2", "G:g01 | M:m3 | S:s1200.5 | F:f 100 | T:t2" },
        { "G#<a>", "G:G | Param:#<a>" },
        { "M3.5", "M:M3 | Num:.5" },
        { "G1.2.3", "G:G1.2 | Num:.3" },
        { "I-1 J+2 R.5 P#1", "IJKR:I | Num:-1 | IJKR:J | Num:+2 | IJKR:R | Num:.5 | IJKR:P | Param:#1" },
        { "X Y", "Error:X | Error:Y" },
        { "- x", "Error:- | Error:x" },
        { "G1 ; rest", "G:G1 | Comment:; rest" },
        { "% header", "Other:% header" },
        { "G1 %x", "G:G1 | Error:%x" },
        { "!print", "Script:!print" },
        { "G1 !x", "G:G1 | Error:!x" },
        { "  N5 G0", "N:N5 | G:G0" },
        { "?", "Error:?" },
        { "G1 X10 (é ü Grüße)", "G:G1 | Axis:X | Num:10 | Comment:(é ü Grüße)" },
        { "!{\nvar a = 1;\n  !} \nG0", "Script:!{\nvar a = 1;\n  !} | G:G0" },
        { "!{\nvar a = 1;\nG0", "Error:!{\nvar a = 1;\nG0" },
        { "/G1", "Comment:/G1" },
        { "//x", "Comment://x" },
    };
    // The text is decoded as UTF-8 explicitly, since the accented comment is not ASCII; Tokens
    // hands UTF-8 back, so both sides compare byte for byte.
    for (const Case& c : cases) EXPECT_EQ(Tokens(juce::CharPointer_UTF8(c.text)), c.tokens) << c.text;
}

TEST(EditorTokeniser, SlashWithTheOptionalBlockSwitchOn)
{
    OptionalBlock on(1);
    // With the switch on, the slash is a token of its own and the rest of the line is scanned as
    // code; a double slash stays a comment.
    EXPECT_EQ(Tokens("/G1"), "Other:/ | G:G1");
    EXPECT_EQ(Tokens("//x"), "Comment://x");
}

TEST(EditorTokeniser, SchemeNamesAndColoursFromTheSettings)
{
    GCodeTokeniser tokeniser;
    const uint32_t saved = SettingsDataInstance.colorGCodeParam;
    SettingsDataInstance.colorGCodeParam = 0xff123456u;
    const auto scheme = tokeniser.getDefaultColourScheme();
    // Restored before the first assertion, which could leave the test early with the changed
    // colour still in the global settings.
    SettingsDataInstance.colorGCodeParam = saved;
    ASSERT_EQ(scheme.types.size(), 17);
    EXPECT_EQ(scheme.types[T::Error].name, "Error");
    EXPECT_EQ(scheme.types[T::LineNo].name, "LineNo");
    EXPECT_EQ(scheme.types[T::Script].name, "Script");
    EXPECT_EQ(scheme.types[T::Parameter].name, "Parameter");
    EXPECT_EQ(scheme.types[T::Parameter].colour, juce::Colour(0xff123456u));
}
