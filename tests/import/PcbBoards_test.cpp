// Small boards and drill files written the way common CAD tools write them,
// checked by geometry: the generated cut is replayed and measured against
// the copper the file draws (made here from circles and tracks, not by the
// importer), and every plunge of a drill program must land on a pad.
#include "GerberTestSupport.h"
#include "PcbGeometry.h"
#include "TempFolderTest.h"
#include "import/drill/NCDrill2GCode.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cstring>
#include <cwchar>

namespace
{
using GerberTest::Lines;
using PcbGeometry::Copper;
using PcbGeometry::Point;

/// Curves of the importer follow the copper within this; the cut may come
/// that much nearer (twice: the outline and the thinned contour).
constexpr double tolerance = 0.01;
constexpr double slack = 2 * tolerance + 0.002;

Lines ImportGerber(const std::string& text, const ImportGerberOptions& o, Gerber2GCode* converter = nullptr,
                   bool* ok = nullptr)
{
    ImportTest::DefaultSettings();
    SettingsDataInstance.curveTolerance = tolerance;
    ImportTest::HandInSettings();
    Gerber2GCode local;
    Gerber2GCode& g = converter != nullptr ? *converter : local;
    StringLinesSink out;
    g.SetOutput(&out);
    const bool done = g.ConvertText(o, text.data(), text.size());
    if (ok != nullptr) *ok = done;
    ImportTest::DefaultSettings();
    return out.lines;
}

ImportGerberOptions Passes(int passes)
{
    ImportGerberOptions o = GerberTest::Options();
    o.CutModePasses = passes;
    return o;
}

/// The cut of `program` measured against `copper` for a tool of 0.2 and the
/// given number of passes.
PcbGeometry::Measure Measure(const Lines& program, const Copper& copper, int passes = 1)
{
    const double outermost = 0.1 + 0.8 * (passes - 1) * 0.1;
    return PcbGeometry::Check(PcbGeometry::Replay(program), copper, outermost + 0.03, outermost + 0.03);
}

void ExpectIsolated(const PcbGeometry::Measure& m, const std::string& what)
{
    EXPECT_GE(m.nearest, 0.1 - slack) << what;
    EXPECT_GE(m.isolated, 0.98) << what;
    EXPECT_EQ(m.strayLength, 0) << what;
}

const char* const header = "%FSLAX24Y24*%\n%MOMM*%\n";

TEST(PcbBoards, EveryIsolationPassKeepsItsDistance)
{
    // A pad and a separate track: three passes give three contours around
    // each, at 0.1, 0.18 and 0.26 from the copper.
    const std::string text = std::string(header) + "%ADD10C,1.0*%\n%ADD11C,0.25*%\n"
                             "D10*X100000Y100000D03*\nD11*X120000Y100000D02*X160000Y100000D01*\nM02*\n";
    const Copper copper = PcbGeometry::Combine({ PcbGeometry::Circle(10, 10, 0.5), PcbGeometry::Track({ 12, 10 }, { 16, 10 }, 0.25) });
    const Lines program = ImportGerber(text, Passes(3));
    const PcbGeometry::Program cut = PcbGeometry::Replay(program);
    EXPECT_EQ(cut.plunges.size(), 6u);
    ExpectIsolated(Measure(program, copper, 3), "three passes");
    int atLevel[3] = {};
    for (const PcbGeometry::Segment& s : cut.cuts)
    {
        const double d = PcbGeometry::CutDistance({ s.a, s.a }, copper);
        int level = -1;
        for (int k = 0; k < 3; ++k)
            if (std::fabs(d - (0.1 + 0.08 * k)) <= slack) level = k;
        ASSERT_GE(level, 0) << "a cut at " << d << " from the copper";
        ++atLevel[level];
    }
    for (int k = 0; k < 3; ++k) EXPECT_GT(atLevel[k], 10) << "pass " << k;
}

TEST(PcbBoards, ADotDrawnAsACircleOfRadiusZeroIsIsolated)
{
    // Round dots written as a full circle of radius 0 with the dot's
    // aperture (in both quadrant modes), and as a draw of length 0.
    const std::string text = std::string(header) + "%ADD10C,0.6*%\n%ADD11C,1.0*%\n"
                             "D11*X100000Y100000D03*\n"
                             "D10*G75*X150000Y100000D02*G03X150000Y100000I0J0D01*\n"
                             "G74*X200000Y100000D02*G02X200000Y100000I0J0D01*\n"
                             "G01*X250000Y100000D02*X250000Y100000D01*\nM02*\n";
    const Copper copper = PcbGeometry::Combine({ PcbGeometry::Circle(10, 10, 0.5), PcbGeometry::Circle(15, 10, 0.3),
                                                 PcbGeometry::Circle(20, 10, 0.3), PcbGeometry::Circle(25, 10, 0.3) });
    const Lines program = ImportGerber(text, Passes(1));
    EXPECT_EQ(PcbGeometry::Replay(program).plunges.size(), 4u);
    ExpectIsolated(Measure(program, copper), "dots");
}

TEST(PcbBoards, ClearPolarityLeavesHolesIsolatedAndErasedCopperUncut)
{
    struct Case
    {
        const char* name;
        std::string text;
        Copper copper;
        size_t contours;
    };
    const Case cases[] = {
        // A round opening in a copper area: the cut runs inside it too.
        { "opening", std::string(header) + "%ADD10C,2.0*%\n"
                     "G36*X0Y0D02*X100000Y0D01*Y100000D01*X0D01*Y0D01*G37*\n%LPC*%D10*X50000Y50000D03*\nM02*\n",
          PcbGeometry::Combine({ PcbGeometry::Rectangle(0, 0, 10, 10) }, { PcbGeometry::Circle(5, 5, 1) }), 2 },
        // A track erased whole by a wider clear track, and a pad erased by a
        // clear region: nothing of them is left to cut around.
        { "erased", std::string(header) + "%ADD10C,0.3*%\n%ADD11C,0.5*%\n%ADD12C,1.0*%\n"
                    "D12*X0Y0D03*\nD10*X20000Y0D02*X60000Y0D01*\nX100000Y0D03*\n"
                    "%LPC*%D11*X20000Y0D02*X60000Y0D01*\n"
                    "G36*X90000Y-10000D02*X110000Y-10000D01*Y10000D01*X90000D01*Y-10000D01*G37*\n%LPD*%\nM02*\n",
          PcbGeometry::Combine({ PcbGeometry::Circle(0, 0, 0.5) }), 1 },
        // A clear track cutting a pad in two: both halves isolated.
        { "split", std::string(header) + "%ADD10C,2.0*%\n%ADD11C,0.6*%\n"
                   "D10*X0Y0D03*\n%LPC*%D11*X-20000Y0D02*X20000Y0D01*\nM02*\n",
          PcbGeometry::Combine({ PcbGeometry::Circle(0, 0, 1) }, { PcbGeometry::Track({ -2, 0 }, { 2, 0 }, 0.6) }), 2 },
    };
    for (const Case& c : cases)
        for (const int passes : { 1, 3 })
        {
            const Lines program = ImportGerber(c.text, Passes(passes));
            EXPECT_EQ(PcbGeometry::Replay(program).plunges.size(), c.contours * passes) << c.name << " " << passes;
            ExpectIsolated(Measure(program, c.copper, passes), std::string(c.name) + " " + std::to_string(passes));
        }
}

TEST(PcbBoards, OldArcFormsDrawTheirArcs)
{
    // A silk-style ring (a full circle drawn with two G codes in one item),
    // and round pads drawn as full circles by arc items that begin with
    // their offsets, after a G02 of their own item or of the item before.
    const std::string text = std::string(header) + "%ADD10C,0.2*%\n%ADD11C,0.8*%\n"
                             "D10*X100000Y100000D02*G75G03X100000Y100000I-20000J0D01*\n"
                             "D11*G01X200000Y100000D02*G02I-3000J0D01*\n"
                             "G01X250000Y100000D02*G02*I-3000J0D01*\nM02*\n";
    const Copper copper = PcbGeometry::Combine(
        { PcbGeometry::Circle(8, 10, 2.1), PcbGeometry::Circle(19.7, 10, 0.7), PcbGeometry::Circle(24.7, 10, 0.7) },
        { PcbGeometry::Circle(8, 10, 1.9) });
    const Lines program = ImportGerber(text, Passes(1));
    for (const std::string& l : program) EXPECT_EQ(l.find("deprecated"), std::string::npos) << l;
    // The ring's inside and outside, and the two pads.
    EXPECT_EQ(PcbGeometry::Replay(program).plunges.size(), 4u);
    ExpectIsolated(Measure(program, copper), "arcs");
}

TEST(PcbBoards, RegionsWithoutAreaAndG37)
{
    // A contour whose points lie on one line encloses nothing: said as such.
    const Lines flat = ImportGerber(std::string(header) + "G36*X0Y0D02*X100000Y0D01*X0Y0D01*G37*\nM02*\n", Passes(1));
    EXPECT_NE(std::find(flat.begin(), flat.end(), ";Region without area; line:3"), flat.end());
    for (const std::string& l : flat) EXPECT_EQ(l.find("out of range"), std::string::npos) << l;
    // G37 does not end the contour: the D01 that follows it still closes it.
    const std::string text = std::string(header) + "G36*X0Y0D02*X100000Y0D01*Y100000D01*X0D01*G37*Y0D01*\nM02*\n";
    Gerber2GCode g;
    const Lines program = ImportGerber(text, Passes(1), &g);
    for (const std::string& l : program) EXPECT_EQ(l.find("not closed"), std::string::npos) << l;
    ExpectIsolated(Measure(program, PcbGeometry::Combine({ PcbGeometry::Rectangle(0, 0, 10, 10) })), "region");
}

class PcbScripts : public TempFolderTest
{
protected:
    juce::File Script(const char* text)
    {
        const juce::File f = dir.getChildFile("Scripts.txt");
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }
};

TEST_F(PcbScripts, AFailingHookFailsTheGerberAndTheDrillImport)
{
    const juce::File script = Script("function onImportMoveTraverse() { throw new Error('broken hook'); }\n");
    ImportGerberOptions o = GerberTest::Options();
    o.ScriptEnabled = true;
    Gerber2GCode g;
    g.scriptFile = script;
    bool ok = true;
    const Lines gerber = ImportGerber(std::string(header) + "%ADD10C,1*%\nD10*X0Y0D03*\nM02*\n", o, &g, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(gerber.empty());
    EXPECT_EQ(gerber.back().rfind(";Script error:", 0), 0u) << gerber.back();

    // The drill writer finds the script in the profile folder.
    ImportTest::DefaultSettings();
    const juce::String folder = dir.getParentDirectory().getFullPathName() + "/";
    std::wcsncpy(SettingsDataInstance.profilesFolder, folder.toWideCharPointer(), 4096);
    std::wcsncpy(SettingsDataInstance.profileName, dir.getFileName().toWideCharPointer(), 4096);
    ImportTest::HandInSettings();
    ImportNCDrillOptions d;
    d.FileName = "board.drl";
    d.ScriptEnabled = true;
    d.IntegerDigits = 3;
    d.DecimalDigits = 3;
    NCDrill2GCode drill(d);
    StringLinesSink out;
    const std::string text = "M48\nMETRIC\nT1C0.8\n%\nT1\nX10000Y10000\nM30\n";
    EXPECT_FALSE(drill.ConvertText("board.drl", text.data(), text.size(), &out));
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines.back().rfind(";Script error:", 0), 0u) << out.lines.back();
    // Without the failing hook the same import succeeds.
    Script("function onImportMoveFeed() { return false; }\n");
    NCDrill2GCode again(d);
    StringLinesSink whole;
    EXPECT_TRUE(again.ConvertText("board.drl", text.data(), text.size(), &whole));
    EXPECT_EQ(whole.lines.back(), "%");
    ImportTest::DefaultSettings();
}

// ---- drill files

struct Hole { double x, y; int tool; };

/// A small board: a DIP-8 footprint, four mounting holes and some vias, in millimetres.
std::vector<Hole> Board()
{
    std::vector<Hole> holes;
    for (int k = 0; k < 4; ++k)
    {
        holes.push_back({ 20 + 2.54 * k, 15, 1 });
        holes.push_back({ 20 + 2.54 * k, 22.62, 1 });
    }
    for (const Point p : { Point{ 3.5, 3.5 }, Point{ 76.5, 3.5 }, Point{ 3.5, 46.5 }, Point{ 76.5, 46.5 } })
        holes.push_back({ p.x, p.y, 2 });
    for (const Point p : { Point{ 40.64, 30.48 }, Point{ 43.18, 30.48 }, Point{ 55.88, 12.7 }, Point{ 60.96, 38.1 } })
        holes.push_back({ p.x, p.y, 3 });
    return holes;
}

enum class Zeros { LeadingLeftOut, TrailingLeftOut, BothKept, Decimal };

/// `value` in file units as the file writes it.
std::string Number(double value, int intDigits, int decDigits, Zeros zeros)
{
    char text[64];
    if (zeros == Zeros::Decimal)
    {
        std::snprintf(text, sizeof text, "%.3f", value);
        return text;
    }
    const long long n = std::llround(std::fabs(value) * std::pow(10.0, decDigits));
    std::snprintf(text, sizeof text, "%0*lld", intDigits + decDigits, n);
    std::string digits = text;
    if (zeros == Zeros::LeadingLeftOut)
        while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    if (zeros == Zeros::TrailingLeftOut)
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return (value < 0 ? "-" : "") + digits;
}

struct DrillStyle
{
    const char* name;
    std::string header;   // up to and with the tool table; tools are 1..3
    bool metric;
    int intDigits, decDigits;
    Zeros zeros;
    const char* toolFormat;   // printf form of a tool's diameter in file units
};

std::string DrillFile(const DrillStyle& s, const std::vector<Hole>& holes)
{
    const double sizes[] = { 0, 0.8, 3.2, 0.3 };
    const double k = s.metric ? 1.0 : 1 / 25.4;
    std::string text = s.header;
    for (int t = 1; t <= 3; ++t)
    {
        char line[64];
        std::snprintf(line, sizeof line, s.toolFormat, t, sizes[t] * k);
        text += line;
    }
    text += "%\nG90\nG05\n";
    for (int t = 1; t <= 3; ++t)
    {
        text += "T" + std::to_string(t) + "\n";
        for (const Hole& h : holes)
            if (h.tool == t)
                text += "X" + Number(h.x * k, s.intDigits, s.decDigits, s.zeros) + "Y" +
                        Number(h.y * k, s.intDigits, s.decDigits, s.zeros) + "\n";
    }
    return text + "T0\nM30\n";
}


TEST(PcbBoards, EveryHoleOfDrillFilesInTheCommonFormsLandsOnItsPad)
{
    const DrillStyle styles[] = {
        { "format comment, inch, trailing zeros left out",
          "M48\n;Layer_Color=9474304\n;FILE_FORMAT=2:5\nINCH,LZ\n;TYPE=PLATED\n", false, 2, 5, Zeros::TrailingLeftOut,
          "T%dF00S00C%.4f\n" },
        { "format comment, metric 4:4", "M48\n;FILE_FORMAT=4:4\nMETRIC,TZ\n", true, 4, 4, Zeros::LeadingLeftOut, "T%dC%.3f\n" },
        { "decimal coordinates", "M48\n; DRILL file date 2024-01-01\n; FORMAT={-:-/ absolute / metric / decimal}\nFMAT,2\nMETRIC\n",
          true, 0, 0, Zeros::Decimal, "T%dC%.3f\n" },
        { "format in braces, leading zeros left out",
          "M48\n; FORMAT={3:3/ absolute / metric / suppress leading zeros}\nFMAT,2\nMETRIC,TZ\n", true, 3, 3,
          Zeros::LeadingLeftOut, "T%dC%.3f\n" },
        { "units by M72 only", "%\nM48\nM72\n", false, 2, 4, Zeros::LeadingLeftOut, "T%02dC%.4f\n" },
        { "no header, inch sizes", "%\n", false, 2, 4, Zeros::BothKept, "T%dC%.3f\n" },
        { "sizes with two decimals", "M48\nMETRIC,TZ\n", true, 3, 3, Zeros::LeadingLeftOut, "T%dC%.2f\n" },
        { "inch without zeros stated", "M48\nINCH\n", false, 2, 4, Zeros::BothKept, "T%dC%.3f\n" },
        { "zero pattern", "M48\nMETRIC,LZ,000.000\n", true, 3, 3, Zeros::TrailingLeftOut, "T%dC%.2f\n" },
        { "no header, metric, leading zeros left out", "", true, 3, 3, Zeros::LeadingLeftOut, "T%dC%.2f\n" },
    };
    const std::vector<Hole> board = Board();
    std::vector<Point> pads;
    for (const Hole& h : board) pads.push_back({ h.x, h.y });
    for (const DrillStyle& s : styles)
    {
        const std::string text = DrillFile(s, board);
        const PcbGeometry::Program drilled = PcbGeometry::Replay(GerberTest::DetectAndImportDrill(text));
        EXPECT_EQ(drilled.plunges.size(), board.size()) << s.name;
        std::string why;
        EXPECT_TRUE(PcbGeometry::PlungesOnPads(drilled, pads, 0.02, why)) << s.name << ": " << why << "\n" << text;
        // Every pad drilled once.
        for (const Point& pad : pads)
        {
            int n = 0;
            for (const Point& p : drilled.plunges) n += std::hypot(p.x - pad.x, p.y - pad.y) <= 0.02;
            EXPECT_EQ(n, 1) << s.name << " pad " << pad.x << ", " << pad.y;
        }
    }
}
}
