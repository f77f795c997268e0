// "vtrun import" and "vtrun export" as the outside checks use them.
#include "ProcessOutput.h"
#include "GerberTestSupport.h"
#include "PcbGeometry.h"
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "DxfFixture.h"
#include "import/Dxf2GCodeThread.h"
#include "import/HPGL2GCodeThread.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <sys/wait.h>

namespace
{
std::string Vtrun(const std::string& arguments, int& status, bool joinErrors = true)
{
    const std::string command = std::string(VT_BIN_DIR) + "/vtrun " + arguments + (joinErrors ? " 2>&1" : " 2>/dev/null");
    return TestProcess::Output(command, status);
}

std::string Quoted(const juce::File& f) { return "'" + f.getFullPathName().toStdString() + "'"; }

class VtRunImport : public TempFolderTest
{
protected:
    /// `text` written as the Gerber file `name` and imported into `<name>.nc`
    /// beside it: what vtrun said, its exit status in `status`.
    std::string ImportGerber(const char* name, const std::string& text, int& status, juce::File& gerber, juce::File& out)
    {
        gerber = dir.getChildFile(name);
        EXPECT_TRUE(gerber.replaceWithText(text));
        out = dir.getChildFile(juce::String(name) + ".nc");
        return Vtrun("import " + Quoted(gerber) + " -o " + Quoted(out), status);
    }

    /// The program run on the recording controller: the machine's points
    /// whose Z `keep` takes. With `fineSteps` the motors have steps of 0.1
    /// micrometre: the positions are the path's, not a coarse step grid's.
    std::vector<PcbGeometry::Point> MachinePoints(const juce::File& program, bool fineSteps, const std::function<bool(double)>& keep)
    {
        std::string profileOption;
        if (fineSteps)
        {
            const juce::File profile = dir.getChildFile("fine-steps");
            juce::String settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n";
            for (const char* axis : { "0", "1", "2" })
                settings << "<motorStepsPerUnit" << axis << ">10000</motorStepsPerUnit" << axis << ">\n";
            EXPECT_TRUE(profile.createDirectory());
            EXPECT_TRUE(profile.getChildFile("Settings.settings").replaceWithText(settings + "</Settings>\n"));
            profileOption = " --profile " + Quoted(profile);
        }
        const juce::File points = program.withFileExtension("csv");
        int status = 0;
        const std::string ran = Vtrun("run " + Quoted(program) + profileOption + " --controller record --points " + Quoted(points), status);
        EXPECT_EQ(status, 0) << ran;
        std::vector<PcbGeometry::Point> kept;
        juce::StringArray rows;
        rows.addLines(points.loadFileAsString());
        for (int k = 1; k < rows.size(); ++k)
        {
            // cycle,slot,line,X,Y,Z,...
            juce::StringArray f;
            f.addTokens(rows[k], ",", "");
            if (f.size() >= 6 && keep(f[5].getDoubleValue())) kept.push_back({ f[3].getDoubleValue(), f[4].getDoubleValue() });
        }
        return kept;
    }

    /// The machine's points with the tool in the board, on motors of fine steps.
    std::vector<PcbGeometry::Point> CuttingPoints(const juce::File& program)
    {
        return MachinePoints(program, true, [](double z) { return z < 0; });
    }
};

TEST_F(VtRunImport, CsvToStandardOutputAndFile)
{
    const juce::File csv = ImportTest::DataFile("csv").getChildFile("points_malformed.csv");
    const std::string golden = ImportTest::ReadData("golden/points_malformed.nc");
    int status = 0;
    // The points it could read are the program; the lines it skipped make
    // the import incomplete, which the exit status says.
    EXPECT_EQ(Vtrun("import " + Quoted(csv), status, false), golden);
    EXPECT_EQ(status, 1);
    const juce::File out = dir.getChildFile("out.nc");
    // The lines it skipped are also said on standard error.
    const std::string said = Vtrun("import " + Quoted(csv) + " --options units=1 -o " + Quoted(out), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.rfind("vtrun import: CSV line ", 0), 0u) << said;
    EXPECT_EQ(said.find("%"), std::string::npos) << "the program goes to the file only: " << said;
    EXPECT_EQ(out.loadFileAsString().toStdString(), golden);
}

// A Gerber file with a statement the reader skipped, or an arc it could not
// draw, is an incomplete import: the program of what was read is written,
// the end says why, and the exit status is 1.
TEST_F(VtRunImport, IncompleteImportsWriteTheirProgramAndExitOne)
{
    const std::string head = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\nX5000Y5000D02*\nX10000Y5000D01*\n";
    const struct
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        { "word.gbr", head + "XQQ7Y!!D01*\nM02*\n", "ERROR: Coordinate that is not a number: XQQ7Y!!D01; line:7" },
        { "arc.gbr", head + "G75*G03X20000Y5000I0J3000D01*\nM02*\n",
          "ERROR: Arc with a centre not as far from its end as from its start; line:7" },
    };
    for (const auto& c : cases)
    {
        juce::File gerber, out;
        int status = 0;
        const std::string said = ImportGerber(c.name, c.text, status, gerber, out);
        EXPECT_EQ(status, 1) << c.name;
        const std::string file = gerber.getFullPathName().toStdString();
        EXPECT_EQ(said, std::string("vtrun import: ") + c.message + "\nvtrun import: " + file
                            + ": the import is incomplete: Not all of the file was imported: 1 statement was skipped or "
                              "not fully read; the first: " + c.message
                            + ". The program lists them all as comments at its start.\n")
            << c.name;
        // What was read is the program: the track from (5, 5) to (10, 5).
        const juce::String program = out.loadFileAsString();
        EXPECT_TRUE(program.contains(juce::String(";") + c.message)) << program;
        EXPECT_TRUE(program.contains("G01 X")) << program;
        std::vector<std::string> lines;
        juce::StringArray split;
        split.addLines(program);
        for (const juce::String& l : split) lines.push_back(l.toStdString());
        const PcbGeometry::Program cut = PcbGeometry::Replay(lines);
        // The isolation goes round the one track (0.1 mm off it) and
        // nowhere else: no phantom track.
        const PcbGeometry::Measure m = PcbGeometry::Check(cut, { PcbGeometry::Track({ 5, 5 }, { 10, 5 }, 0.2) }, 0.15, 0.2);
        EXPECT_NEAR(m.nearest, 0.1, 0.06) << c.name;
        EXPECT_GT(m.isolated, 0.95) << c.name;
        EXPECT_EQ(m.strayLength, 0.0) << c.name;
    }
}

