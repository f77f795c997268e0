/*
 * Feeds G-code lines to the interpreter's line reader and checks what comes of them: the filled
 * block, the exact error text, or state carried from one line to the next. Table tests go through
 * Parse, which turns the block or the error into one string to compare. Tests that need a
 * zero-padded buffer, the script flag or the error trace call ReadLine directly, and those that
 * check stored assignments run a small program through Init and ProcessLine. Every test makes its
 * own interpreter, but the cases inside a test share it, so settings, parameters and the reading
 * state persist from one case to the next.
 */
#include "InterpTestSupport.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using InterpTest::MakeInterp;

namespace
{
// Reads a line and describes what it left: the codes per group and the words
// present, or the error message.
std::string Parse(Interpreter::InterpCls& interp, const std::string& line)
{
    // Cases share one interpreter, so an error left by the case before must not be there when this
    // line is read.
    interp.ClearError();
    if (interp.ReadLine(line.c_str()) != 0) return "error: " + InterpTest::Message(interp);
    // A reference into the interpreter, good only until the next read refills the block; the
    // returned string is a copy.
    const LineBlock& b = interp.block;
    std::string out;
    char text[64];
    // Codes come out by group index, not in the order written: "S1000 M3 T2 M6" gives "M6 M3 S1000
    // T2". An empty slot is negative; the test is >= 0 because G0 and M0 are codes too.
    for (int g = 0; g < GCodeGroupCount; ++g)
        if (b.gCodes[g] >= 0) { FormatGCodeName(text, sizeof(text), b.gCodes[g]); out += std::string(text) + " "; }
    for (int g = 0; g < MCodeGroupCount; ++g)
        if (b.mCodes[g] >= 0) { std::snprintf(text, sizeof(text), "M%d ", b.mCodes[g]); out += text; }
    if (b.lineNumberPresent) { std::snprintf(text, sizeof(text), "N%d ", b.lineNumber); out += text; }
    // The letters must stand in the order of the LineBlock word slots, since slot w is printed
    // under letters[w]. F, S and T are missing here because the block keeps them in fields of
    // their own. %g rounds to six significant digits, so 12345678.5 shows as 1.23457e+07; tests
    // that need the exact value compare the doubles themselves.
    const char letters[] = "XYZABCUVWIJKPQRDEHL@^";
    for (int w = 0; w < LineBlock::WordCount; ++w)
        if (b.words[w].present) { std::snprintf(text, sizeof(text), "%c%g ", letters[w], b.words[w].value); out += text; }
    if (b.f.present) { std::snprintf(text, sizeof(text), "F%g ", b.f.value); out += text; }
    if (b.s.present) { std::snprintf(text, sizeof(text), "S%g ", b.s.value); out += text; }
    if (b.t.present) { std::snprintf(text, sizeof(text), "T%g ", b.t.value); out += text; }
    // On a line with G65 ahead of it, an M word is an argument for the macro and lands here
    // instead of in an M group: "G65 P1 M3" gives "macroM3".
    if (b.macroM.present) { std::snprintf(text, sizeof(text), "macroM%g ", b.macroM.value); out += text; }
    if (b.comment.IsNotEmpty()) out += std::string("comment=") + b.comment.Text() + " ";
    // Each piece ends in one space, and the last one is dropped here. The guard is needed because
    // pop_back on an empty string is undefined, and a blank line leaves nothing.
    if (!out.empty()) out.pop_back();
    return out;
}

// A line and the exact string Parse must return for it, either the described block or "error: "
// and the message.
struct Case { const char* line; const char* expected; };
}

