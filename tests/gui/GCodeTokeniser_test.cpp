#include "gui/gcodelist/GCodeTokeniser.h"
#include <gtest/gtest.h>

namespace
{
/// One letter per character: the role of the run that holds it.
std::string Roles(const GCodeTokeniser& t, const juce::String& line)
{
    using R = GCodeTokeniser::Role;
    std::vector<GCodeTokeniser::Run> runs;
    t.Tokenise(line, runs);
    std::string out;
    int next = 0;
    for (const auto& r : runs)
    {
        EXPECT_EQ(r.start, next) << "runs must cover the line in order";
        next = r.start + r.length;
        char c = '?';
        switch (r.role)
        {
            case R::Other: c = 'o'; break;
            case R::Comment: c = 'c'; break;
            case R::OWord: c = 'w'; break;
            case R::Expression: c = 'e'; break;
            case R::Number: c = '9'; break;
            case R::GWord: c = 'G'; break;
            case R::MWord: c = 'M'; break;
            case R::NWord: c = 'N'; break;
            case R::SWord: c = 'S'; break;
            case R::TWord: c = 'T'; break;
            case R::FWord: c = 'F'; break;
            case R::AxisWord: c = 'A'; break;
            case R::IJKRWord: c = 'I'; break;
        }
        out.append(static_cast<size_t>(r.length), c);
    }
    EXPECT_EQ(next, line.length());
    return out;
}
}

TEST(GCodeTokeniser, ColoursEveryCharacter)
{
    const GCodeTokeniser t;
    const struct { const char* line; const char* roles; } cases[] = {
        { "G1 X-1.5 F100", "GGoA9999oFFFF" },
        { "M3 S1000 T2 N10", "MMoSSSSSoTToNNN" },
        { "G2 I1 J-2 R3", "GGoI9oI99oI9" },
        // A comment start takes the pending run along.
        { "X10(c)", "Accccc" },
        { "G1 X[#1+2] (c)", "GGoAeeeeeecccc" },
        // A named parameter up to ">" in the number colour, the value after "=".
        { "#<_x>=5", "9999oo9" },
        { "#12=3", "999o9" },
        { "o100 sub", "wwwwwwww" },
        { "x1 y-2", "A9oA99" },
        { "", "" },
        // An optional block: the slash is other, the rest coloured.
        { "/G0 X1", "oGGoA9" },
    };
    for (const auto& c : cases) EXPECT_EQ(Roles(t, c.line), c.roles) << c.line;
}

TEST(GCodeTokeniser, SlashAsCommentWhenOptionalBlocksAreOff)
{
    EXPECT_EQ(Roles(GCodeTokeniser(true), "/G0 X1"), "cccccc");
    // Inside brackets a slash divides.
    EXPECT_EQ(Roles(GCodeTokeniser(true), "X[4/2]"), "Aeeeee");
}

TEST(GCodeTokeniser, RunsSplitWhereTheDisplayRulesSwitch)
{
    std::vector<GCodeTokeniser::Run> runs;
    GCodeTokeniser().Tokenise("G1 X10", runs);
    ASSERT_EQ(runs.size(), 4u);   // "G1", " ", "X", "10"
    EXPECT_EQ(runs[3].start, 4);
    EXPECT_EQ(runs[3].length, 2);
}
