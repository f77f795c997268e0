// The warp dialog loads a height-map grid into the global interpreter's
// transformation, where it corrects Z; Cancel gives back the grid it found.
#include "DialogTestSupport.h"
#include "dialogs/Form_DlgWarp.h"
#include "interpreter/geometry/ProgramTransform.h"
#include <juce_core/juce_core.h>

using DialogTest::UserSets;

namespace
{
struct WarpDialog : DialogTest::GlobalInterpreter
{
    juce::TemporaryFile file{".txt"};

    juce::File Grid(const char* text)
    {
        EXPECT_TRUE(file.getFile().replaceWithText(text));
        return file.getFile();
    }
};

// A tilted plane z = 0.1 x + 0.2 y, with lines the reader must pass over.
const char* const planeGrid = "; corners\nX0 Y0 Z0\nx10 y0 z1\n/ skipped\nX0  Y10 Z2 comment\n10 20\nY10 X10 Z3\n";
}

TEST_F(WarpDialog, ReadsGridLines)
{
    using L = Form_DlgWarp::GridLine;
    struct Case { const char* line; L read; double x, y, z, a; };
    const Case cases[] = {
        {"X10 Y20 Z-0.5", L::point, 10, 20, -0.5, 0},
        {"x1   a45 junk", L::point, 1, 0, 0, 45},
        {"X1e-999 Y2", L::point, 0, 2, 0, 0},   // too small to tell from 0
        {"X0  Y10 Z2 comment", L::point, 0, 10, 2, 0},   // "comment" holds no number
        {"10 20", L::unreadable, 0, 0, 0, 0},
        {"x,y,z", L::unreadable, 0, 0, 0, 0},
        {"10.5,20,0.25", L::unreadable, 0, 0, 0, 0},
        {"X10,Y20,Z0.5", L::unreadable, 0, 0, 0, 0},   // not X10 alone
        {"X1\tY2\tZ3", L::unreadable, 0, 0, 0, 0},
        {"X1 Y2 Z3\r", L::point, 1, 2, 3, 0},
        {"   ", L::none, 0, 0, 0, 0},
        {";X1 Y2", L::none, 0, 0, 0, 0},
        {"/X1", L::none, 0, 0, 0, 0},
        {"", L::none, 0, 0, 0, 0},
        {"X1 Y2 Z1e999", L::outOfRange, 0, 0, 0, 0},
        {"x5e555", L::outOfRange, 0, 0, 0, 0},
        {"X1 Y2 Z-inf", L::outOfRange, 0, 0, 0, 0},
        {"Xnan Y2 Z0", L::outOfRange, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        AxisVec p;
        ASSERT_EQ(Form_DlgWarp::ParseLine(c.line, p), c.read);
        if (c.read != L::point) continue;
        EXPECT_EQ(p.Get(0), c.x);
        EXPECT_EQ(p.Get(1), c.y);
        EXPECT_EQ(p.Get(2), c.z);
        EXPECT_EQ(p.Get(3), c.a);
        EXPECT_EQ(p.Get(8), 0.0);
    }
}

// A height beyond the range of numbers would move the tool to infinity: the
// line is no point, and the load says how many such lines it passed over.
TEST_F(WarpDialog, PointsOutOfRangeAreSkippedAndCounted)
{
    Form_DlgWarp d;
    ASSERT_TRUE(d.LoadGrid(Grid("X0 Y0 Z0\nX10 Y0 Z1e999\nX10 Y0 Z1\nX0 Y10 Znan\nX0 Y10 Z2\nX10 Y10 Z3\n")));
    EXPECT_EQ(d.GetCountText(), "Count: 4");
    EXPECT_EQ(d.GetSkippedLines(), 2);
    EXPECT_EQ(d.GetFirstSkippedLine(), 2);
    double correction = 0;
    ASSERT_EQ(Transform().GetWarpOffset(Point3{5, 5, 0}, correction), 1);
    EXPECT_NEAR(correction, 1.5, 1e-9);
    ASSERT_TRUE(d.LoadGrid(Grid(planeGrid)));
    EXPECT_EQ(d.GetSkippedLines(), 0);
}

// A file of another kind (a CSV of x,y,z columns) reads no point: the load
// says how many points it read, which line it could not, and that the warp
// stays without effect; the count tells the switched-on warp is idle.
TEST_F(WarpDialog, AFileOfAnotherKindSaysWhatWasAndWasNotRead)
{
    Form_DlgWarp d;
    const juce::File csv = Grid("x,y,z\n0,0,0\n10,0,0.5\n0,10,1\n");
    ASSERT_TRUE(d.LoadGrid(csv));
    EXPECT_EQ(Transform().GetWarpPointCount(), 0);
    EXPECT_EQ(d.GetUnreadableLines(), 4);
    EXPECT_EQ(d.GetFirstUnreadableLine(), 1);
    const juce::String report = d.LoadReport(csv, true);
    EXPECT_TRUE(report.contains("Points read: 0")) << report;
    EXPECT_TRUE(report.contains(": 4 (line 1: \"x,y,z\")")) << report;
    EXPECT_TRUE(report.contains("at least 3 points")) << report;
    if (interp->state.modal.warpEnabled != 1) d.buttonClicked(&d.GetEnableButton());
    EXPECT_EQ(d.GetEnableButton().getButtonText(), "DlgWarp/Disable");
    EXPECT_EQ(d.GetCountText(), "Count: 0 (inactive)");

    // A good grid says nothing and makes the warp work.
    ASSERT_TRUE(d.LoadGrid(Grid("; corners\nX0 Y0 Z0\nX10 Y0 Z1\n\nX0 Y10 Z2\n")));
    EXPECT_EQ(d.LoadReport(file.getFile(), true), "");
    EXPECT_EQ(d.GetCountText(), "Count: 3");
    // Half a grid says what was left out.
    ASSERT_TRUE(d.LoadGrid(Grid("X0 Y0 Z0\nX10,Y0,Z1\nX0 Y10 Z1e999\nX10 Y10 Z3\nX5 Y5 Z1\n")));
    const juce::String partial = d.LoadReport(file.getFile(), true);
    EXPECT_TRUE(partial.contains("Points read: 3")) << partial;
    EXPECT_TRUE(partial.contains(": 1 (line 2: \"X10,Y0,Z1\")")) << partial;
    EXPECT_TRUE(partial.contains("out of range were skipped: 1 (line 3)")) << partial;
    EXPECT_FALSE(partial.contains("at least 3")) << partial;
    EXPECT_TRUE(d.LoadReport(juce::File("/nonexistent/grid.txt"), false).startsWith("The file could not be read")) ;
}

TEST_F(WarpDialog, ALoadedGridCorrectsAKnownPoint)
{
    Form_DlgWarp d;
    ASSERT_TRUE(d.LoadGrid(Grid(planeGrid)));
    EXPECT_EQ(d.GetCountText(), "Count: 4");
    EXPECT_EQ(d.GetTable().getNumRows(), 4);
    double correction = 0;
    ASSERT_EQ(Transform().GetWarpOffset(Point3{5, 5, 0}, correction), 1);
    EXPECT_NEAR(correction, 1.5, 1e-9);
    d.buttonClicked(&d.GetAcceptButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    EXPECT_EQ(Transform().GetWarpPointCount(), 4);
}

TEST_F(WarpDialog, CancelRestoresTheGridAndResolutionItFound)
{
    AxisVec p;
    for (double x : {0.0, 10.0, 20.0})
        Transform().AddWarpPoint(p.SetXYZ(x, x / 2, -1));
    const double resolution = SettingsDataInstance.transWarpRes;
    Form_DlgWarp d;
    UserSets(d.GetResolution(), 7.5);
    EXPECT_EQ(SettingsDataInstance.transWarpRes, 7.5);
    ASSERT_TRUE(d.LoadGrid(Grid(planeGrid)));
    d.buttonClicked(&d.GetCancelButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultCancelled);
    EXPECT_EQ(SettingsDataInstance.transWarpRes, resolution);
    ASSERT_EQ(Transform().GetWarpPointCount(), 3);
    EXPECT_EQ(Transform().GetWarpPoint(2).Get(0), 20.0);
    EXPECT_EQ(Transform().GetWarpPoint(2).Get(2), -1.0);
}

TEST_F(WarpDialog, ResetEmptiesAndEnableFollowsTheWarpFlagOnly)
{
    Form_DlgWarp d;
    ASSERT_TRUE(d.LoadGrid(Grid(planeGrid)));
    d.buttonClicked(&d.GetResetButton());
    EXPECT_EQ(Transform().GetWarpPointCount(), 0);
    // An empty grid under a switched-on warp is said to do nothing.
    auto count = [&] { return interp->state.modal.warpEnabled == 1 ? "Count: 0 (inactive)" : "Count: 0"; };
    EXPECT_EQ(d.GetCountText(), count());
    const int transform = interp->state.modal.transformEnabled;
    const int warp = interp->state.modal.warpEnabled;
    d.buttonClicked(&d.GetEnableButton());
    EXPECT_NE(interp->state.modal.warpEnabled, warp);
    EXPECT_EQ(interp->state.modal.transformEnabled, transform);
    EXPECT_EQ(d.GetEnableButton().getButtonText(),
              interp->state.modal.warpEnabled == 1 ? "DlgWarp/Disable" : "DlgWarp/Enable");
    EXPECT_EQ(d.GetCountText(), count());
}

TEST_F(WarpDialog, AMissingFileLeavesTheGridEmpty)
{
    AxisVec p;
    for (double x : {0.0, 10.0, 20.0}) Transform().AddWarpPoint(p.SetXYZ(x, 1, 0));
    Form_DlgWarp d;
    EXPECT_FALSE(d.LoadGrid(juce::File("/nonexistent/grid.txt")));
    EXPECT_EQ(Transform().GetWarpPointCount(), 0);
}
