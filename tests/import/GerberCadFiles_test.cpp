// Boards as CAD tools write them: statements that describe the image without
// changing it are noted in the program but leave the import whole, while
// statements whose effect is not applied still make it incomplete; arcs whose
// centre the writer rounded coarser than their ends are drawn, and arcs that
// are plainly wrong stay refused, named by their line either way.
#include "GerberTestSupport.h"
#include "import/ImportReport.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
using GerberTest::Lines;

/// A converted board and what the run's report made of it.
struct Imported
{
    explicit Imported(const std::string& text)
    {
        ImportTest::DefaultSettings();
        Gerber2GCode g;
        ImportReport report(&out);
        g.SetOutput(&report);
        const bool converted = g.ConvertText(GerberTest::Options(), text.data(), text.size());
        state = report.EndState(converted, false);
        said = report.Text(converted, false);
    }
    bool Has(const std::string& line) const { return std::find(out.lines.begin(), out.lines.end(), line) != out.lines.end(); }
    StringLinesSink out;
    int state = 0;
    std::string said;   // what the window shows; empty: the import is whole
};

/// The head of a copper layer in inches, 2.5 format, as older tools write
/// it, with `extra` among its parameters; then a pad and a track.
std::string InchBoard(const std::string& extra)
{
    return "G04 Bottom copper*\n"
           "%FSLAX25Y25*%\n"
           "%MOIN*%\n" + extra +
           "%IPPOS*%\n"
           "%LPD*%\n"
           "%ADD10C,0.06000*%\n"
           "%ADD11C,0.01000*%\n"
           "D10*\n"
           "X100000Y100000D03*\n"
           "D11*\n"
           "X100000Y100000D02*\n"
           "X200000Y100000D01*\n"
           "M02*\n";
}
}

TEST(GerberCadFiles, StatementsThatChangeNothingAreNotedAndLeaveTheImportWhole)
{
    const struct
    {
        const char* statements;
        const char* note;   // the line the program holds for it, as always
        bool whole;
    } cases[] = {
        { "%ICAS*%\n", ";Unsupported & deprecated code IC; line:4", true },
        { "%TF.FileFunction,Copper,L2,Bot*%\n%TA.AperFunction,Conductor*%\n%TD*%\n",
          ";Unsupported & deprecated code TF; line:4", true },
        { "%SRX1Y1I0.00000J0.00000*%\n", ";Unsupported code SR; line:4", true },
        { "%IOA0B0*%\n", ";Unsupported & deprecated code IO", true },
        { "%PFFILM1*%\n", ";Unsupported & deprecated code PF", true },
        { "%LMN*%\n%LR0*%\n%LS1.0*%\n", ";Unsupported & deprecated code LM; line:4", true },
        // Their effect is not applied: the board is not the file's.
        { "%SRX3Y2I1.0J1.0*%\n", ";Unsupported code SR; line:4", false },
        { "%IPNEG*%\n", ";Unsupported & deprecated code IP; line:4", false },
        { "%MIA1B0*%\n", ";Unsupported & deprecated code MI; line:4", false },
        { "%OFA0.5B0*%\n", ";Unsupported & deprecated code OF; line:4", false },
        { "%IOA1B0*%\n", ";Unsupported & deprecated code IO", false },
        { "%LR45*%\n", ";Unsupported & deprecated code LR; line:4", false },
        // A value not read whole may be anything: taken as an effect.
        { "%SFA1e3B1*%\n", ";Unsupported & deprecated code SF", false },
    };
    for (const auto& c : cases)
    {
        const Imported board(InchBoard(c.statements));
        EXPECT_TRUE(board.Has(c.note)) << c.statements << board.out.Joined();
        EXPECT_EQ(board.state, 5) << c.statements;
        EXPECT_EQ(board.said.empty(), c.whole) << c.statements << board.said;
        // The copper is imported either way.
        EXPECT_FALSE(GerberTest::Starting(board.out.lines, "G01 X").empty()) << c.statements;
    }
    // A note among a real loss: the window names the loss, not the note.
    const Imported both(InchBoard("%ICAS*%\n%KO*%\n"));
    EXPECT_NE(both.said.find("1 statement was skipped or not fully read; the first: Unsupported & deprecated code KO"),
              std::string::npos)
        << both.said;
}

