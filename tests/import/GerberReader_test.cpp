// The Gerber reader: number and format rules, coordinate items and D codes,
// arcs, the statement stream, and damaged statements reported while the rest
// of the file is read.
#include "GerberTestSupport.h"
#include "core/MathUtil.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <string>
#include <cerrno>
#include <cmath>
#include <random>
#include <cstdlib>
#include <cstring>

namespace
{
using GerberTest::Lines;

/// The reader's elements after reading `text` (options at their defaults).
struct Read
{
    explicit Read(const std::string& text)
    {
        ImportTest::DefaultSettings();
        g.SetOutput(&out);
        g.Read(GerberTest::Options(), text.data(), text.size());
    }
    const GerberElement& E(size_t k) const { return *g.Elements().at(k); }
    size_t Count() const { return g.Elements().size(); }
    Gerber2GCode g;
    StringLinesSink out;
};

void ExpectPoint(const Point3& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(GerberReader, NumbersReadOnlyTheirOwnRun)
{
    long v = 0;
    size_t after = 0;
    EXPECT_TRUE(Gerber2GCode::ParseInt("D123X", 1, v, after));
    EXPECT_EQ(v, 123);
    EXPECT_EQ(after, 4u);
    EXPECT_TRUE(Gerber2GCode::ParseInt("DX", 1, v, after));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(Gerber2GCode::ParseInt("D1", 2, v, after));
    EXPECT_FALSE(Gerber2GCode::ParseInt("", 0, v, after));
    EXPECT_TRUE(Gerber2GCode::ParseInt("D99999999999999999999999", 1, v, after));
    EXPECT_EQ(v, 0);

    struct Case { const char* text; size_t pos; int min; double value; size_t after; };
    const Case cases[] = {
        { "X15Y", 1, 6, 150000, 3 },   // padded on the right
        { "X-15Y", 1, 6, -150000, 4 }, // the sign not counted
        { "X1 2.5*", 1, 0, 12.5, 6 },  // blanks skipped
        { "X*", 1, 0, 0, 1 },
    };
    for (const Case& c : cases)
    {
        double value = -1;
        EXPECT_TRUE(Gerber2GCode::ParseNumber(c.text, c.pos, c.min, value, after)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(after, c.after) << c.text;
    }
    // Whatever the run, the value is the C library's reading of it, to the
    // bit (the sign of a zero included).
    for (const char* run : { "0", "-0", "+0", "7", "+7", "-007", "123456789012345", "-123456789012345",
                             "1234567890123456", "99999999999999999999", "+-5", "-", "+", "5-", "1.5", "-.5", "1-2" })
    {
        double value = -1;
        ASSERT_TRUE(Gerber2GCode::ParseNumber(run, 0, 0, value, after)) << run;
        const double expected = std::strtod(run, nullptr);
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << run << ": " << value << " against " << expected;
    }
    EXPECT_EQ(Gerber2GCode::FindAfter("ABXCX", 'X', 3), 5u);
    EXPECT_EQ(Gerber2GCode::FindAfter("ABC", 'X', 0), std::string::npos);
    EXPECT_EQ(Gerber2GCode::FindAfter("ABC", 'A', 7), std::string::npos);
}

TEST(GerberReader, NumbersAreTheLibraryReadingOfTheirPaddedRun)
{
    // Runs of digits, signs, points and blanks before a letter, padded to
    // any length: the value is the C library's reading of the padded run
    // (blanks left out), to the bit, and reading ends where the run does.
    std::mt19937_64 rng(5);
    const char pieces[] = "0123456789012345678901234567890123456789+-. \t";
    for (int n = 0; n < 200000; ++n)
    {
        std::string text = "X";
        const size_t length = rng() % 20;
        for (size_t k = 0; k < length; ++k)
            text += rng() % 8 == 0 ? pieces[40 + rng() % 5] : pieces[rng() % 40];
        text += "YD*"[rng() % 3];
        const int minLength = static_cast<int>(rng() % 18);
        std::string run;
        size_t end = 1;
        for (; end < text.size(); ++end)
        {
            const char c = text[end];
            if (c == ' ' || c == '\t') continue;
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) break;
            run += c;
        }
        const size_t sign = !run.empty() && (run[0] == '-' || run[0] == '+') ? 1 : 0;
        while (run.size() - sign < static_cast<size_t>(minLength)) run += '0';
        const double expected = std::strtod(run.c_str(), nullptr);
        double value = -1;
        size_t after = 0;
        ASSERT_TRUE(Gerber2GCode::ParseNumber(text, 1, minLength, value, after)) << text;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << " " << minLength << ": " << value;
        ASSERT_EQ(after, end) << text;

        size_t intEnd = 1;
        while (intEnd < text.size() && (std::isdigit(static_cast<unsigned char>(text[intEnd])) || text[intEnd] == '+' || text[intEnd] == '-'))
            ++intEnd;
        errno = 0;
        const long read = std::strtol(text.substr(1, intEnd - 1).c_str(), nullptr, 10);
        long code = -1;
        ASSERT_TRUE(Gerber2GCode::ParseInt(text, 1, code, after)) << text;
        EXPECT_EQ(code, errno == ERANGE ? 0 : read) << text;
        EXPECT_EQ(after, intEnd) << text;
    }
}

TEST(GerberReader, CoordinateFormatsAndUnits)
{
    struct Case { const char* text; double x0, y0, x1, y1; };
    const Case cases[] = {
        // Inches, leading zeros omitted: no padding.
        { "%FSLAX24Y24*%%ADD10C,0.01*%D10*X012000Y003000D02*X150000Y3000D01*", 30.48, 7.62, 381.0, 7.62 },
        // Trailing zeros omitted: padded to six digits, the sign not counted.
        { "%FSTAX24Y24*%%MOMM*%%ADD10C,0.1*%D10*X15D02*X-15Y1D01*", 15, 0, -15, 10 },
        // Incremental notation adds to the current point.
        { "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*X1000Y2000D02*G91*X500D01*", 1, 2, 1.5, 2 },
        // MO after inch coordinates: later ones in millimetres, earlier kept.
        { "%FSLAX23Y23*%%ADD10C,0.1*%D10*X1000Y0D02*%MOMM*%X5000Y0D01*", 25.4, 0, 5, 0 },
        // G71 selects millimetres like MOMM; G01 heads the coordinate item.
        { "%FSLAX23Y23*%G71*%ADD10C,0.1*%D10*X1000Y0D02*G01X2000Y500D01*", 1, 0, 2, 0.5 },
    };
    for (const Case& c : cases)
    {
        Read r(c.text);
        ASSERT_EQ(r.Count(), 1u) << c.text;
        ASSERT_EQ(r.E(0).GetPointCount(), 2) << c.text;
        ExpectPoint(*r.E(0).GetPoint(0), c.x0, c.y0);
        ExpectPoint(*r.E(0).GetPoint(1), c.x1, c.y1);
        EXPECT_EQ(r.E(0).kind, GerberElement::kindTrack);
        EXPECT_EQ(r.out.lines, Lines({ "%" })) << c.text;
    }
}

TEST(GerberReader, DCodesSelectDrawMoveAndFlash)
{
    Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.5*%%ADD11R,1X2*%\n"
           "D10*X1000Y1000*X2000Y1000D01*D11*X3000Y3000D03*Y4000D03*X0Y0D02*D10*X1000D01*");
    ASSERT_EQ(r.Count(), 4u);
    // "X1000Y1000" after D10 selects aperture 10 again and draws nothing.
    EXPECT_EQ(r.E(0).kind, GerberElement::kindTrack);
    ExpectPoint(*r.E(0).GetPoint(0), 1, 1);
    EXPECT_EQ(r.E(0).aperture->dNumber, 10);
    EXPECT_EQ(r.E(1).kind, GerberElement::kindFlash);
    ExpectPoint(*r.E(1).GetPoint(0), 3, 3);
    // D03 is modal: "Y4000D03" keeps X.
    ExpectPoint(*r.E(2).GetPoint(0), 3, 4);
    EXPECT_EQ(r.E(2).aperture->dNumber, 11);
    ExpectPoint(*r.E(3).GetPoint(0), 0, 0);
    ExpectPoint(*r.E(3).GetPoint(1), 1, 0);
}

TEST(GerberReader, RegionsPolarityAndContours)
{
    Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.5*%D10*G36*X0Y0D02*X5000Y0D01*Y5000D01*X0D01*Y0D01*G37*"
           "%LPC*%X2000Y2000D03*%LPD*%X9000Y0D02*X9000Y5000D01*");
    ASSERT_EQ(r.Count(), 3u);
    EXPECT_EQ(r.E(0).kind, GerberElement::kindRegion);
    EXPECT_EQ(r.E(0).GetPointCount(), 5);
    EXPECT_TRUE(r.E(1).clear);
    EXPECT_EQ(r.E(2).kind, GerberElement::kindTrack);
    EXPECT_FALSE(r.E(2).clear);
}

