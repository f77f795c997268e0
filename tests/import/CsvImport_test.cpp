// The CSV point import: line rules, golden programs of small files, faulty
// lines reported as comments while the rest is imported.
#include "ImportTestSupport.h"
#include "import/CSV2GCodeThread.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
using Lines = std::vector<std::string>;

// Runs the text through the in-memory entry point, so no file is needed, and drops the first and
// last line the sink received. The sink must hold at least two lines, or the iterator range is
// invalid; an input that yields no moves still gets its frame and comes back empty.
Lines Convert(const std::string& text)
{
    StringLinesSink out;
    CSV2GCodeThread::ConvertText(text.data(), text.size(), out);
    return Lines(out.lines.begin() + 1, out.lines.end() - 1);   // without the "%" lines
}

// Each case is converted afresh, so the position starts at zero: "0 0 0" changes nothing and gives
// no move. After "10 20", the line "x10 y25" gives only Y25.0 because X is already 10. Bare
// numbers fill the axes in the order X Y Z A B C U V W, and a tenth is dropped. One bad word
// refuses its whole line, so "1e2 0x10" does not move X to 100.
TEST(CsvImport, LineRules)
{
    struct Case { const char* text; Lines expected; };
    const Case cases[] = {
        { "10 20\nx10 y25\n", { "G01 X10.0 Y20.0", "G01 Y25.0" } },
        { "Z-1.5;X3\n4\n", { "G01 X3.0 Z-1.5", "G01 X4.0" } },
        { "0 0 0\n", {} },
        // A number is read whole or the line refused: the "10" of "10,5"
        // moved to X10 only, "1e300,5,0" to a 301-digit X.
        { "10,5\n", { "; CSV line 1: \"10,5\" is not a number, skipped" } },
        { "1 1\n1e300,5,0\n2 2\n", { "G01 X1.0 Y1.0", "; CSV line 2: \"1e300,5,0\" is not a number, skipped", "G01 X2.0 Y2.0" } },
        { "x5abc 1\n", { "; CSV line 1: \"x5abc\" is not a number, skipped" } },
        // Beyond a million (a kilometre) no machine goes.
        { "1000000 -1e6\n1000000.001 5\n", { "G01 X1000000.0 Y-1000000.0", "; CSV line 2: value out of range, skipped" } },
        { "# note\n\n1 F100\n", { "G01 X1.0" } },
        { "1 2 3 4 5 6 7 8 9 10\n", { "G01 X1.0 Y2.0 Z3.0 A4.0 B5.0 C6.0 U7.0 V8.0 W9.0" } },
        { "1e2 0x10\n", { "; CSV line 1: \"0x10\" is not a number, skipped" } },
        { "1e2 -2.5E-1\n", { "G01 X100.0 Y-0.25" } },
        { "1 1\n1.000000000001 1\n", { "G01 X1.0 Y1.0" } },
        { "-inf 3\n", { "G01 Y3.0" } },
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.text), c.expected) << c.text;
}

TEST(CsvImport, FaultyLinesBecomeCommentsAndTheRestIsImported)
{
    const std::string longLine = "3 " + std::string(600, '4');
    // 1e999 overflows a double, yet is reported as out of range and not as a malformed number.
    const Lines got = Convert("1 1\n" + longLine + "\n5 5\n1e999 1\nF100\n6 6\n");
    EXPECT_EQ(got, (Lines{ "G01 X1.0 Y1.0", "; CSV line 2: longer than 511 characters, skipped", "G01 X5.0 Y5.0",
                           "; CSV line 4: value out of range, skipped", "; CSV line 5: no coordinates, skipped",
                           "G01 X6.0 Y6.0" }));
}

TEST(CsvImport, HugeValuesDoNotMakeOverlongLines)
{
    // 1e300 still fits a double, so here the range limit has to refuse it, not the number parsing.
    const Lines got = Convert("1e300 1e300 1e300\n2 2\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "; CSV line 1: value out of range, skipped");
    EXPECT_EQ(got[1], "G01 X2.0 Y2.0");
}

TEST(CsvImport, GoldenProgramsPassTheSyntaxCheck)
{
    InitCodeTables();
    const char* files[] = { "points_basic", "points_header_axes", "points_malformed" };
    // Setting the variable to any value, even an empty one, rewrites the golden files.
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    for (const char* name : files)
    {
        const juce::File csv = ImportTest::DataFile("csv").getChildFile(juce::String(name) + ".csv");
        StringLinesSink out;
        ASSERT_TRUE(CSV2GCodeThread::Convert(csv.getFullPathName(), out, nullptr)) << name;
        const std::string program = out.Joined();
        const juce::File golden = ImportTest::DataFile("golden").getChildFile(juce::String(name) + ".nc");
        // Written before the comparison below, which then matches the fresh file; in this mode
        // only the syntax check still judges the program. The fixed "\n" keeps the files the same
        // on every platform.
        if (update) golden.replaceWithText(program, false, false, "\n");
        EXPECT_EQ(program, golden.loadFileAsString().toStdString()) << name;
        // An empty result means the check found no error.
        EXPECT_EQ(Interpreter::CheckGCode(0, juce::String(program), nullptr, nullptr), juce::String()) << name;
    }
}

TEST(CsvImport, MissingFileFails)
{
    StringLinesSink out;
    EXPECT_FALSE(CSV2GCodeThread::Convert("/nonexistent/points.csv", out, nullptr));
    // Not even the "%" frame is written when the file cannot be read.
    EXPECT_TRUE(out.lines.empty());
}
}
