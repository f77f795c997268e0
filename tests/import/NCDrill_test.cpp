// The drill-file importer: format detection from headers and coordinate
// texts, the conversion of coordinates, tools, and what the program says
// about holes it cannot take as they are.
#include "ImportTestSupport.h"
#include "import/drill/NCDrill2GCode.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

NCDrill2GCode Detect(const std::string& text)
{
    ImportTest::DefaultSettings();
    NCDrill2GCode d;
    d.SetDetectOnly(true);
    d.ConvertText("t.drl", text.data(), text.size(), nullptr);
    return d;
}

ImportNCDrillOptions Format(bool metric, bool leading, bool trailing, int intDigits, int decDigits)
{
    ImportNCDrillOptions o;
    o.FileName = "t.drl";
    o.Metric = metric;
    o.KeepLeadingZeros = leading;
    o.KeepTrailingZeros = trailing;
    o.IntegerDigits = intDigits;
    o.DecimalDigits = decDigits;
    return o;
}

/// The program for `text`; `inch`: the machine works in inches.
Lines Import(const std::string& text, const ImportNCDrillOptions& o, bool inch = false)
{
    ImportTest::DefaultSettings();
    SettingsDataInstance.units = inch ? 1 : 0;
    ImportTest::HandInSettings();
    NCDrill2GCode d(o);
    StringLinesSink out;
    d.ConvertText("t.drl", text.data(), text.size(), &out);
    return out.lines;
}

/// The "G00 X.. Y.." positions the program traverses to, in order.
Lines Holes(const Lines& program)
{
    Lines found;
    for (const auto& l : program)
        if ((l.rfind("G00 X", 0) == 0 || l.rfind("G00 Y", 0) == 0) && l.find('Z') == std::string::npos) found.push_back(l);
    return found;
}

/// A drill file, the holes its program drills and the note its program
/// starts with ("": none, the program's own header comes first).
struct HoleCase
{
    const char* text;
    Lines holes;
    const char* message;
};

void ExpectHoles(const HoleCase& c)
{
    const Lines program = Import(c.text, Format(true, true, true, 3, 3));
    EXPECT_EQ(Holes(program), c.holes) << c.text;
    ASSERT_GE(program.size(), 2u);
    if (*c.message != 0) EXPECT_EQ(program[1], c.message) << c.text;
    else EXPECT_EQ(program[1].rfind(";  ", 0), 0u) << c.text;
}

TEST(NCDrillDetect, FormatUnitsAndZeros)
{
    struct Case { const char* text; bool metric, leading, trailing; int i, d; };
    const Case cases[] = {
        // Stated units and zeros; the digits are the units' usual ones (with
        // leading zeros left out the integer count places nothing).
        { "M48\nMETRIC,TZ\nT1C0.800\n%\nX12500Y3250\n", true, false, true, 4, 3 },
        { "M48\nINCH,LZ\nT01C0.0320\n%\nX0125Y05\n", false, true, false, 2, 4 },
        // The digits of a tool size say nothing about the coordinates.
        { "M48\nMETRIC,TZ\nT1C0.80\n%\nX12500Y3250\n", true, false, true, 4, 3 },
        // No header: a size of 0.8 is no inch drill; the numbers begin with 0
        // and have one length, so both zeros are kept.
        { "T1C0.8\nX012500Y037500\n", true, true, true, 3, 3 },
        { "X01250000Y0\n", true, true, true, 4, 4 },
        { "T3C1.0\nX10Y20\n", true, false, true, 4, 3 },
        { "", false, false, true, 2, 4 },
        // A format comment names both counts; the header line the units and zeros.
        { ";FILE_FORMAT=3:3\nMETRIC\nX1Y1\n", true, false, true, 3, 3 },
        { ";FILE_FORMAT=2:5\nINCH,LZ\nT1C0.0300\n%\nX0157Y025\n", false, true, false, 2, 5 },
        { "; FORMAT={2:4/ absolute / inch / suppress trailing zeros}\nX0157Y025\n", false, true, false, 2, 4 },
        { "; FORMAT={3:3/ absolute / metric / suppress leading zeros}\nX12500Y3250\n", true, false, true, 3, 3 },
        { "M48\nMETRIC,LZ,000.000\nT1C0.8\n%\nX0125Y00325\n", true, true, false, 3, 3 },
        { "M48\nINCH,TZ,00.0000\n%\nX12500Y3250\n", false, false, true, 2, 4 },
        // Units by M71/M72; the zeros from the texts (lengths differ: trailing ones left out).
        { "M71\nX012345Y0100\n", true, true, false, 3, 3 },
        { "M48\nM72\nT01C0.0236\n%\nT01\nX4850Y21000\n", false, false, true, 2, 4 },
    };
    for (const Case& c : cases)
    {
        const NCDrill2GCode d = Detect(c.text);
        EXPECT_EQ(d.IsMetric(), c.metric) << c.text;
        EXPECT_EQ(d.GetKeepLeadingZeros(), c.leading) << c.text;
        EXPECT_EQ(d.GetKeepTrailingZeros(), c.trailing) << c.text;
        EXPECT_EQ(d.GetIntegerDigits(), c.i) << c.text;
        EXPECT_EQ(d.GetDecimalDigits(), c.d) << c.text;
    }
}

