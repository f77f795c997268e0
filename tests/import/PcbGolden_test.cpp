// Whole programs of the Gerber and drill importers for small files written
// here, compared with the programs kept in golden/; every program must also
// pass the interpreter's syntax check. VT_UPDATE_GOLDEN=1 rewrites the files
// (review the difference before committing it).
#include "GerberTestSupport.h"
#include "import/drill/NCDrill2GCode.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

namespace
{
// Every aperture kind flashed, a track with a line and an arc, in millimetres
// with leading zeros omitted.
const char* const aperturesMetric =
    "G04 apertures*\n%FSLAX34Y34*%\n%MOMM*%\n"
    "%ADD10C,0.8*%\n%ADD11C,1.6X0.8*%\n%ADD12R,2X1*%\n%ADD13R,1.5X1.5X0.6X0.4*%\n%ADD14O,2.4X1.2*%\n"
    "%ADD15O,1X2*%\n%ADD16P,1.8X6X30*%\n%ADD17P,1.5X5X0X0.5*%\n%ADD18C,0.25*%\n"
    "D10*X20000Y20000D03*\nD11*X60000Y20000D03*\nD12*X100000Y20000D03*\nD13*X140000Y20000D03*\n"
    "D14*X20000Y60000D03*\nD15*X60000Y60000D03*\nD16*X100000Y60000D03*\nD17*X140000Y60000D03*\n"
    "D18*X20000Y20000D02*G01X60000Y20000D01*G75*G03X60000Y60000I0J20000D01*\nM02*\n";

// Inches with trailing zeros omitted; tracks drawn with a rectangle.
const char* const inchTrailing =
    "%FSTAX24Y24*%\n%ADD10C,0.05*%\n%ADD11R,0.02X0.04*%\n"
    "D10*X05Y05D03*\nX15D03*\nD11*X05Y05D02*X15Y1D01*X2D01*\nM02*\n";

// Every macro primitive flashed once.
const char* const macros =
    "%FSLAX34Y34*%\n%MOMM*%\n"
    "%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%\n"
    "%AMTHERMAL*7,0,0,$1,$2,0.2,45*%\n"
    "%AMMOIRE*6,0,0,2.5,0.2,0.2,2,0.1,3,0*%\n"
    "%AMOUTLINE*4,1,4,-0.5,-0.5,0.5,-0.5,0.8,0.5,-0.5,0.5,-0.5,-0.5,10*%\n"
    "%AMLINES*20,1,0.3,-1,0,1,0,30*21,1,1.2,0.4,0,0.6,0*22,1,0.4,0.4,-1,-1,0*%\n"
    "%AMDONUT*1,1,1.5,0,0*1,0,0.6,0,0*$3=$1x0.5*1,1,$3,0,0*%\n"
    "%ADD10OC8,1.27*%\n%ADD11THERMAL,1.6X1.2*%\n%ADD12MOIRE*%\n%ADD13OUTLINE*%\n%ADD14LINES*%\n%ADD15DONUT,0.4*%\n"
    "D10*X0Y0D03*\nD11*X40000Y0D03*\nD12*X80000Y0D03*\nD13*X0Y40000D03*\nD14*X40000Y40000D03*\nD15*X80000Y40000D03*\n"
    "M02*\n";

// A copper region with a clear opening and a clear track, then copper clearing.
const char* const regionsClear =
    "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1*%\n%ADD11C,0.4*%\n"
    "G36*X0Y0D02*X100000Y0D01*Y60000D01*X0D01*Y0D01*G37*\n"
    "%LPC*%D10*X30000Y30000D03*D11*X60000Y10000D02*X60000Y50000D01*%LPD*%\n"
    "D10*X140000Y30000D03*\nM02*\n";

// Damaged statements among good ones: all reported, the rest milled.
const char* const damaged =
    "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1*%\n%SRX2Y2I5J5*%\n%AMBAD*1,1,$4,0,0*%\n%ADD11BAD,1*%\n"
    "D11*X0Y0D03*\nD10*X10000Y0D03*\nG36*X0Y20000D02*X10000Y20000D01*Y30000D01*G37*\n"
    "X99999999999999999999Y0D03*\nD10*X20000Y0D03*\nM02*\n";

using SetOptions = std::function<void(ImportGerberOptions&)>;

struct GerberCase
{
    const char* file;
    const char* text;
    SetOptions set;
};

class PcbGolden : public ::testing::Test
{
protected:
    void Check(const char* file, const std::string& program)
    {
        const juce::File golden = ImportTest::DataFile("golden").getChildFile(file);
        if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) golden.replaceWithText(program, false, false, "\n");
        EXPECT_EQ(program, golden.loadFileAsString().toStdString()) << file;
        EXPECT_EQ(ImportTest::CheckWithTools(program), juce::String()) << file;
    }
};

TEST_F(PcbGolden, GerberProgramsMatchAndPassTheSyntaxCheck)
{
    InitCodeTables();
    const std::vector<GerberCase> cases = {
        { "gerber_apertures_metric.nc", aperturesMetric, [](ImportGerberOptions& o) {
              o.MarkPadsCircle = o.MarkPadsRectangle = true;
              o.DrillPadsOval = o.DrillPadsPolygon = true;
              o.CutModeCenterline = true; } },
        { "gerber_inch_trailing.nc", inchTrailing, [](ImportGerberOptions& o) { o.CutModePasses = 2; } },
        { "gerber_macros.nc", macros, [](ImportGerberOptions& o) { o.MarkPadsOther = true; } },
        { "gerber_regions_clear.nc", regionsClear, [](ImportGerberOptions& o) {
              o.ClearCopperEnabled = true; o.ClearCopperToolDiameter = 1.0; o.ClearCopperBorder = 1; } },
        { "gerber_damaged.nc", damaged, [](ImportGerberOptions& o) { o.Mirror = true; } },
    };
    for (const GerberCase& c : cases)
    {
        ImportGerberOptions o = GerberTest::Options();
        c.set(o);
        std::string program;
        for (const std::string& l : GerberTest::Convert(c.text, o)) program += l + "\n";
        Check(c.file, program);
    }
}

TEST_F(PcbGolden, DrillProgramsMatchAndPassTheSyntaxCheck)
{
    InitCodeTables();
    struct Case { const char* file; const char* text; };
    const Case cases[] = {
        { "drill_metric_tz.nc", "M48\n;FILE_FORMAT=4:3\nMETRIC,TZ\nT1C0.800\nT2C1.000\n%\nG90\nG05\nT1\nX12500Y3250\n"
                                "X2000Y1000\nX-1500Y250\nT2\nX30000Y30000\nY35000\nT0\nM30\n" },
        { "drill_inch_lz.nc", "M48\nINCH,LZ\nT01C0.0320\nT02C0.0400\n%\nT01\nX0125Y05\nX-0125Y05\nT02\nX015Y0125\nM30\n" },
        { "drill_no_tool_table.nc", "%\nX012500Y037500\nX025000Y037500\nT5\nX050000Y012500\nM30\n" },
    };
    for (const Case& c : cases)
    {
        // As the import command does: detect the format first, then import with it.
        const GerberTest::Lines lines = GerberTest::DetectAndImportDrill(c.text);
        std::string joined;
        for (const auto& l : lines) joined += l + "\n";
        Check(c.file, joined);
    }
}
}