TEST(GerberReader, ArcsInBothQuadrantModes)
{
    SettingsDataInstance.curveTolerance = 0.05;
    ImportTest::HandInSettings();
    {
        // Multi-quadrant, target equal to the start: a full circle.
        Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*G75*X1000Y0D02*G03X1000Y0I-1000J0D01*");
        ASSERT_EQ(r.Count(), 1u);
        const GerberElement& e = r.E(0);
        ASSERT_GT(e.GetPointCount(), 20);
        for (const Point3& p : e.points) EXPECT_NEAR(GerberTest::Radius(p.x, p.y, 0, 0), 1.0, 1e-9);
        ExpectPoint(e.points.back(), 1, 0);
    }
    {
        // The same in single-quadrant mode draws nothing.
        Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*G74*X1000Y0D02*G03X1000Y0I1000J0D01*");
        ASSERT_EQ(r.Count(), 1u);
        EXPECT_EQ(r.E(0).GetPointCount(), 1);
    }
    {
        // Quarter circle of radius 100: 50 points, 48 between start and target.
        ImportTest::DefaultSettings();
        Read r("%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*X100000Y0D02*G03X0Y100000I-100000J0D01*");
        ASSERT_EQ(r.Count(), 1u);
        ASSERT_EQ(r.E(0).GetPointCount(), 50);
        const Point3& second = r.E(0).points[1];
        EXPECT_NEAR(std::atan2(second.y, second.x), (MathUtil::Pi / 2) / 49, 1e-9);
    }
    {
        // Single quadrant: magnitudes signed by the direction. Clockwise from
        // (0, 1) to (1, 0) about the origin: I 0, J -1.
        Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*G74*X0Y1000D02*G02X1000Y0I0J1000D01*");
        ASSERT_EQ(r.Count(), 1u);
        for (const Point3& p : r.E(0).points) EXPECT_NEAR(GerberTest::Radius(p.x, p.y, 0, 0), 1.0, 1e-9);
        EXPECT_GT(r.E(0).GetPointCount(), 3);
    }
    {
        // A zero radius has no arc to follow: a move within rounding of
        // it is drawn straight; one far from it is no arc (refused, as the
        // reader's test of damaged statements shows).
        Read r("%FSLAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*G75*X0Y0D02*G02X20Y0I0J0D01*");
        ASSERT_EQ(r.Count(), 1u);
        ASSERT_EQ(r.E(0).GetPointCount(), 2);
        ExpectPoint(r.E(0).points[1], 0.02, 0);
        Read far("%FSLAX23Y23*%%MOMM*%%ADD10C,0.1*%D10*G75*X0Y0D02*G02X1000Y0I0J0D01*");
        ASSERT_EQ(far.Count(), 1u);
        EXPECT_EQ(far.E(0).GetPointCount(), 1);
    }
}