// Covers spellings that must be accepted. A code may miss a whole tenth by a hair, so G1.00005 is
// G1, while G1.25 is refused in the next test. E is a word letter and never an exponent here:
// "X1E2" is X1 and E2. Signs stack, so "X--5" is 5, and a sign may stand before a bracket or a
// function; sin takes degrees, which makes "X-sin[90]" -1.
TEST(LineParser, WordsAndCodes)
{
    const Case cases[] = {
        { "g1x1y2", "G1 X1 Y2" },
        { "G1X10Y-2.5", "G1 X10 Y-2.5" },
        { "G1 X 10  Y -2.5", "G1 X10 Y-2.5" },
        { "G38.2 Z-5 F100", "G38.2 Z-5 F100" },
        { "G2.0 X1 I1", "G2 X1 I1" },
        { "G1.00005", "G1" },
        { "N10 G1", "G1 N10" },
        { "N[10+5] G0", "G0 N15" },
        { "X1E2", "X1 E2" },
        { "@5 ^30 G16", "G16 @5 ^30" },
        { "M150", "M150" },
        { "G65 P1 M3", "G65 P1 macroM3" },
        { "G17 G90 G0 X1", "G0 G17 G90 X1" },
        { "M7 M8", "M7 M8" },
        { "S1000 M3 T2 M6", "M6 M3 S1000 T2" },
        { "G1 X5 /Y5", "G1 X5 comment=Y5" },
        { "G1 X1 (move #<_undefined>)", "G1 X1 comment=move ######" },
        { "G1 X1 ; rest", "G1 X1 comment= rest" },
        { "   ", "" },
        { "X--5", "X5" },
        { "X-[2*3]", "X-6" },
        { "X-sin[90]", "X-1" },
    };
    // One interpreter reads the whole table, so a word or code left over from the line before
    // would show up in the next result; the blank line, which must give an empty string, shows
    // this best.
    auto interp = MakeInterp();
    for (const Case& c : cases) EXPECT_EQ(Parse(*interp, c.line), c.expected) << c.line;
}

// The messages are compared to the last character, so the space at the end of "Invalid number "
// counts. Conflicts name the codes in the order written, which is why pairs such as M8 and M9
// appear both ways round. A numbered parameter may be assigned once per line, judged by its
// computed number: "#[1+1]=5 #2=6" fails because both are #2. A name may be assigned twice, as
// AssignmentsWaitForTheEndOfTheLine shows.
TEST(LineParser, ReadingErrorsHaveTheirExactTexts)
{
    const Case cases[] = {
        { "X1 X2", "error: Multiple X codes in one line" },
        { "@1 @2", "error: Multiple @ codes in one line" },
        { "G1.25", "error: Unknown G-code 'G1.25'" },
        { "G6", "error: Unknown G-code 'G6'" },
        { "G38.6", "error: Unknown G-code 'G38.6'" },
        { "G100", "error: Unknown G-code 'G100'" },
        { "G0 G1", "error: Commands 'G0' and 'G1' can not be used in same line" },
        { "M3 M5", "error: Commands 'M3' and 'M5' can not be used in same line" },
        { "M9 M8", "error: Commands 'M9' and 'M8' can not be used in same line" },
        { "M8 M9", "error: Commands 'M8' and 'M9' can not be used in same line" },
        { "G1 M2", "error: Commands 'G1' and 'M2' can not be used in same line" },
        { "M2 M5", "error: Commands 'M2' and 'M5' can not be used in same line" },
        { "M2 G1", "error: Commands 'M2' and 'G1' can not be used in same line" },
        { "M3 G65 P1", "error: Commands 'M3' and 'G65' can not be used in same line" },
        { "M62 P1 Q1 M101", "error: Commands 'M62' and 'M101' can not be used in same line" },
        { "G65 P1 M3 M4", "error: Multiple M codes in one line" },
        { "M1000", "error: Unknown M-code 'M1000'" },
        { "M-1", "error: Unknown M-code 'M-1'" },
        { "M3.5", "error: Invalid number " },
        { "G1 N10", "error: N should be first word in line" },
        { "G1 O100", "error: O should be first word in line" },
        { "X", "error: Unexpected end of line" },
        // A letter where the value should be begins the next word.
        { "G1 X10 Y F300", "error: 'Y' word without value" },
        { "g1 x10 y f300", "error: 'Y' word without value" },
        { "G F300", "error: 'G' word without value" },
        { "M S100", "error: 'M' word without value" },
        { "X foo[1]", "error: Unknown function 'foo'" },
        { "X+", "error: Invalid number " },
        { "G1 $", "error: Unknown character '$'" },
        { "G1 X1 ~", "error: Invalid character" },
        { "G1 %", "error: Unknown character '%'" },
        { "#1=5 #1=6", "error: Unexpected" },
        { "#0=1", "error: Parameter is out of range '0'" },
        { "#5001=1", "error: Parameter is out of range '5001'" },
        { "X#5001", "error: Parameter is out of range '5001'" },
        { "#1 5", "error: Equal sign missing '1'" },
        { "#<a> 5", "error: Equal sign missing 'a'" },
        { "#<>=5", "error: Invalid parameter name" },
        { "X#<missing>", "error: Parameter does not exist 'missing'" },
        { "X#<abc", "error: Unclosed parameter 'abc'" },
        { "X#<a,2 b>", "error: Unclosed parameter 'a'" },
        { "G1 X1 (open", "error: Unclosed comment" },
        { "G1 (a) (b)", "error: Multiple comments in one line" },
        { "G1 !x", "error: ! should be first character in script line" },
        { "O100 else G1", "error: Only comment allowed after O-word" },
        // A code finer than a tenth is refused as written, whatever its range.
        { "G-1.25", "error: Unknown G-code 'G-1.25'" },
        { "G99.99", "error: Unknown G-code 'G99.99'" },
        { "G-1", "error: Unknown G-code 'G-1'" },
        { "G1000", "error: Unknown G-code 'G1000'" },
        { "G-0.5", "error: Unknown G-code 'G-0.5'" },
        { "N10.5 G1", "error: Invalid number " },
        { "G1 X1 \x01", "error: Invalid character" },
        { "G1 X1 \x7f", "error: Invalid character" },
        { "G1 |", "error: Unknown character '|'" },
        // Program-flow and user M codes stand alone among the line's codes.
        { "M98 P1 G1", "error: Commands 'M98' and 'G1' can not be used in same line" },
        { "G1 M100", "error: Commands 'G1' and 'M100' can not be used in same line" },
        { "M3 M100", "error: Commands 'M3' and 'M100' can not be used in same line" },
        { "M100 M3", "error: Commands 'M100' and 'M3' can not be used in same line" },
        { "M100 G1", "error: Commands 'M100' and 'G1' can not be used in same line" },
        { "M7 M9", "error: Commands 'M7' and 'M9' can not be used in same line" },
        { "M9 M7", "error: Commands 'M9' and 'M7' can not be used in same line" },
        { "M6 M61 Q1", "error: Commands 'M6' and 'M61' can not be used in same line" },
        { "G20 G21", "error: Commands 'G20' and 'G21' can not be used in same line" },
        { "G90.1 G91.1", "error: Commands 'G90.1' and 'G91.1' can not be used in same line" },
        { "#<a,x>=1", "error: Invalid number " },
        { "#<a>", "error: Equal sign missing 'a'" },
        { "#[1+1]=5 #2=6", "error: Unexpected" },
    };
    auto interp = MakeInterp();
    for (const Case& c : cases) EXPECT_EQ(Parse(*interp, c.line), c.expected) << c.line;
}