TEST(NCDrillImport, CoordinateConversion)
{
    struct Case { const char* text; ImportNCDrillOptions format; Lines holes; };
    const Case cases[] = {
        { "T1C0.8\nX0125Y05\nX-0125\n", Format(false, true, false, 2, 4),
          { "G00 X31.75 Y127.0", "G00 X-31.75" } },
        { "T1C0.8\nX12500Y0\n", Format(false, true, true, 2, 4), { "G00 X31.75 Y0.0" } },
        // A later line with Y only keeps the X before.
        { "T1C0.8\nX10000Y2000\nY5000\n", Format(true, true, true, 3, 3), { "G00 X10.0 Y2.0", "G00 Y5.0" } },
        // A text with a decimal point states its value.
        { "T1C0.8\nX1.5Y2.25\n", Format(true, true, true, 3, 3), { "G00 X1.5 Y2.25" } },
        // Without a format: the units' integer digits (leading kept) or decimals.
        { "T1C0.8\nX012345Y0\n", Format(true, true, true, 0, 0), { "G00 X123.45 Y0.0" } },
        { "T1C0.8\nX12345Y0\n", Format(true, false, true, 0, 0), { "G00 X12.345 Y0.0" } },
    };
    for (const Case& c : cases) EXPECT_EQ(Holes(Import(c.text, c.format)), c.holes) << c.text;
}

TEST(NCDrillImport, ToolsLayersAndMirror)
{
    ImportNCDrillOptions o = Format(true, true, true, 3, 3);
    const Lines program = Import("M48\nT2C0.8F200S50\nT1C1.0\n%\nT2\nX5000Y0\nT1\nX45000Y1000\nT0\nX1000Y1000\n", o);
    const Lines header(program.begin() + 1, program.begin() + 8);
    EXPECT_EQ(header, Lines({ ";  Units: Millimeters", ";  Format: 3 : 3", ";  Keep Leading Zeros", ";  Keep Trailing Zeros",
                              ";  Tool: 0; Dia: not given in the file", ";  Tool: 1; Dia: 1.0mm", ";  Tool: 2; Dia: 0.8mm" }));
    o.Mirror = true;
    // Holes span X 1 .. 45: the width is 44, X 5 becomes 39; then nearest first.
    const Lines mirrored = Holes(Import("T2C0.8\nX5000Y0\nX45000Y0\nX1000Y0\n", o));
    EXPECT_EQ(mirrored, Lines({ "G00 X-1.0 Y0.0", "G00 X39.0", "G00 X43.0" }));
    const Lines inch = Import("T1C0.8\nX1000Y0\n", o, true);
    ImportTest::DefaultSettings();
    EXPECT_NE(std::find(inch.begin(), inch.end(), ";  Tool: 1; Dia: 0.031\" (0.8mm)"), inch.end());
}

TEST(NCDrillImport, HolesWithoutAToolTableStillDrillAndSaySo)
{
    const Lines program = Import("X1000Y1000\nT3\nX2000Y1000\n", Format(true, true, true, 3, 3));
    EXPECT_NE(std::find(program.begin(), program.end(), ";  Tool: 0; Dia: not given in the file"), program.end());
    EXPECT_NE(std::find(program.begin(), program.end(), ";  Tool: 3; Dia: not given in the file"), program.end());
    EXPECT_EQ(Holes(program), Lines({ "G00 X1.0 Y1.0", "G00 X2.0 Y1.0" }));   // a new layer repeats Y
    EXPECT_EQ(std::count(program.begin(), program.end(), "G01 Z-3.0 F100.0"), 2);
}