TEST(GerberReader, OneLongLineReadsLikeTheLinedFile)
{
    std::string lined = "%FSLAX23Y23*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n";
    for (int k = 0; k < 200; ++k) lined += "X" + std::to_string(k * 1000) + "Y0D03*\n";
    std::string oneLine = lined;
    for (char& c : oneLine)
        if (c == '\n') c = ' ';
    const Read a(lined), b(oneLine);
    ASSERT_EQ(a.Count(), 200u);
    ASSERT_EQ(b.Count(), 200u);
    ExpectPoint(b.E(199).points[0], 199, 0);
    // A block of several commands, and a word broken across lines.
    const Read c("%FSLAX23Y23*MOMM*ADD10C,0.5*%\nD10*X10\n00Y2000D03*");
    ASSERT_EQ(c.Count(), 1u);
    ExpectPoint(c.E(0).points[0], 1, 2);
}

TEST(GerberReader, LineNumbersCountEveryKindOfStatement)
{
    // Plain words, words with blanks or broken across lines, CR LF line
    // ends, several words on a line, a lone "*": the messages still name
    // the lines they stand on.
    const std::string text =
        "%FSLAX23Y23*%\r\n"       // 1
        "%MOMM*%\r\n"             // 2
        "G00*\r\n"                // 3
        "%ADD10C,0.5*%\r\n"       // 4
        "D10*X1000 Y0D03*\r\n"    // 5
        "X20\r\n"                 // 6
        "00Y0D03*G00*\r\n"        // 7
        "*\r\n"                   // 8
        "D11*D10*X3000Y0D03*\n"    // 9
        "G00*\n";                  // 10
    Read r(text);
    const Lines expected = {
        "%",
        ";ERROR: G; line:3",
        ";ERROR: G; line:7",
        ";ERROR: Aperture D11 missing; line:9",
        ";ERROR: G; line:10",
    };
    EXPECT_EQ(r.out.lines, expected);
    ASSERT_EQ(r.Count(), 3u);
    ExpectPoint(r.E(0).points[0], 1, 0);
    ExpectPoint(r.E(1).points[0], 2, 0);
    ExpectPoint(r.E(2).points[0], 3, 0);
}