// A board whose statements only describe it (the input code, a step and
// repeat of once) is imported whole: the notes are said, the exit is 0. A
// step and repeat of more than once is not applied: exit 1.
TEST_F(VtRunImport, StatementsThatChangeNothingLeaveTheImportWhole)
{
    const std::string head = "%FSLAX25Y25*%\n%MOIN*%\n";
    const std::string body = "%ADD10C,0.01000*%\nD10*\nX100000Y100000D02*\nX200000Y100000D01*\nM02*\n";
    const struct
    {
        const char* name;
        std::string text;
        int status;
        const char* said;
    } cases[] = {
        { "whole.gbr", head + "%ICAS*%\n%SRX1Y1I0J0*%\n" + body, 0,
          "vtrun import: Unsupported & deprecated code IC; line:3\nvtrun import: Unsupported code SR; line:4\n" },
        { "repeated.gbr", head + "%ICAS*%\n%SRX2Y1I1.0J0*%\n" + body, 1,
          "vtrun import: Unsupported & deprecated code IC; line:3\nvtrun import: Unsupported code SR; line:4\n" },
    };
    for (const auto& c : cases)
    {
        juce::File gerber, out;
        int status = 0;
        const std::string said = ImportGerber(c.name, c.text, status, gerber, out);
        EXPECT_EQ(status, c.status) << c.name << said;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << c.name << said;
        const std::string incomplete = gerber.getFullPathName().toStdString() + ": the import is incomplete: ";
        EXPECT_EQ(said.find(incomplete) != std::string::npos, c.status != 0) << said;
        EXPECT_TRUE(out.loadFileAsString().contains("G01 X")) << c.name;
    }
}

// The machine cuts an imported drawing's corners where the drawing has them:
// the program allows no more blending than the import's curve tolerance
// (0.05 mm by default), where the profile's 1.5 mm cut each 90 degree corner
// about 1 mm short.
TEST_F(VtRunImport, ImportedCornersAreCutWithinTheCurveTolerance)
{
    DxfFixture::Text t;
    t.Entities().LwPolyline("Cut", true, { { 10, 10 }, { 40, 10 }, { 40, 40 }, { 10, 40 } }).EndSection().Eof();
    const juce::File dxf = dir.getChildFile("square.dxf");
    ASSERT_TRUE(dxf.replaceWithText(t.text));
    const juce::File program = dir.getChildFile("square.nc");
    int status = 0;
    const std::string imported = Vtrun("import " + Quoted(dxf) + " -o " + Quoted(program), status);
    ASSERT_EQ(status, 0) << imported;
    EXPECT_TRUE(program.loadFileAsString().contains("\nG64 P0.05\n")) << program.loadFileAsString();
    // The path at the cut height, point by point.
    const std::vector<PcbGeometry::Point> cut = MachinePoints(program, false, [](double z) { return std::fabs(z) <= 1e-9; });
    ASSERT_GT(cut.size(), 100u);
    for (const PcbGeometry::Point corner : { PcbGeometry::Point{ 40, 10 }, { 40, 40 }, { 10, 40 } })
    {
        double nearest = 1e300;
        for (size_t k = 1; k < cut.size(); ++k) nearest = std::min(nearest, PcbGeometry::PointSegment(corner, cut[k - 1], cut[k]));
        EXPECT_LE(nearest, 0.05 + 1e-6) << "corner " << corner.x << ", " << corner.y;
    }
}