TEST(LineParser, EveryValueWordReadsInEitherCaseOnce)
{
    // Each letter's own slot, upper or lower case; a second word of the same
    // letter names the letter in upper case.
    const char letters[] = "XYZABCUVWIJKPQRDEHLFST@^";
    auto interp = MakeInterp();
    for (const char* l = letters; *l != 0; ++l)
    {
        // The cast keeps tolower within the range it is defined for. '@' and '^' have no lower
        // case and come back unchanged, so for them both spellings are the same.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(*l)));
        const std::string line = std::string(1, lower) + "-2.5";
        EXPECT_EQ(Parse(*interp, line), std::string(1, *l) + "-2.5") << line;
        // Mixes the cases, as in "X1 x2", so the second word must be matched to the slot the first
        // one filled, whatever its case.
        const std::string twice = std::string(1, *l) + "1 " + std::string(1, lower) + "2";
        EXPECT_EQ(Parse(*interp, twice), std::string("error: Multiple ") + *l + " codes in one line") << twice;
    }
    // Each word has a value of its own from 1 to 24, so two slots swapped or shared would show.
    // Parse prints F, S and T last, hence the different order in the expected text.
    EXPECT_EQ(Parse(*interp, "x1 y2 z3 a4 b5 c6 u7 v8 w9 i10 j11 k12 p13 q14 r15 d16 e17 h18 l19 f20 s21 t22 @23 ^24"),
              "X1 Y2 Z3 A4 B5 C6 U7 V8 W9 I10 J11 K12 P13 Q14 R15 D16 E17 H18 L19 @23 ^24 F20 S21 T22");
    // F, S and T are counted along with the 21 words that have slots in the words array.
    EXPECT_EQ(interp->block.wordsRead, 24);
}