TEST(GerberReader, DamagedStatementsAreReportedAndTheRestIsRead)
{
    const std::string text =
        "%FSLAX23Y23*%\n"       // 1
        "%MOMM*%\n"             // 2
        "%MOXX*%\n"             // 3 bad units
        "G00*\n"                // 4 unknown G code
        "%ADD10C,0.5*%\n"       // 5
        "%ADD11O,1.5*%\n"       // 6 oval without its Y size
        "%AMBAD*1,1,$3,0,0*%\n" // 7
        "%ADD12BAD,1*%\n"       // 8 parameter 3 not given
        "%ADD13NONE*%\n"        // 9 unknown macro
        "%LPX*%\n"              // 10
        "QR123*\n"              // 11
        "D12*\n"                // 12 never defined
        "X1000Y1000D03*\n"      // 13
        "D10*\n"                // 14
        "G36*X0Y0D02*X5000Y0D01*Y5000D01*G37*\n" // 15 region left open
        "X2000Y0D03*\n"         // 16
        "G36*X0Y0D02*X1000Y0D01*\n"; // 17 region never ended
    Read r(text);
    const Lines expected = {
        "%",
        ";ERROR: MO; line:3",
        ";ERROR: G; line:4",
        ";ERROR: AD; line:6",
        ";ERROR: Macro definition; line:8",
        ";ERROR: AD; line:8",
        ";ERROR: Macro missing; line:9",
        ";ERROR: AD; line:9",
        ";ERROR: LP; line:10",
        ";Unsupported & deprecated code QR; line:11",
        ";ERROR: Aperture D12 missing; line:12",
        ";ERROR: Region not closed; line:15",
        ";ERROR: Region not closed; line:17",
    };
    EXPECT_EQ(r.out.lines, expected);
    // Everything readable was read: the flash without aperture, both
    // regions and the flash after them.
    ASSERT_EQ(r.Count(), 4u);
    EXPECT_EQ(r.E(0).aperture, nullptr);
    EXPECT_EQ(r.E(1).kind, GerberElement::kindRegion);
    EXPECT_EQ(r.E(2).kind, GerberElement::kindFlash);
    ExpectPoint(r.E(2).points[0], 2, 0);
    EXPECT_EQ(r.E(3).kind, GerberElement::kindRegion);
}