// A drawing with a frame on its layout: the machine cuts the model and never
// goes where only the frame (0, 0)-(200, 100) is. Both ways of marking paper
// space, and an INSERT placed there.
TEST_F(VtRunImport, APaperSpaceFrameIsNotCut)
{
    DxfFixture::Text t;
    t.Blocks().Block("Bolt", 0, 0).Circle("0", 0, 0, 2).EndBlock();
    t.G(0, "BLOCK").G(8, "0").G(67, "1").G(2, "*Paper_Space0").G(70, 0.0).G(10, 0.0).G(20, 0.0).G(30, 0.0);
    t.G(0, "LINE").G(8, "Frame").G(67, "1").G(10, 0.0).G(20, 100.0).G(11, 200.0).G(21, 100.0).EndBlock().EndSection();
    t.Entities().Line("Cut", 10, 10, 40, 10).Line("Cut", 40, 10, 40, 40).Insert("Cut", "Bolt", 25, 25);
    t.G(0, "LINE").G(8, "Frame").G(67, "1").G(10, 0.0).G(20, 0.0).G(11, 200.0).G(21, 0.0);
    t.G(0, "LINE").G(8, "Frame").G(67, "1").G(10, 200.0).G(20, 0.0).G(11, 200.0).G(21, 100.0);
    t.Insert("Frame", "Bolt", 190, 90).G(67, "1");
    // The title, text on the layout: left out and counted with the rest.
    t.G(0, "TEXT").G(8, "Frame").G(67, "1").G(10, 150.0).G(20, 5.0).G(30, 0.0).G(40, 3.5).G(1, "PART 7");
    t.EndSection().Eof();
    const juce::File dxf = dir.getChildFile("framed.dxf");
    ASSERT_TRUE(dxf.replaceWithData(t.text.data(), t.text.size()));
    const juce::File program = dir.getChildFile("framed.nc");
    int status = 0;
    const std::string imported = Vtrun("import " + Quoted(dxf) + " -o " + Quoted(program), status);
    // The model is imported whole: no sign of an incomplete import.
    ASSERT_EQ(status, 0) << imported;
    EXPECT_TRUE(program.loadFileAsString().contains("; DXF: 5 entities of paper space")) << program.loadFileAsString();
    EXPECT_NE(imported.find("vtrun import: DXF: 5 entities of paper space"), std::string::npos) << imported;
    // Every point the machine goes to, at any height.
    const std::vector<PcbGeometry::Point> all = MachinePoints(program, false, [](double) { return true; });
    ASSERT_GT(all.size(), 100u);
    double maxX = -1e300, maxY = -1e300;
    bool reachedCorner = false;
    for (const PcbGeometry::Point& p : all)
    {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        reachedCorner = reachedCorner || (std::fabs(p.x - 40) < 1e-6 && std::fabs(p.y - 40) < 1e-6);
    }
    EXPECT_TRUE(reachedCorner) << "the model's corner (40, 40) is cut";
    EXPECT_LE(maxX, 40 + 1e-6);
    EXPECT_LE(maxY, 40 + 1e-6);
}

// Text in the model is not cut: the import names what it left out, counted
// by kind, and is incomplete; the lines are cut.
TEST_F(VtRunImport, TextInTheModelIsNamedAsLeftOut)
{
    DxfFixture::Text t;
    t.Entities().Line("Cut", 10, 10, 40, 10);
    t.G(0, "TEXT").G(8, "Note").G(10, 5.0).G(20, 5.0).G(30, 0.0).G(40, 3.5).G(1, "DEBURR");
    t.G(0, "MTEXT").G(8, "Note").G(10, 5.0).G(20, 20.0).G(30, 0.0).G(40, 3.5).G(1, "ALL EDGES");
    t.G(0, "TEXT").G(8, "Engrave").G(10, 15.0).G(20, 30.0).G(30, 0.0).G(40, 5.0).G(1, "V2");
    t.EndSection().Eof();
    const juce::File dxf = dir.getChildFile("noted.dxf");
    ASSERT_TRUE(dxf.replaceWithData(t.text.data(), t.text.size()));
    const juce::File program = dir.getChildFile("noted.nc");
    int status = 0;
    const std::string imported = Vtrun("import " + Quoted(dxf) + " -o " + Quoted(program), status);
    EXPECT_EQ(status, 1) << imported;
    const std::string said = "DXF: 2 TEXT and 1 MTEXT entities left out: text is not imported";
    EXPECT_NE(imported.find("vtrun import: " + said + "\n"), std::string::npos) << imported;
    EXPECT_NE(imported.find(dxf.getFullPathName().toStdString() + ": the import is incomplete: Not all of the file was "
                            "imported: 1 statement was skipped or not fully read; the first: " + said),
              std::string::npos)
        << imported;
    EXPECT_TRUE(program.loadFileAsString().contains("G01 X40.0")) << program.loadFileAsString();
}