TEST(NCDrillImport, SlotsAreReportedAndTheirStartDrilled)
{
    const Lines program = Import("T1C1.0\nX1000Y1000G85X5000Y1000\nX9000Y1000\n", Format(true, true, true, 3, 3));
    ASSERT_GE(program.size(), 2u);
    EXPECT_EQ(program[1], ";Unsupported drill code, only the first position drilled; line:2");
    EXPECT_EQ(Holes(program), Lines({ "G00 X1.0 Y1.0", "G00 X9.0" }));
}

// "R3X1.0" drills the last hole three times more, each a step on; a repeat
// the reader cannot take is said, never dropped silently.
TEST(NCDrillImport, RepeatCodesDrillEveryCopy)
{
    const HoleCase cases[] = {
        { "T1C1.0\nX1000Y1000\nR3X1.0\n", { "G00 X1.0 Y1.0", "G00 X2.0", "G00 X3.0", "G00 X4.0" }, "" },
        { "T1C1.0\nX1000Y1000\nR2Y0500\nX9000Y1000\n", { "G00 X1.0 Y1.0", "G00 Y1.5", "G00 Y2.0", "G00 X9.0 Y1.0" }, "" },
        { "T1C1.0\nR3X1.0\nX1000Y1000\n", { "G00 X1.0 Y1.0" }, ";ERROR: Repeat without a hole before it, skipped; line:2" },
        { "T1C1.0\nX1000Y1000\nR999999999X1.0\n", { "G00 X1.0 Y1.0" }, ";ERROR: Repeat count out of range, skipped; line:3" },
        { "T1C1.0\nX1000Y1000\nR3M02X1.0\n", { "G00 X1.0 Y1.0" }, ";Unsupported drill code, skipped; line:3" },
    };
    for (const HoleCase& c : cases) ExpectHoles(c);
}

// Repeat codes are a few bytes each: a file of them could ask for billions of
// holes (a 300-byte file made two million and took a minute). The repeats of a
// file make no more holes together than one may; the one beyond is said and
// skipped, and the holes after it are drilled.
TEST(NCDrillImport, RepeatsOfAFileMakeABoundedNumberOfHoles)
{
    const long most = NCDrill2GCode::maxRepeat;
    const std::string text = "T1C1.0\nX1000Y1000\nR" + std::to_string(most - 1) + "X0.001\nR1X0.001\nR1X0.001\nX1000Y5000\n";
    const Lines program = Import(text, Format(true, true, true, 3, 3));
    const Lines holes = Holes(program);
    ASSERT_EQ(holes.size(), static_cast<size_t>(most + 2));
    EXPECT_EQ(std::count_if(holes.begin(), holes.end(), [](const std::string& h) { return h.find("Y5.0") != std::string::npos; }), 1);
    ASSERT_GE(program.size(), 2u);
    EXPECT_EQ(program[1], ";ERROR: Repeats beyond " + std::to_string(most) + " holes in all, skipped; line:5");
}