// What the reader cannot take as the file says it is refused where the user
// sees it, never turned into other copper: an arc whose centre does not fit
// its end (drawn straight it was a 1 m trace), a control byte inside a
// coordinate (read around, it made another number), an aperture size that
// is no number within range ("1e308" was read as 1).
TEST(GerberReader, WhatCannotBeReadAsWrittenIsRefusedNotRedrawn)
{
    const std::string head = "%FSLAX33Y33*%%MOMM*%%ADD10C,0.1*%D10*G75*";
    struct Case
    {
        std::string text;
        Lines messages;
        size_t elements;
    };
    const Case cases[] = {
        { head + "X0Y0D02*G03X1000000Y0I0J1D01*X2000Y0D03*",
          { "%", ";ERROR: Arc with a centre not as far from its end as from its start; line:1" }, 2 },
        // Rounded ends keep their arc: the centre 2 um off the end's circle.
        { head + "X0Y0D02*G03X2002Y0I1000J0D01*", { "%" }, 1 },
        { head + std::string("X1\0" "2Y0D03*X3000Y0D03*", 21), { "%", ";ERROR: Control character in a statement; line:1" }, 1 },
        { "%FSLAX33Y33*%%MOMM*%%ADD11C,1e308*%D11*X0Y0D03*",
          { "%", ";ERROR: AD; line:1", ";ERROR: Aperture D11 missing; line:1" }, 1 },
        { "%FSLAX33Y33*%%MOMM*%%ADD11R,2X1e308*%D11*X0Y0D03*",
          { "%", ";ERROR: AD; line:1", ";ERROR: Aperture D11 missing; line:1" }, 1 },
        { "%FSLAX33Y33*%%MOIN*%%ADD11C,99999999*%D11*X0Y0D03*",
          { "%", ";ERROR: AD; line:1", ";ERROR: Aperture D11 missing; line:1" }, 1 },
        // Cut to an int, 2^32 + 11 was D11; beyond a long it was D0.
        { "%FSLAX33Y33*%%MOMM*%%ADD4294967307C,1*%D11*X0Y0D03*",
          { "%", ";ERROR: AD; line:1", ";ERROR: Aperture D11 missing; line:1" }, 1 },
        { "%FSLAX33Y33*%%MOMM*%%ADD99999999999999999999C,1*%%ADD0C,1*%D11*X0Y0D03*",
          { "%", ";ERROR: AD; line:1", ";ERROR: Aperture D11 missing; line:1" }, 1 },
    };
    for (const Case& c : cases)
    {
        Read r(c.text);
        EXPECT_EQ(r.out.lines, c.messages) << c.text;
        ASSERT_EQ(r.Count(), c.elements) << c.text;
        for (size_t k = 0; k < r.Count(); ++k)
            for (const Point3& p : r.E(k).points) EXPECT_LT(std::fabs(p.x), 10.0) << c.text;
    }
    // The refused arc ends its track; the flash after it stands where written.
    Read arc(cases[0].text);
    EXPECT_EQ(arc.E(0).GetPointCount(), 1);
    ExpectPoint(arc.E(1).points[0], 2, 0);
    // A byte-free neighbour of the damaged statement is read.
    Read nul(cases[2].text);
    ExpectPoint(nul.E(0).points[0], 3, 0);
}