// The isolation tool's edge never enters the copper: the machine's centre,
// as the simulator moves it, keeps the tool's radius from the copper the
// file draws (round pads, an arc track, a region's corners, a track's ends),
// however the import stands for the curves by chords and however the machine
// would blend the contour's corners.
TEST_F(VtRunImport, IsolationKeepsTheToolsRadiusFromTheCopper)
{
    const std::string board = "%FSLAX46Y46*%\n%MOMM*%\n"
                              "%ADD10C,0.3*%\n%ADD11C,1.6*%\n%ADD12R,2X1.5*%\n%ADD13O,2X1*%\n"
                              "D10*\nX2000000Y2000000D02*\nX10000000Y2000000D01*\n"
                              "D11*\nX3000000Y6000000D03*\nX7000000Y6000000D03*\n"
                              "D12*\nX12000000Y6000000D03*\n"
                              "D13*\nX16000000Y6000000D03*\n"
                              "D10*\nX22000000Y2000000D02*\nG75*\nG03X19000000Y5000000I-3000000J0D01*\nG01*\n"
                              "G36*\nX25000000Y1000000D02*\nX30000000Y1000000D01*\nX30000000Y6000000D01*\n"
                              "X27500000Y8000000D01*\nX25000000Y6000000D01*\nX25000000Y1000000D01*\nG37*\nM02*\n";
    juce::File gerber, program;
    int status = 0;
    const std::string imported = ImportGerber("isolation.gbr", board, status, gerber, program);
    ASSERT_EQ(status, 0) << imported;
    const std::vector<PcbGeometry::Point> cutting = CuttingPoints(program);

    using PcbGeometry::Point;
    const PcbGeometry::Polygon region{ { 25, 1 }, { 30, 1 }, { 30, 6 }, { 27.5, 8 }, { 25, 6 } };
    const struct
    {
        const char* name;
        std::function<double(Point)> distance;
    } shapes[] = {
        { "track", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 2, 2 }, { 10, 2 }, 0.15); } },
        { "round pad 1", [](Point p) { return PcbGeometry::Exact::Disc(p, { 3, 6 }, 0.8); } },
        { "round pad 2", [](Point p) { return PcbGeometry::Exact::Disc(p, { 7, 6 }, 0.8); } },
        { "rectangle", [](Point p) { return PcbGeometry::Exact::Box(p, { 12, 6 }, 2, 1.5); } },
        { "obround", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 15.5, 6 }, { 16.5, 6 }, 0.5); } },
        { "arc track", [](Point p) { return PcbGeometry::Exact::ArcBand(p, { 19, 2 }, 3, 0, M_PI / 2, 0.3); } },
        { "region", [&](Point p) { return PcbGeometry::Exact::Polygon(p, region); } },
    };
    const double radius = 0.1;
    std::vector<double> nearest(std::size(shapes), 1e300);
    std::vector<Point> nearestAt(std::size(shapes));
    for (const Point p : cutting)
        for (size_t s = 0; s < std::size(shapes); ++s)
        {
            const double d = shapes[s].distance(p);
            if (d < nearest[s]) nearest[s] = d, nearestAt[s] = p;
        }
    ASSERT_GT(cutting.size(), 1000u);
    for (size_t s = 0; s < std::size(shapes); ++s)
    {
        EXPECT_GE(nearest[s], radius - 0.002) << shapes[s].name << ": the tool's centre at " << nearestAt[s].x << ", "
                                              << nearestAt[s].y;
        // And the isolation runs close round every shape.
        EXPECT_LE(nearest[s], radius + 0.05) << shapes[s].name;
    }
    // The region's corner the issue named, and the track's ends, by name:
    // the machine passes them, and not closer than the radius.
    for (const Point corner : { Point{ 25, 6 }, Point{ 27.5, 8 }, Point{ 2, 2 }, Point{ 10, 2 } })
    {
        double d = 1e300;
        for (const Point p : cutting) d = std::min(d, std::hypot(p.x - corner.x, p.y - corner.y));
        EXPECT_LT(d, 0.5) << corner.x << ", " << corner.y;
    }
}