// The arc of a copper ring as a CAD tool wrote it, inches 2.3: the centre
// from I and J lies 0.810 mm from the start and 0.864 mm from the end (the
// 0.053 mm between them was refused as no arc, and the ring went missing).
TEST(GerberCadFiles, AnArcWithARoundedCentreIsDrawnFromItsStartToItsEnd)
{
    const std::string text = "%FSLAX23Y23*%\n%MOIN*%\n%ADD12C,0.010*%\nD12*\n"
                             "X2642Y1577D02*\n"
                             "G03*\n"
                             "X2703Y1560I27J-17D01*\n"
                             "M02*\n";
    ImportTest::DefaultSettings();
    Gerber2GCode g;
    StringLinesSink lines;
    ImportReport report(&lines);
    g.SetOutput(&report);
    ASSERT_TRUE(g.Read(GerberTest::Options(), text.data(), text.size()));
    ASSERT_EQ(g.Elements().size(), 1u);
    const GerberElement& ring = *g.Elements()[0];
    const double cx = 2.669 * 25.4, cy = 1.560 * 25.4;
    ASSERT_GT(ring.GetPointCount(), 10);
    // Every point but the last on the start's circle, turning
    // counter-clockwise; the last is the target.
    for (int k = 0; k + 1 < ring.GetPointCount(); ++k)
        EXPECT_NEAR(GerberTest::Radius(ring.points[k].x, ring.points[k].y, cx, cy), 0.0254 * std::sqrt(1018.0), 1e-9) << k;
    EXPECT_NEAR(ring.points.back().x, 2.703 * 25.4, 1e-9);
    EXPECT_NEAR(ring.points.back().y, 1.560 * 25.4, 1e-9);
    const Point3& a = ring.points[1];
    const Point3& b = ring.points[2];
    EXPECT_GT((a.x - cx) * (b.y - cy) - (a.y - cy) * (b.x - cx), 0) << "not counter-clockwise";
    // Named by its line, and no loss: the import is whole.
    EXPECT_EQ(lines.lines, (Lines{ "%", ";Arc end 0.053 mm off the circle through its start, drawn to its end; line:7" }));
    EXPECT_EQ(report.MessageCount(), 0);
}

TEST(GerberCadFiles, ArcsThatArePlainlyWrongStayRefusedByTheirLine)
{
    const std::string head = "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.200*%\n%ADD11C,0.050*%\nG75*\n";
    const char* const refused = ";ERROR: Arc with a centre not as far from its end as from its start; line:";
    const struct
    {
        const char* what;
        std::string text;
        bool drawn;
    } cases[] = {
        // Radii 0.255 and 0.136 mm: no rounding makes one of the other.
        { "radii 0.255 and 0.136", head + "D10*\nX0Y0D02*\nG03X391Y0I255J0D01*\n", false },
        // The centre is the arc's own end point.
        { "centre on the end", head + "D10*\nX0Y0D02*\nG03X500Y0I500J0D01*\n", false },
        // Within a tenth of the radius (2 mm), but wider than the 0.05 mm
        // track: the copper would have a step.
        { "step wider than the track", head + "D11*\nX0Y0D02*\nG03X4150Y0I2000J0D01*\n", false },
        // The same on the 0.2 mm track is covered by it.
        { "step within the track", head + "D10*\nX0Y0D02*\nG03X4150Y0I2000J0D01*\n", true },
        // A region's contour has no track width: the tenth alone limits it.
        { "region contour", head + "D11*\nG36*\nX0Y0D02*\nG03X4150Y0I2000J0D01*\nG01X0Y0D01*\nG37*\n", true },
    };
    for (const auto& c : cases)
    {
        const Imported board(c.text + "M02*\n");
        const Lines errors = GerberTest::Starting(board.out.lines, refused);
        EXPECT_EQ(errors, c.drawn ? Lines{} : Lines{ std::string(refused) + "8" }) << c.what << board.out.Joined();
        EXPECT_EQ(!GerberTest::Starting(board.out.lines, ";Arc end ").empty(), c.drawn) << c.what;
        EXPECT_EQ(board.said.empty(), c.drawn) << c.what << board.said;
    }
}