// A coordinate item whose numbers cannot all be read is skipped whole and
// said: read as 0 it drew a track to the origin. The statements around it
// are read as if it were not there.
TEST(GerberReader, ACoordinateThatIsNoNumberIsSkippedAndSaid)
{
    const std::string head = "%FSLAX33Y33*%%MOMM*%%ADD10C,0.2*%D10*X0Y0D02*X10000Y5000D01*\n";
    const struct
    {
        const char* statement;
        const char* message;
    } cases[] = {
        { "XQQ7Y!!D01", ";ERROR: Coordinate that is not a number: XQQ7Y!!D01; line:2" },
        { "X12Q5Y3D01", ";ERROR: Coordinate that is not a number: X12Q5Y3D01; line:2" },
        { "X-Y0D01", ";ERROR: Coordinate that is not a number: X-Y0D01; line:2" },
        { "X1-2Y0D01", ";ERROR: Coordinate that is not a number: X1-2Y0D01; line:2" },
        { "X1.2.3Y0D01", ";ERROR: Coordinate that is not a number: X1.2.3Y0D01; line:2" },
        { "X0Y0D", ";ERROR: Coordinate that is not a number: X0Y0D; line:2" },
        { "X0Y0D1.5", ";ERROR: Coordinate that is not a number: X0Y0D1.5; line:2" },
        { "X0Y0D01M02", ";ERROR: Coordinate that is not a number: X0Y0D01M02; line:2" },
        { "X\xff" "0Y0D01", ";ERROR: Coordinate that is not a number: X?0Y0D01; line:2" },
        { "X1X2Y0D01", ";ERROR: Coordinate given twice: X1X2Y0D01; line:2" },
    };
    for (const auto& c : cases)
    {
        Read r(head + c.statement + "*\nX20000Y5000D01*");
        EXPECT_EQ(r.out.lines, (Lines{ "%", c.message })) << c.statement;
        // One track: (0, 0), (10, 5), (20, 5); nothing went to the origin.
        ASSERT_EQ(r.Count(), 1u) << c.statement;
        ASSERT_EQ(r.E(0).GetPointCount(), 3) << c.statement;
        ExpectPoint(r.E(0).points[1], 10, 5);
        ExpectPoint(r.E(0).points[2], 20, 5);
    }
    // A D code beyond an int is said and skipped (cut to an int, 2^32 + 1
    // was D01: a track to the origin); what follows is not drawn with the
    // aperture before it, which the file did not select.
    for (const char* code : { "X0Y0D4294967297", "D99999999999", "X0Y0D99999999999999999999" })
    {
        Read none(head + code + "*\nX20000Y5000D03*X30000Y5000D01*");
        EXPECT_EQ(none.out.lines, (Lines{ "%", std::string(";ERROR: D code out of range: ") + code + "; line:2" }));
        ASSERT_EQ(none.Count(), 3u) << code;
        EXPECT_EQ(none.E(0).GetPointCount(), 2) << code;
        ExpectPoint(none.E(1).points[0], 20, 5);
        EXPECT_EQ(none.E(1).aperture, nullptr) << code;
        EXPECT_EQ(none.E(2).aperture, nullptr) << code;
    }
    // Blanks, signs and points within numbers are numbers still.
    Read fine(head + "X 15000 Y+5.0D01*X-1000Y-2000D03*");
    EXPECT_EQ(fine.out.lines, (Lines{ "%" }));
    ASSERT_EQ(fine.Count(), 2u);
    ExpectPoint(fine.E(0).points[2], 15, 0.005);
    ExpectPoint(fine.E(1).points[0], -1, -2);
    // A long statement is shown cut short.
    Read longOne(head + "X" + std::string(60, '9') + "QY0D01*");
    ASSERT_EQ(longOne.out.lines.size(), 2u);
    EXPECT_EQ(longOne.out.lines[1], ";ERROR: Coordinate that is not a number: X" + std::string(39, '9') + "...; line:2");
}

TEST(GerberReader, DeprecatedParametersOnlyWarn)
{
    Read r("%FSLAX23Y23*%%ASAXBY*%%ASAYBX*%%IPPOS*%%IPNEG*%%IR0*%%IR90*%%MIA0B0*%%MIA1*%%OFA0B0*%%OFA1.5*%"
           "%SFA1B1*%%SFA2*%%IJ*%%IJA1B2*%%IOA1*%%PF1*%%KO*%%RO*%%INname*%%LNlayer*%M02*");
    const Lines expected = {
        "%",
        ";Unsupported & deprecated code AS; line:1",
        ";Unsupported & deprecated code IP; line:1",
        ";Unsupported & deprecated code IR; line:1",
        ";Unsupported & deprecated code MI; line:1",
        ";Unsupported & deprecated code OF; line:1",
        ";Unsupported & deprecated code SF",
        ";Unsupported & deprecated code IJ; line:1",
        ";Unsupported & deprecated code IO",
        ";Unsupported & deprecated code PF",
        ";Unsupported & deprecated code KO",
        ";Unsupported & deprecated code RO",
    };
    EXPECT_EQ(r.out.lines, expected);
}
}