namespace Boards
{
using PcbGeometry::Point;

/// A shape of copper by its distance function (0 inside).
struct Shape
{
    const char* name;
    std::function<double(Point)> distance;
};

/// A gap between shapes a and b, `width` wide where it is narrowest, which
/// lies within the box [x0, x1] x [y0, y1] there.
struct Gap
{
    const char* name;
    size_t a, b;
    double width;
    double x0, y0, x1, y1;
};

struct Board
{
    const char* name;
    std::string gerber;
    std::vector<Shape> shapes;
    std::vector<Gap> gaps;
};

std::vector<Board> All()
{
    std::vector<Board> boards;
    // The two tracks, 0.22 mm apart edge to edge, and a round pad
    // away from them.
    boards.push_back({ "two tracks and a pad",
                       "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.3*%\n%ADD11C,1.6*%\nD10*\nX0Y0D02*\nX20000000Y0D01*\n"
                       "X0Y520000D02*\nX20000000Y520000D01*\nD11*\nX-3000000Y0D03*\nM02*\n",
                       { { "track 1", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 0, 0 }, { 20, 0 }, 0.15); } },
                         { "track 2", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 0, 0.52 }, { 20, 0.52 }, 0.15); } },
                         { "pad", [](Point p) { return PcbGeometry::Exact::Disc(p, { -3, 0 }, 0.8); } } },
                       { { "between the tracks", 0, 1, 0.22, 1, 0.15, 19, 0.37 } } });
    // An arc of radius 10 mm, which the curve tolerance draws in few
    // chords, 0.21 mm from the first of two tracks 0.21 mm apart.
    boards.push_back({ "an arc beside two tracks",
                       "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.3*%\nD10*\nX5000000Y8660254D02*\nG75*\n"
                       "G03X-5000000Y8660254I-5000000J-8660254D01*\nG01*\nX-3000000Y10510000D02*\nX3000000Y10510000D01*\n"
                       "X-3000000Y11020000D02*\nX3000000Y11020000D01*\nM02*\n",
                       { { "arc", [](Point p) { return PcbGeometry::Exact::ArcBand(p, { 0, 0 }, 10, M_PI / 3, 2 * M_PI / 3, 0.3); } },
                         { "track 1", [](Point p) { return PcbGeometry::Exact::Capsule(p, { -3, 10.51 }, { 3, 10.51 }, 0.15); } },
                         { "track 2", [](Point p) { return PcbGeometry::Exact::Capsule(p, { -3, 11.02 }, { 3, 11.02 }, 0.15); } } },
                       { { "arc and track 1", 0, 1, 0.21, -0.3, 10.1, 0.3, 10.36 },
                         { "track 1 and track 2", 1, 2, 0.21, -2, 10.66, 2, 10.87 } } });
    // A region with a round corner and a round bite out of its side, and
    // pads round it: 0.21 mm from the corner's arc, in the bite, below its
    // edge (a rectangle); 0.2 mm from its top edge (round) and below it (an
    // obround), where the tool does not pass.
    PcbGeometry::Outline region;
    region.To(0, 0).To(10, 0).Arc(8, 3, 2, 0, 90).To(0, 5).Arc(0, 2.5, 1.5, 90, -90).To(0, 0);
    const double out = 2 + 0.21 + 0.8;
    const Point b{ 8 + out * std::sqrt(0.5), 3 + out * std::sqrt(0.5) };
    boards.push_back(
        { "pads round a region",
          "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,1.6*%\n%ADD12O,2X1*%\n%ADD13R,1.5X1*%\n"
          "G36*\nX0Y0D02*\nX10000000Y0D01*\nX10000000Y3000000D01*\nG75*\nG03X8000000Y5000000I-2000000J0D01*\nG01*\n"
          "X0Y5000000D01*\nX0Y4000000D01*\nG02X0Y1000000I0J-1500000D01*\nG01*\nX0Y0D01*\nG37*\n"
          "D11*\nX5000000Y6000000D03*\nX" + std::to_string(std::lround(b.x * 1e6)) + "Y" + std::to_string(std::lround(b.y * 1e6))
              + "D03*\nX490000Y2500000D03*\nD13*\nX2000000Y-710000D03*\nD12*\nX7000000Y-700000D03*\nM02*\n",
          { { "region", [region](Point p) { return PcbGeometry::Exact::Polygon(p, region.points); } },
            { "pad above", [](Point p) { return PcbGeometry::Exact::Disc(p, { 5, 6 }, 0.8); } },
            { "pad by the round corner", [b](Point p) { return PcbGeometry::Exact::Disc(p, b, 0.8); } },
            { "pad in the bite", [](Point p) { return PcbGeometry::Exact::Disc(p, { 0.49, 2.5 }, 0.8); } },
            { "rectangle below", [](Point p) { return PcbGeometry::Exact::Box(p, { 2, -0.71 }, 1.5, 1); } },
            { "obround below", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 6.5, -0.7 }, { 7.5, -0.7 }, 0.5); } } },
          { { "pad above", 0, 1, 0.2, 4.5, 5, 5.5, 5.2 },
            { "pad by the round corner", 0, 2, 0.21, 9.34, 4.34, 9.64, 4.64 },
            { "pad in the bite", 0, 3, 0.21, 1.29, 2.35, 1.5, 2.65 },
            { "rectangle below", 0, 4, 0.21, 1.5, -0.21, 2.5, 0 },
            { "obround below", 0, 5, 0.2, 6.5, -0.2, 7.5, 0 } } });
    // Curves facing each other across 0.21 mm, corner to corner where their
    // polygons have corners (round pads side by side and one above the
    // other, obround ends, a track's round end and a pad).
    boards.push_back({ "curves facing each other",
                       "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.3*%\n%ADD11C,1.6*%\n%ADD12O,2X1*%\n"
                       "D11*\nX0Y0D03*\nX1810000Y0D03*\nX0Y5000000D03*\nX0Y6810000D03*\nX13160000Y0D03*\n"
                       "D12*\nX5000000Y0D03*\nX7210000Y0D03*\nD10*\nX10000000Y0D02*\nX12000000Y0D01*\nM02*\n",
                       { { "pad 1", [](Point p) { return PcbGeometry::Exact::Disc(p, { 0, 0 }, 0.8); } },
                         { "pad 2", [](Point p) { return PcbGeometry::Exact::Disc(p, { 1.81, 0 }, 0.8); } },
                         { "pad 3", [](Point p) { return PcbGeometry::Exact::Disc(p, { 0, 5 }, 0.8); } },
                         { "pad 4", [](Point p) { return PcbGeometry::Exact::Disc(p, { 0, 6.81 }, 0.8); } },
                         { "obround 1", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 4.5, 0 }, { 5.5, 0 }, 0.5); } },
                         { "obround 2", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 6.71, 0 }, { 7.71, 0 }, 0.5); } },
                         { "track", [](Point p) { return PcbGeometry::Exact::Capsule(p, { 10, 0 }, { 12, 0 }, 0.15); } },
                         { "pad by the track", [](Point p) { return PcbGeometry::Exact::Disc(p, { 13.16, 0 }, 0.8); } } },
                       { { "pads side by side", 0, 1, 0.21, 0.8, -0.1, 1.01, 0.1 },
                         { "pads one above the other", 2, 3, 0.21, -0.1, 5.8, 0.1, 6.01 },
                         { "obround ends", 4, 5, 0.21, 6, -0.1, 6.21, 0.1 },
                         { "track end and pad", 6, 7, 0.21, 12.15, -0.05, 12.36, 0.05 } } });
    return boards;
}
}