TEST(LineParser, NumbersReadToTheSameDoubleAsTheGeneralConversion)
{
    // Short numbers take a quicker road than long ones; both must give the
    // correctly rounded double of what was written.
    auto interp = MakeInterp();
    // A fixed seed gives the same 20000 texts in each run, so a failure can be repeated.
    juce::Random random(42);
    // Runs of 7, 8 and 9 digits on either side of the point: a program line
    // is read 8 bytes at a time, a run of 8 or more digit by digit.
    std::vector<std::string> texts = { "0", "-0", ".5", "5.", "-.25", "+7", "0.1", "0.3", "123456789012345",
                                       "1234567890123456", "0.000000000000001", "9007199254740993", "1.2.3",
                                       "00000000000000000001", "-999999999999999.9", "1234567", "12345678",
                                       "123456789", ".1234567", ".12345678", "-.123456789", "1234567.1234567",
                                       "12345678.1234567", "1234567.12345678", "9999999.9999999", "+.0", "-0.0000000" };
    for (int i = 0; i < 20000; ++i)
    {
        // Gives 1 to 17 digits. The long ones pass 2^53, beyond which not every whole number has a
        // double and the reader has to round; 9007199254740993 in the list above is 2^53 + 1, the
        // first such number.
        const int digits = 1 + random.nextInt(17);
        std::string t = random.nextBool() ? "-" : "";
        // The point goes before digit pointAt. With 3 digits, 0 gives ".ddd" and 1 gives "d.dd"; 3
        // is never reached by the loop and gives a whole number without a point. The form "5."
        // therefore comes only from the fixed list.
        const int pointAt = random.nextInt(digits + 1);
        for (int d = 0; d < digits; ++d)
        {
            if (d == pointAt) t += '.';
            t += static_cast<char>('0' + random.nextInt(10));
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts)
        for (const char* end : { "", " Y1" })
        {
            const std::string line = "X" + t + end;
            // As a line of its own, and as a program line with zeros after it.
            std::vector<char> padded(line.size() + 1 + 32, 0);
            // The vector starts out as zeros, so the terminator and the 32 bytes after it are
            // already in place and only the text is copied.
            std::memcpy(padded.data(), line.c_str(), line.size());
            // Room 0 reads the text as a line of its own; the buffer size tells the reader how far
            // it may look, as for a program line.
            for (const int room : { 0, static_cast<int>(padded.size()) })
            {
                // "1.2.3" has to fail on both roads and the other texts must read. ASSERT ends the
                // test here, since the value checked below would mean nothing after a failed read.
                ASSERT_EQ(interp->ReadLine(padded.data(), false, room), t == "1.2.3" ? 1 : 0) << line;
                if (t == "1.2.3") continue;
                const double expected = std::strtod(t.c_str(), nullptr);
                const double got = interp->block.words[LineBlock::X].value;
                // Compares the bytes because == takes -0 and 0 as equal, and the texts "-0" and
                // "-0.0000000" must keep their sign.
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof(double)), 0) << line << " read as " << got;
                // Y shows that the number ended where it should: it must be 1 when " Y1" follows,
                // and absent, giving the default 0, when nothing does.
                EXPECT_EQ(interp->block.Get(LineBlock::Y, 0.0), *end != 0 ? 1.0 : 0.0) << line;
            }
        }
    interp->ClearError();
    // The number ends at the second point, which is then taken as the start of a new word and
    // refused as an unknown character.
    EXPECT_EQ(interp->ReadLine("X1.2.3"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Unknown character '.'");
}

TEST(LineParser, OnlyALineOfCodesAndValueWordsIsMarkedReadWhole)
{
    // The executor leaves out checks for a marked line: a mark on a line that
    // holds anything else would run it without them.
    auto interp = MakeInterp();
    // A missing mark is expected even for harmless lines such as "G1\tX1", where a tab stands in
    // place of a space. Trailing spaces do not cost the mark.
    const struct { const char* line; bool marked; } cases[] = {
        { "G1 X1 Y2", true }, { "g1x-1.5y+2", true }, { "G0 G90 X1 F100 S2 T3", true }, { "X1   ", true },
        { "G1 X1 (note)", false }, { "G1 X1 ;note", false }, { "N10 G1 X1", false }, { "G1 X1 M3", false },
        { "G1 X#1", false }, { "#1=2 G1 X1", false }, { "G1\tX1", false }, { "G1 X[1+2]", false },
        { "G1 X1 X2", false }, { "O100 sub", false }, { "G38.2 X1 F10", true },
    };
    for (const auto& c : cases)
    {
        std::vector<char> padded(std::strlen(c.line) + 1 + 32, 0);
        std::memcpy(padded.data(), c.line, std::strlen(c.line));
        interp->ClearError();
        // The result is left unchecked because "G1 X1 X2" fails to read; its mark must be false
        // all the same.
        interp->ReadLine(padded.data(), false, static_cast<int>(padded.size()));
        EXPECT_EQ(interp->block.plainRead, c.marked) << c.line;
    }
}

// G codes are stored as ten times their number, so G38.2 is 382 and G65 is 650, while M codes are
// stored as they are. The group numbers are fixed here because other code finds a code by its
// slot.
TEST(LineParser, CodesLandInTheirGroupsSlots)
{
    auto interp = MakeInterp();
    ASSERT_EQ(interp->ReadLine("G38.2 G91.1 G54.1 P2 G65"), 0);
    EXPECT_EQ(interp->block.gCodes[1], 382);
    EXPECT_EQ(interp->block.gCodes[5], 911);
    EXPECT_EQ(interp->block.gCodes[11], 541);
    EXPECT_EQ(interp->block.gCodes[20], 650);
    ASSERT_EQ(interp->ReadLine("M150"), 0);
    EXPECT_EQ(interp->block.mCodes[9], 150);
    ASSERT_EQ(interp->ReadLine("M30"), 0);
    EXPECT_EQ(interp->block.mCodes[2], 30);
    EXPECT_TRUE(interp->block.programEnd);
    // The block still held the end mark of M30 from the line before, so this read must clear it.
    ASSERT_EQ(interp->ReadLine("M3 M8"), 0);
    EXPECT_FALSE(interp->block.programEnd);
}

TEST(LineParser, NamedReferencesKeepTheirPrecisionAndSpelling)
{
    auto interp = MakeInterp();
    // The parameter must exist before the references below are read, since reading an unknown name
    // is an error.
    interp->state.levels[0].locals.Set("a", 0, 0, 1.5);
    struct Case { const char* text; int precision; };
    for (const Case c : { Case{ "#<a,3>", 3 }, Case{ "#< a, 0 >", 0 }, Case{ "#<a>", -1 }, Case{ "#1", -1 } })
    {
        // ReadParameter is called without ReadLine, so the block it reads from is set up by hand:
        // emptied, given the text, and placed at its first character.
        interp->block.Reset();
        interp->block.text = c.text;
        interp->block.position = 0;
        double v = 0;
        // 99 is not among the expected values, so a precision the parser never wrote would fail
        // the check. A reference without a precision must give -1, which keeps it apart from a
        // written 0.
        int precision = 99;
        ASSERT_EQ(interp->parser.ReadParameter(v, precision, true), 0) << c.text << ": " << InterpTest::Message(*interp);
        EXPECT_EQ(precision, c.precision) << c.text;
    }
    // A name is kept as written, inner spaces included; names ignore case.
    Interpreter::LineListCls program;
    // 25 is the length of the text, as 10 and 24 are for the lines in
    // AssignmentsWaitForTheEndOfTheLine. Change the number along with the text.
    program.AddLine(25, "#<Two Words >=4 #<_G>=[1]");
    program.BuildIndex();
    interp->Init(&program, nullptr, nullptr);
    ASSERT_EQ(interp->ProcessLine(), 0);
    // The search is in lower case and the stored spelling is not, but the space before '>' belongs
    // to the name and has to be given. In "#< a, 0 >" above, the space before the name does not.
    const NamedParam* p = interp->state.levels[0].locals.Find("two words ");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Two Words ");
    // A name that begins with an underscore goes to the globals; others go to the locals of the
    // current level.
    EXPECT_EQ(interp->state.globals.GetValue("_g"), 1);
}

// A line cut at the limit could lose its last word, or part of a value, and still read as a valid
// but different move. So the whole line must fail.
TEST(LineParser, AnOverLongLineIsRefusedNotCut)
{
    auto interp = MakeInterp();
    std::string line = "G1";
    while (line.size() < 505) line += " ";
    line += "X1 Y2";   // 510 bytes: read whole
    EXPECT_EQ(Parse(*interp, line), "G1 X1 Y2");
    line += " Z333";   // 515 bytes: the Z word lies past what a line may hold
    EXPECT_EQ(Parse(*interp, line), "error: Line too long (more than 512 characters)");
    EXPECT_STREQ(interp->error.trace.back().c_str(), "ReadLine");
}

TEST(LineParser, ParameterReferencesReadNumberedNamedAndIndirect)
{
    auto interp = MakeInterp();
    // These values chain: #1 is 3, so "##1" reads #3 and gives 7.5, "#[#1+1]" reads #4 and gives
    // 2, and "#<tool#1>" builds the name tool3 and gives 12.
    interp->state.params[1] = 3;
    interp->state.params[3] = 7.5;
    interp->state.params[4] = 2;
    interp->state.levels[0].locals.Set("tool3", 0, 0, 12);
    // The third argument is the kind of value, which decides the conversion in inch mode: 1 is a
    // length and 3 is steps per millimetre.
    interp->state.globals.Set("_len", 0, 1, 25.4);
    const Case cases[] = {
        { "X#1", "X3" },
        { "X##1", "X7.5" },
        { "X#[#1+1]", "X2" },
        { "X#<tool#1>", "X12" },
        { "X#<TOOL3>", "X12" },
        { "X# 1", "X3" },
        { "X#<_len>", "X25.4" },
        { "X#<tool3,3>", "X12" },
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(*interp, c.line), c.expected) << c.line;

    // A length read in inch mode comes in inches, steps per millimetre come
    // as steps per inch, other kinds as stored; the stored values stay.
    interp->state.globals.Set("_spu", 0, 3, 100);
    interp->state.globals.Set("_ang", 0, 2, 90);
    interp->state.levels[0].locals.Set("loc", 0, 1, 25.4);
    // From here on the interpreter is in inch mode: 25.4 mm reads as 1, and 100 steps per mm as
    // 100 * 25.4 = 2540.
    interp->state.modal.units = 1;
    EXPECT_EQ(Parse(*interp, "X#<_len>"), "X1");
    EXPECT_EQ(Parse(*interp, "X#<_spu>"), "X2540");
    EXPECT_EQ(Parse(*interp, "X#<_ang>"), "X90");
    // Has the same kind and value as _len but is a local, and locals are not converted.
    EXPECT_EQ(Parse(*interp, "X#<loc>"), "X25.4");
    EXPECT_EQ(interp->state.globals.Find("_len")->value, 25.4);
}

// The right-hand sides must see the values from before the line. With #1 at 1, "#1=5 #2=#1" leaves
// #1 at 5 but #2 at 1; with a at 9, the second line leaves a at 2 but _g at 9.
TEST(LineParser, AssignmentsWaitForTheEndOfTheLine)
{
    auto interp = MakeInterp();
    Interpreter::LineListCls program;
    program.AddLine(10, "#1=5 #2=#1");
    program.AddLine(24, "#<a>=1 #<a>=2 #<_g>=#<a>");
    program.BuildIndex();
    interp->Init(&program, nullptr, nullptr);
    // The starting values go in after Init and before the first ProcessLine, so they are what the
    // assignments read.
    interp->state.params[1] = 1;
    interp->state.levels[0].locals.Set("a", 0, 0, 9);
    EXPECT_EQ(interp->ProcessLine(), 0);
    EXPECT_EQ(interp->state.params[1], 5);
    EXPECT_EQ(interp->state.params[2], 1);
    EXPECT_EQ(interp->ProcessLine(), 0);
    EXPECT_EQ(interp->state.levels[0].locals.GetValue("a"), 2);   // the later value wins
    EXPECT_EQ(interp->state.globals.GetValue("_g"), 9);
    // Both lines are used up, and -1 reports the end of the program, as against 0 for a line that
    // was run.
    EXPECT_EQ(interp->ProcessLine(), -1);
}

// The setting matters only for a slash at the start of the line: on, the slash is dropped and the
// rest is read; off, the rest becomes a comment. A slash further on, or a second one at the start,
// makes a comment even when the setting is on.
TEST(LineParser, OptionalBlockFollowsTheSetting)
{
    auto interp = MakeInterp();
    interp->setup.optionalBlock = true;
    EXPECT_EQ(Parse(*interp, "/G1 X5"), "G1 X5");
    EXPECT_EQ(Parse(*interp, "G1 X5 /Y5"), "G1 X5 comment=Y5");
    EXPECT_EQ(Parse(*interp, "//G1 X5"), "comment=G1 X5");
    interp->setup.optionalBlock = false;
    EXPECT_EQ(Parse(*interp, "/G1 X5"), "comment=G1 X5");
}

TEST(LineParser, PercentLinesDelimitTheProgram)
{
    auto interp = MakeInterp();
    // State 0 is before the program has begun. The first % moves it to 1, and what follows on that
    // line is dropped without being read.
    interp->state.readingState = 0;
    EXPECT_EQ(Parse(*interp, "% first line G1 X1 is ignored"), "");
    EXPECT_EQ(interp->state.readingState, 1);
    EXPECT_FALSE(interp->block.programEnd);
    // The program is now open and past its first line, so the next % closes it and must read just
    // like M2, end mark included.
    interp->state.levels[0].lineCounter = 5;
    EXPECT_EQ(Parse(*interp, "%"), "M2");
    EXPECT_TRUE(interp->block.programEnd);
    // The second argument marks a line that comes from a script, where % is not allowed to end the
    // program.
    EXPECT_EQ(interp->ReadLine("%", true), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Invalid character");
}

// The steps depend on each other through readingState: "!{" sets it to 2, lines are then taken as
// script text, and "!}" sets it back to 1. Errors are not cleared between the calls, so each
// message must replace the one before.
TEST(LineParser, ScriptLinesAndBlocks)
{
    auto interp = MakeInterp();
    EXPECT_EQ(interp->ReadLine("!  print(1)"), 0);
    EXPECT_STREQ(interp->block.scriptText.Text(), "print(1)");
    EXPECT_TRUE(interp->block.scriptComplete);
    EXPECT_EQ(interp->ReadLine("!{ var a = 1;"), 0);
    EXPECT_FALSE(interp->block.scriptComplete);
    EXPECT_EQ(interp->state.readingState, 2);
    // Inside the block the line is script text even where it looks like G-code: the leading spaces
    // go, and "G1 X5" must not fill the X word.
    EXPECT_EQ(interp->ReadLine("  a = a + 1; G1 X5"), 0);
    EXPECT_STREQ(interp->block.scriptText.Text(), "a = a + 1; G1 X5");
    EXPECT_FALSE(interp->block.words[LineBlock::X].present);
    EXPECT_EQ(interp->ReadLine("!} (end)"), 0);
    EXPECT_TRUE(interp->block.scriptComplete);
    EXPECT_EQ(interp->state.readingState, 1);
    // No block is open any more, so a closing mark is an error.
    EXPECT_EQ(interp->ReadLine("!}"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Unexpected character '}'");
    EXPECT_EQ(interp->ReadLine("!x", true), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Script inside script is not allowed");
    EXPECT_EQ(interp->ReadLine("O100 sub", true), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "O-word inside script is not allowed");
    // Inside a block only "!}" may start with "!"; after it only a comment.
    EXPECT_EQ(interp->ReadLine("!{"), 0);
    EXPECT_EQ(interp->ReadLine("!x"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Unknown character 'x'");
    // The failed "!x" must leave the block open. Had it closed, this line would complain about '}'
    // instead of the 'G' after it.
    EXPECT_EQ(interp->ReadLine("!} G1"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Unknown character 'G'");
}

TEST(LineParser, MachineModeRefusesValuesThatAreNotNumbers)
{
    auto interp = MakeInterp();
    interp->state.params[7] = std::nan("");
    EXPECT_EQ(Parse(*interp, "X#7"), "Xnan");
    // The same parameter was just read as nan without complaint; only machine mode refuses it. 10
    // ** 400 is beyond the largest double, about 1.8e308, and becomes infinity, and asin[2] has no
    // real result.
    interp->setup.machineMode = true;
    EXPECT_EQ(Parse(*interp, "X#7"), "error: Invalid number 'NAN'");
    EXPECT_EQ(Parse(*interp, "X[10 ** 400]"),
              "error: Invalid number 'INF'");
    EXPECT_EQ(Parse(*interp, "X[asin[2]]"), "error: Invalid number 'NAN'");
}

TEST(LineParser, ErrorTraceNamesEveryCaller)
{
    auto interp = MakeInterp();
    EXPECT_EQ(interp->ReadLine("G1 X[1 + ]"), 1);
    EXPECT_EQ(InterpTest::Message(*interp), "Invalid number ");
    // The trace runs from the outermost call to the one that failed. ReadNumberValue appears
    // twice: once for the value of X, and once for the operand missing after '+' inside the
    // brackets.
    EXPECT_EQ(interp->error.TraceText(),
              "ReadLine <- ReadX <- ReadNumberValue <- ReadExpression <- ReadNumberValue <- ReadNumber");
    EXPECT_STREQ(interp->error.lineText, "G1 X[1 + ]");
}

TEST(LineParser, ProgramLinesReadAsLinesOfTheirOwnDo)
{
    // A program line comes with zeros after it and its length known, and is
    // read by a short loop where it can; a line of its own is measured and
    // read the general way. Codes written in any form, conflicts and errors
    // must come out the same either way.
    const Case cases[] = {
        { "G1 X1 Y2", "G1 X1 Y2" },
        { "G01 X1", "G1 X1" },
        { "G-0 X1", "G0 X1" },
        { "G+1 X1", "G1 X1" },
        { "G1.0 X1", "G1 X1" },
        { "G0.0", "G0" },
        { "G90.1 G1 X1", "G1 G90.1 X1" },
        { "G99 X1", "G99 X1" },
        { "G64 P0.01", "G64 P0.01" },
        { "G1 G0", "error: Commands 'G1' and 'G0' can not be used in same line" },
        { "G0.5", "error: Unknown G-code 'G0.5'" },
        { "G0.55", "error: Unknown G-code 'G0.55'" },
        { "G100", "error: Unknown G-code 'G100'" },
        { "G65 P1 G1", "G1 G65 P1" },
        { "M3 G65 P1", "error: Commands 'M3' and 'G65' can not be used in same line" },
        { "G1 X1 X2", "error: Multiple X codes in one line" },
        { "G1 X12345678.5 Y-1234567.25", "G1 X1.23457e+07 Y-1.23457e+06" },
        { "F1200", "F1200" },
        { "G1 X1 M3", "G1 M3 X1" },
    };
    auto interp = MakeInterp();
    for (const Case& c : cases)
    {
        EXPECT_EQ(Parse(*interp, c.line), c.expected) << c.line;
        const size_t n = std::strlen(c.line);
        std::vector<char> padded(n + 1 + 32, 0);
        std::memcpy(padded.data(), c.line, n);
        // Parse has just left this case's error behind when the line is a bad one, so it is
        // cleared before the second reading.
        interp->ClearError();
        // Passes both the room in the buffer and the length of the text, so the reader need not
        // measure the line.
        if (interp->ReadLine(padded.data(), false, static_cast<int>(padded.size()), static_cast<int>(n)) != 0)
        {
            // A failed read leaves no block to compare, so the message alone is checked. If the
            // table expected a good line, the text cannot match and the case fails here.
            EXPECT_EQ("error: " + InterpTest::Message(*interp), c.expected) << c.line;
            continue;
        }
        // The block must equal what reading the line by itself gives.
        const LineBlock programBlock = interp->block;
        // This read refills interp->block, so the program line's block had to be copied first. It
        // also catches a bad line that was wrongly accepted above, because the line read by itself
        // then fails.
        ASSERT_EQ(interp->ReadLine(c.line), 0) << c.line;
        const LineBlock& own = interp->block;
        for (int g = 0; g < GCodeGroupCount; ++g) EXPECT_EQ(programBlock.gCodes[g], own.gCodes[g]) << c.line;
        for (int g = 0; g < MCodeGroupCount; ++g) EXPECT_EQ(programBlock.mCodes[g], own.mCodes[g]) << c.line;
        for (int w = 0; w < LineBlock::WordCount; ++w)
        {
            EXPECT_EQ(programBlock.words[w].present, own.words[w].present) << c.line;
            // Compares the bytes of each slot, absent words included, so a difference too small
            // for %g to print, or in the sign of a zero, still shows.
            EXPECT_EQ(std::memcmp(&programBlock.words[w].value, &own.words[w].value, sizeof(double)), 0) << c.line;
        }
        EXPECT_EQ(programBlock.f.present, own.f.present) << c.line;
        EXPECT_EQ(programBlock.f.value, own.f.value) << c.line;
        EXPECT_EQ(programBlock.wordsRead, own.wordsRead) << c.line;
        // Both roads must also stop at the same place in the text.
        EXPECT_EQ(programBlock.position, own.position) << c.line;
    }
}