// A number is read whole or refused with its line: the "1" of "1e300" was
// taken for a 1 mm tool, the "1" of "X1e3" for a hole at 1.
TEST(NCDrillImport, NumbersNotReadWholeAreRefusedWithTheirLine)
{
    const HoleCase cases[] = {
        { "T1C1e300\nX1000Y1000\n", { "G00 X1.0 Y1.0" }, ";ERROR: Tool size that is not a number: C1e300; line:1" },
        { "T1C0.8.5\nX1000Y1000\n", { "G00 X1.0 Y1.0" }, ";ERROR: Tool size that is not a number: C0.8.5; line:1" },
        { "T1C-1\nX1000Y1000\n", { "G00 X1.0 Y1.0" }, ";ERROR: Tool size that is not a number: C-1; line:1" },
        { "T1C1.0\nX1e3Y1000\nX2000Y1000\n", { "G00 X2.0 Y1.0" }, ";ERROR: Coordinate that is not a number: X1e3Y1000; line:2" },
        { "T1C1.0\nX1.2.3Y1000\nX2000Y1000\n", { "G00 X2.0 Y1.0" },
          ";ERROR: Coordinate that is not a number: X1.2.3Y1000; line:2" },
        { "T1C1.0\nX1000Y1-2\nX2000Y1000\n", { "G00 X2.0 Y1.0" }, ";ERROR: Coordinate that is not a number: X1000Y1-2; line:2" },
        { "T1C1.0\nX1000Y1000\nR2X1E3\n", { "G00 X1.0 Y1.0" }, ";ERROR: Coordinate that is not a number: R2X1E3; line:3" },
        { "T1C99999999999999999999\nX1000Y1000\n", { "G00 X1.0 Y1.0" },
          ";ERROR: Tool size out of range: C99999999999999999999; line:1" },
        // A tool number beyond the bound (once drilled under tool 0) or not
        // whole (once tool 1): its holes are left out, the next tool's drilled.
        { "T99999999999999999999C0.8\nX1000Y1000\nT2C1.0\nX2000Y1000\n", { "G00 X2.0 Y1.0" },
          ";ERROR: Tool number out of range, its holes skipped: T99999999999999999999C0.8; line:1" },
        { "T1.5C0.8\nX1000Y1000\nT2C1.0\nX2000Y1000\n", { "G00 X2.0 Y1.0" },
          ";ERROR: Tool number that is not a whole number, its holes skipped: T1.5C0.8; line:1" },
        { "T0001000000C0.8\nX1000Y1000\n", { "G00 X1.0 Y1.0" }, "" },
    };
    for (const HoleCase& c : cases) ExpectHoles(c);
    // The tool whose size was refused is drilled all the same, listed without a size.
    const Lines program = Import(cases[0].text, Format(true, true, true, 3, 3));
    EXPECT_NE(std::find(program.begin(), program.end(), ";  Tool: 1; Dia: not given in the file"), program.end());
    // Other words after a size are no part of it.
    const Lines words = Import("T2C0.8F200S50\nX1000Y1000\n", Format(true, true, true, 3, 3));
    EXPECT_NE(std::find(words.begin(), words.end(), ";  Tool: 2; Dia: 0.8mm"), words.end());
}

// A Gerber drill drawing shares the drill files' extensions: read as drill
// data its stroke points were drilled as holes. It is refused with its first
// Gerber line, and nothing is written.
TEST(NCDrillImport, GerberDrawingsAreRefusedAndDrillNothing)
{
    const struct { const char* text; const char* line; } gerber[] = {
        { "G04 drill drawing*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\nD10*\nX012500Y037500D02*\nX025000Y037500D01*\nM02*\n",
          "line 1: G04 drill drawing*" },
        { "%FSLAX24Y24*%%MOMM*%%ADD10C,1.0*%D10*X100000Y100000D03*M02*", "line 1: %FSLAX24Y24*%%MOMM*%%ADD10C,1.0*%D10*X10..." },
        { "M48\n%\nX012500Y037500D03*\n", "line 3: X012500Y037500D03*" },
    };
    for (const auto& c : gerber)
    {
        ImportTest::DefaultSettings();
        NCDrill2GCode d(Format(false, true, true, 2, 4));
        StringLinesSink out;
        const std::string text = c.text;
        EXPECT_FALSE(d.ConvertText("t.drd", text.data(), text.size(), &out)) << c.text;
        EXPECT_TRUE(out.lines.empty()) << c.text;
        EXPECT_EQ(d.Failure(), std::string("The file is a Gerber drawing, not a drill file (") + c.line
                                   + "): nothing was drilled. Import it as a Gerber file.");
    }
    // A drill file's own "%" and a comment with stars are no Gerber.
    const Lines drill = Import("M48\n; ** board **\nMETRIC\nT1C0.8\n%\nT1\nX10000Y10000\nM30\n", Format(true, true, true, 3, 3));
    EXPECT_EQ(Holes(drill), Lines({ "G00 X10.0 Y10.0" }));
}

TEST(NCDrillImport, EmptyAndMissingFiles)
{
    EXPECT_EQ(Import("M48\n%\nM30\n", Format(true, true, true, 3, 3)), Lines({ "%", "(no elements)", "%" }));
    ImportNCDrillOptions o = Format(true, true, true, 3, 3);
    o.FileName = "/nonexistent/board.drl";
    NCDrill2GCode d(o);
    EXPECT_FALSE(d.Convert(o));
}
}