// The isolation cuts every gap the tool fits with 0.01 mm to spare, keeps
// the tool's radius (less 0.003 mm) from the copper the file draws, and says
// where the tool does not pass: the copper stays joined there. The machine's
// own points, as the recording controller takes them, against the exact
// shapes: tracks, an arc the curve tolerance draws in few chords, round and
// oblong pads, a region's straight edges, its round corner and its round
// bite, and curves whose polygons face each other corner to corner.
TEST_F(VtRunImport, IsolationCutsEveryGapTheToolFitsAndNamesTheOthers)
{
    const double radius = 0.1, tool = 2 * radius;
    for (const Boards::Board& board : Boards::All())
    {
        SCOPED_TRACE(board.name);
        juce::File gerber, program;
        int status = 0;
        const std::string said = ImportGerber("board.gbr", board.gerber, status, gerber, program);
        ASSERT_EQ(status, 0) << said;
        const std::vector<PcbGeometry::Point> cutting = CuttingPoints(program);
        ASSERT_GT(cutting.size(), 1000u);
        for (const Boards::Shape& shape : board.shapes)
        {
            double nearest = 1e300;
            PcbGeometry::Point at{};
            for (const PcbGeometry::Point p : cutting)
                if (const double d = shape.distance(p); d < nearest) nearest = d, at = p;
            EXPECT_GE(nearest, radius - 0.003) << shape.name << ": the tool's centre at " << at.x << ", " << at.y;
            EXPECT_LE(nearest, radius + 0.01) << shape.name;
        }
        // The places the import names.
        std::vector<PcbGeometry::Point> named;
        const std::string warning = "Copper closer together than the 0.2 mm isolation tool can pass stays joined at ";
        const size_t at = said.find(warning);
        if (at != std::string::npos)
        {
            const std::string line = said.substr(at, said.find('\n', at) - at);
            for (size_t x = line.find(" X"); x != std::string::npos; x = line.find(" X", x + 1))
            {
                double px = 0, py = 0;
                if (std::sscanf(line.c_str() + x, " X%lf Y%lf", &px, &py) == 2) named.push_back({ px, py });
            }
        }
        size_t narrow = 0;
        for (const Boards::Gap& gap : board.gaps)
        {
            const bool fits = gap.width >= tool + 0.01 - 1e-9;
            size_t inside = 0;
            for (const PcbGeometry::Point p : cutting)
                if (p.x >= gap.x0 && p.x <= gap.x1 && p.y >= gap.y0 && p.y <= gap.y1
                    && board.shapes[gap.a].distance(p) < gap.width && board.shapes[gap.b].distance(p) < gap.width)
                    ++inside;
            bool isNamed = false;
            for (const PcbGeometry::Point p : named)
                isNamed = isNamed || (p.x >= gap.x0 - 0.3 && p.x <= gap.x1 + 0.3 && p.y >= gap.y0 - 0.3 && p.y <= gap.y1 + 0.3);
            if (fits)
                EXPECT_GT(inside, 0u) << gap.name << ": no cut in the gap";
            else
            {
                ++narrow;
                EXPECT_TRUE(isNamed) << gap.name << ": not named in " << said;
            }
        }
        EXPECT_EQ(named.size(), narrow) << said;
        EXPECT_EQ(said.find("joined at " + std::to_string(narrow) + (narrow == 1 ? " place" : " places")) != std::string::npos,
                  narrow > 0)
            << said;
    }
}

// A number is read whole or refused, in every reader: the import of a file
// with such a number is incomplete (exit 1) and names the line; the part of
// the number that looked like one is never drawn.
TEST_F(VtRunImport, NumbersNotReadWholeAreRefusedWithTheirLine)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* said;
        /// What the refused number, read in part, drew.
        const char* stray;
    } cases[] = {
        { "nul.dxf",
          DxfFixture::Text().Entities().Entity("LINE", "L").G(10, "0").G(20, "0").G(11, "5").G(21, std::string("1\0" "0.0", 5))
              .Line("L", 0, 0, 7, 0).EndSection().Eof().text,
          "DXF line 5: LINE with a missing or unusable value, skipped", "Y1.0" },
        { "gap.plt", "IN;SP1;PU400,400;PD,,1000,1000;PD800,400;\n",
          "HPGL: instruction with an empty parameter, not carried out: PD,,1000,1000; line 1", "X25.0 Y25.0" },
        { "nan.plt", "IN;SP1;PU0,0;PD100,100nan;PD400,0;\n",
          "HPGL: instruction with a number that is not read whole, not carried out: PD100,100nan; line 1", "X2.5 Y2.5" },
        { "abc.plt", "IN;SP1;PU400,400;\nCI2abc;PD800,400;\n",
          "HPGL: instruction with a number that is not read whole, not carried out: CI2abc; line 2", "Y10.05" },
        { "comma.csv", "1 1\n1e300,5,0\n2 2\n", "CSV line 2: \"1e300,5,0\" is not a number, skipped", "X1000000000" },
        { "tool.drl", "M48\nMETRIC\nT1C1.0\nT99999999999999999999C0.8\n%\nT1\nX20000Y10000\nT99999999999999999999\nX10000Y10000\nM30\n",
          "ERROR: Tool number out of range, its holes skipped: T99999999999999999999C0.8; line:4", "X10.0 Y10.0" },
        { "dcode.gbr", "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\nX0Y0D02*\nX1000Y0D01*\nX5000Y5000D4294967297*\nM02*\n",
          "ERROR: D code out of range: X5000Y5000D4294967297; line:7", "X5." },
    };
    for (const auto& c : cases)
    {
        const juce::File file = dir.getChildFile(c.name);
        ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size()));
        const juce::File out = dir.getChildFile(juce::String(c.name) + ".nc");
        int status = 0;
        const std::string said = Vtrun("import " + Quoted(file) + " -o " + Quoted(out), status);
        EXPECT_EQ(status, 1) << c.name << said;
        EXPECT_EQ(said.rfind(std::string("vtrun import: ") + c.said + "\n", 0), 0u) << c.name << said;
        EXPECT_NE(said.find(file.getFullPathName().toStdString() + ": the import is incomplete: "), std::string::npos)
            << c.name << said;
        const juce::String program = out.loadFileAsString();
        EXPECT_TRUE(program.contains(c.said)) << c.name << program;
        EXPECT_FALSE(program.contains(c.stray)) << c.name << "\n" << program;
    }
}

// Tool changes with length offsets for tools the profile's table does not
// define: the program is written as asked, and its end says which tools the
// G43 lines need; with the tools defined it says nothing.
TEST_F(VtRunImport, ToolChangesForToolsTheTableLacksAreSaid)
{
    const juce::File profile = dir.getChildFile("profile");
    ASSERT_TRUE(profile.createDirectory());
    const juce::File copper = dir.getChildFile("board.gbr");
    ASSERT_TRUE(copper.replaceWithText("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*X100000Y100000D03*\nM02*\n"));
    const juce::File drill = dir.getChildFile("holes.drl");
    ASSERT_TRUE(drill.replaceWithText("M48\nMETRIC\nT1C0.8\nT2C1.0\n%\nT1\nX10000Y10000\nT2\nX20000Y10000\nM30\n"));
    const std::string withProfile = " --profile " + Quoted(profile);
    int status = 0;
    std::string said = Vtrun("import " + Quoted(copper) + withProfile + " --options importGerber_UseToolChange=1 -o "
                                 + Quoted(dir.getChildFile("board.nc")), status);
    EXPECT_EQ(said, "vtrun import: The tool table does not define tool 3, whose length the program's line G43 H3 "
                    "takes: the program can not be run until the tool table defines it.\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dir.getChildFile("board.nc").loadFileAsString().contains("T3 M06\nG43 H3\n"));
    said = Vtrun("import " + Quoted(drill) + withProfile + " --options importNCDrill_UseToolChange=1 -o "
                     + Quoted(dir.getChildFile("holes.nc")), status);
    EXPECT_EQ(said, "vtrun import: The tool table does not define tools 1 and 2, whose lengths the program's G43 "
                    "lines take: the program can not be run until the tool table defines them.\n");
    EXPECT_EQ(status, 0);
    // The check of the program names the line, as the load does.
    said = Vtrun("gcode --check" + withProfile + " " + Quoted(dir.getChildFile("holes.nc")), status);
    EXPECT_EQ(said.rfind("error: Tool 1 is not in the tool table", 0), 0u) << said;
    EXPECT_EQ(status, 1);

    ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText("T1 D0.8 Z-3\nT2 D1 Z-4\nT3 D0.2 Z-5\n"));
    for (const auto& [file, key] : { std::pair<juce::File, const char*>{ copper, "importGerber_UseToolChange=1" },
                                     { drill, "importNCDrill_UseToolChange=1" } })
    {
        said = Vtrun("import " + Quoted(file) + withProfile + " --options " + key + " -o " + Quoted(dir.getChildFile("p.nc")),
                     status);
        EXPECT_EQ(said, "") << key;
        EXPECT_EQ(status, 0) << key;
        said = Vtrun("gcode --check" + withProfile + " " + Quoted(dir.getChildFile("p.nc")), status);
        EXPECT_EQ(said, "ok\n") << key;
    }
}

TEST_F(VtRunImport, FailuresExitWithTheEndState)
{
    int status = 0;
    EXPECT_EQ(Vtrun("import none.csv", status), "vtrun import: none.csv: no such file\n");
    EXPECT_EQ(status, 1);
    Vtrun("import " + Quoted(dir.getChildFile("drawing.xyz")), status);
    EXPECT_EQ(status, 1);
    Vtrun("import " + Quoted(dir.getChildFile("none.csv")) + " --options broken", status);
    EXPECT_EQ(status, 1);
}

TEST_F(VtRunImport, ExportCsvAndDxf)
{
    const juce::File program = ImportTest::DataFile("csv").getChildFile("export_small.nc");
    const juce::File out = dir.getChildFile("rows.csv");
    int status = 0;
    EXPECT_EQ(Vtrun("export " + Quoted(program) + " --to csv -o " + Quoted(out), status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.loadFileAsString(), ImportTest::DataFile("golden").getChildFile("export_small.csv").loadFileAsString());
    const std::string dxf = Vtrun("export " + Quoted(program) + " --to dxf -o " + Quoted(dir.getChildFile("a.dxf")), status);
    EXPECT_EQ(dxf, "");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dir.getChildFile("a.dxf").loadFileAsString().startsWith("999\nVantrello\n"));
}

TEST_F(VtRunImport, DxfAndHpglByTheirExtensions)
{
    ImportTest::DefaultSettings();
    DxfFixture::Text t;
    t.Entities().Line("Cut1", 0, 0, 10, 0).Circle("Cut1", 20, 0, 5).EndSection().Eof();
    const juce::File dxf = dir.getChildFile("drawing.dxf");
    ASSERT_TRUE(dxf.replaceWithText(t.text));
    StringLinesSink expected;
    Dxf2GCodeThread::ConvertText(t.text.data(), t.text.size(), ImportCADOptions::From(SettingsDataInstance),
                                 expected);
    int status = 0;
    EXPECT_EQ(Vtrun("import " + Quoted(dxf), status, false), expected.Joined());
    EXPECT_EQ(status, 0);
    const std::string plot = "IN;SP1;PU0,0;PD400,0;";
    StringLinesSink expectedPlot;
    HPGL2GCodeThread::ConvertText(plot.data(), plot.size(), ImportCADOptions::From(SettingsDataInstance),
                                  expectedPlot);
    for (const char* name : { "plot.plt", "plot.hpgl", "PLOT.HPG" })
    {
        const juce::File f = dir.getChildFile(name);
        ASSERT_TRUE(f.replaceWithText(plot));
        EXPECT_EQ(Vtrun("import " + Quoted(f), status, false), expectedPlot.Joined()) << name;
        EXPECT_EQ(status, 0) << name;
    }
    // A plot or drawing that cannot be read is a failed import.
    EXPECT_EQ(Vtrun("import none.plt", status), "vtrun import: none.plt: no such file\n");
    EXPECT_EQ(Vtrun("import none.dxf", status), "vtrun import: none.dxf: no such file\n");
}

TEST_F(VtRunImport, GerberAndDrillFilesByExtension)
{
    const std::string gerber = "%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*\nX100000Y100000D03*\nX0Y0D02*X50000Y0D01*\nM02*\n";
    const juce::File copper = dir.getChildFile("board.GTL");
    ASSERT_TRUE(copper.replaceWithText(gerber));
    int status = 0;
    std::string expected;
    for (const std::string& l : GerberTest::Convert(gerber)) expected += l + "\n";
    EXPECT_EQ(Vtrun("import " + Quoted(copper), status, false), expected);
    EXPECT_EQ(status, 0);
    // Options come from the settings keys.
    ImportGerberOptions o = GerberTest::Options();
    o.CutModeCenterline = true;
    o.CutModeToolDiameter = 0.3;
    expected.clear();
    for (const std::string& l : GerberTest::Convert(gerber, o)) expected += l + "\n";
    EXPECT_EQ(Vtrun("import " + Quoted(copper) + " --options importGerber_CutModeCenterline=1 importGerber_CutModeToolDiameter=0.3",
                    status, false), expected);

    // A drill file: detected, then imported, as the dialog and the import do.
    const juce::File drill = dir.getChildFile("holes.drl");
    ASSERT_TRUE(drill.replaceWithText("%\nX012500Y037500\nX025000Y037500\nT5\nX050000Y012500\nM30\n"));
    EXPECT_EQ(Vtrun("import " + Quoted(drill), status, false), ImportTest::ReadData("golden/drill_no_tool_table.nc"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Vtrun("import none.gbr", status), "vtrun import: none.gbr: no such file\n");
    EXPECT_EQ(status, 1);
}

// A Gerber drill drawing has a drill file's extension: the drill import
// refuses it with the reason, exits 1 and writes no program (its stroke
// points were once drilled as holes).
TEST_F(VtRunImport, AGerberDrawingGivenToTheDrillImportIsRefused)
{
    const juce::File drawing = dir.getChildFile("board.drd");
    ASSERT_TRUE(drawing.replaceWithText("G04 drill drawing*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\n"
                                        "X100000Y100000D02*\nX120000Y100000D01*\nM02*\n"));
    const juce::File out = dir.getChildFile("board.nc");
    int status = 0;
    const std::string path = drawing.getFullPathName().toStdString();
    EXPECT_EQ(Vtrun("import " + Quoted(drawing) + " -o " + Quoted(out), status),
              "vtrun import: " + path + ": The file is a Gerber drawing, not a drill file (line 1: G04 drill drawing*): "
              "nothing was drilled. Import it as a Gerber file.\nvtrun import: " + path + ": the import failed (state 6)\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(out.exists());
}

TEST_F(VtRunImport, GerberPassesAndFailingScriptsFromTheSettings)
{
    const juce::File copper = dir.getChildFile("pad.gbr");
    ASSERT_TRUE(copper.replaceWithText("%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*X100000Y100000D03*\nM02*\n"));
    int status = 0;
    // The settings key holds a count, not a flag: 1 .. 100. A fraction is no
    // count: the default (one pass) is used, and the load says so.
    for (const auto& [value, contours] : { std::pair<const char*, size_t>{ "3", 3 }, { "0", 1 }, { "2.7", 1 } })
    {
        const std::string program = Vtrun("import " + Quoted(copper) + " --options importGerber_CutModePasses=" + value, status, false);
        EXPECT_EQ(status, 0) << value;
        std::vector<std::string> lines;
        juce::StringArray split;
        split.addLines(juce::String(program));
        for (const juce::String& l : split) lines.push_back(l.toStdString());
        const PcbGeometry::Program cut = PcbGeometry::Replay(lines);
        EXPECT_EQ(cut.plunges.size(), contours) << value;
        const PcbGeometry::Measure m = PcbGeometry::Check(cut, { PcbGeometry::Circle(10, 10, 0.5) }, 1, 1);
        EXPECT_GE(m.nearest, 0.1 - 0.06) << value;
    }

    // A hook that throws fails the import: end state 6, exit status 1, and
    // the script's error says why.
    const juce::File profile = dir.getChildFile("profile");
    ASSERT_TRUE(profile.createDirectory());
    ASSERT_TRUE(profile.getChildFile("Scripts.txt").replaceWithText("function onImportMoveTraverse() { throw new Error('no'); }\n"));
    const juce::File drill = dir.getChildFile("holes.drl");
    ASSERT_TRUE(drill.replaceWithText("M48\nMETRIC\nT1C0.8\n%\nT1\nX10000Y10000\nM30\n"));
    const std::string withProfile = " --profile " + Quoted(profile);
    EXPECT_EQ(Vtrun("import " + Quoted(copper) + withProfile + " --options importGerber_ScriptEnabled=1", status),
              "vtrun import: Script error: Error: no\nvtrun import: " + copper.getFullPathName().toStdString()
                  + ": the import failed (state 6)\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Vtrun("import " + Quoted(drill) + withProfile + " --options importNCDrill_ScriptEnabled=1", status),
              "vtrun import: Script error: Error: no\nvtrun import: " + drill.getFullPathName().toStdString()
                  + ": the import failed (state 6)\n");
    EXPECT_EQ(status, 1);
    // The same without scripts succeeds.
    Vtrun("import " + Quoted(drill) + withProfile, status);
    EXPECT_EQ(status, 0);
    // A script that does not even compile fails the import as well: the
    // program asked for is the one with the script's output.
    ASSERT_TRUE(profile.getChildFile("Scripts.txt").replaceWithText("function onImportHeader( {\n"));
    const std::string said = Vtrun("import " + Quoted(drill) + withProfile + " --options importNCDrill_ScriptEnabled=1", status);
    EXPECT_EQ(said.rfind("vtrun import: Script error: SyntaxError", 0), 0u) << said;
    EXPECT_EQ(status, 1);
}
}
