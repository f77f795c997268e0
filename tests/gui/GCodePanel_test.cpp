// The G-code panel, its simulation bar and its searches on a previewed
// program of the test's own (no window needed).
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/gcodelist/GCodeWordSearch.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace
{
// Runs before the fixture below builds its first panel.
const bool factorySet = [] {
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

/// The 3D view's side: where the marker was put last.
struct MarkerRecorder final : PreviewMarkerView
{
    // Keeps the last call only. A test that expects a hidden marker must know that it was shown
    // before, or that a call was made.
    void SetSimPosition(bool s, const AxisVec& p) override { shown = s; at = p; }
    void RequestRepaint() override {}
    void InvalidateExtents() override {}
    bool shown = false;
    AxisVec at;
};

// The loader and the panel hold pointers to the members declared above them. Members are destroyed
// in reverse order, so the panel goes first and the program after its users; keep this order.
class GCodePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool loaded = (SettingsData::Load(), true);
        (void) loaded;
        // Copied after the one-time load and before a test changes anything, so TearDown can give
        // each test the same settings.
        saved = std::make_unique<SettingsData>(SettingsDataInstance);
        InitCodeTables();
        PreviewMarkerViewInstance = &marker;
        panel.setSize(400, 600);
    }
    void TearDown() override
    {
        // The marker is a member of the fixture, so the global pointer must not outlive it.
        PreviewMarkerViewInstance = nullptr;
        loader.Cancel();
        SettingsDataInstance = *saved;
    }
    // Replaces the program, loads it on the loader's thread and waits, so a test can query the
    // panel straight afterwards. Settings that affect the preview must be set before this call.
    void Build(const std::string& text)
    {
        program.Clear();
        program.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), nullptr);
        loader.Start();
        ASSERT_TRUE(loader.waitForThreadToExit(60000));
        ASSERT_TRUE(loader.IsLoaded()) << loader.GetErrorText();
        // The panel takes up the new state of the loader here; RowsOnlyWhileLoaded makes the same
        // call after clearing it.
        panel.RefreshLines();
    }

    std::unique_ptr<SettingsData> saved;
    MarkerRecorder marker;
    Interpreter::LineListCls program;
    GCode_Loader loader{ &program };
    Comp_GCode panel{ &loader, &program };
};
}

TEST(GCodeWordSearch, MatchesWordsNotSubstrings)
{
    using namespace GCodeWordSearch;
    // Words count by letter and whole number: "m03" is M3, while M30 and M50 are not M3 or M5.
    // Blanks may stand between letter and number, as in "t 12". A letter inside a comment or a
    // parameter name is no word, and a line starting with "/" counts as a comment here.
    const struct { const char* line; bool tool, spindleForward, comment; } cases[] = {
        { "T1 M6", true, false, false },
        { "G0 X1 (T2 M3)", false, false, true },
        { "#<_toolnumber>=3", false, false, false },
        { "t 12", true, false, false },
        { "M30", false, false, false },
        { "M3 S1000", false, true, false },
        { "m03", false, true, false },
        { "M4", false, false, false },
        { "M50 P1", false, false, false },
        { "/T1 M3", false, false, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(HasToolWord(c.line), c.tool) << c.line;
        EXPECT_EQ(HasMWord(c.line, { 3, 5 }), c.spindleForward) << c.line;
        EXPECT_EQ(IsCommentLine(c.line), c.comment) << c.line;
    }
    // Any code of the list may match, in any order; M4 is found as the last one.
    EXPECT_TRUE(HasMWord("M4", { 5, 3, 4 }));
}

TEST_F(GCodePanelTest, RowsOnlyWhileLoaded)
{
    EXPECT_EQ(panel.GetLineCount(), 0);
    Build("G1 X1 F100\nG1 Y1\nM2\n");
    EXPECT_EQ(panel.GetLineCount(), 3);
    // Only the loader is cleared. The program still has its text, so the row count follows the
    // loaded state and not the text.
    loader.Clear();
    panel.RefreshLines();
    EXPECT_EQ(panel.GetLineCount(), 0);
}

TEST_F(GCodePanelTest, SelectingALineShowsItsEndInProgramCoordinates)
{
    // Set before Build, so the path is drawn shifted by 100. The marker then stands at 110 while
    // the panel shows 110 - 100 = 10.
    SettingsDataInstance.displayAxisOrigin[0] = 100.0;
    Build("G1 X10 F100\nG1 Y10\n(c)\nM2\n");
    // The first line is a line like any other.
    panel.SelectNextLine();
    // With nothing selected before, the next line is row 0.
    EXPECT_EQ(panel.GetSelectedRow(), 0);
    EXPECT_EQ(panel.GetSelectedPosition().X(), 10.0);
    EXPECT_TRUE(marker.shown);
    EXPECT_EQ(marker.at.X(), 110.0);   // the marker stands on the drawn path
    // Row 2 is a comment without motion, so it shows where the line above it ended.
    panel.SelectRow(2);
    EXPECT_EQ(panel.GetSelectedPosition().Y(), 10.0);
    // The slider follows the path, not the rows: all motion is done by row 2, which gives 1.0,
    // where counting rows would give 3 / 4.
    EXPECT_NEAR(panel.GetSim().GetPosition(), 1.0, 1e-6);
}

TEST_F(GCodePanelTest, LinesWithoutMotionFarBelowHideTheMarker)
{
    // A line limit leaves the lines after it without ranges.
    SettingsDataInstance.displayLineLimit = 2;
    std::string text = "G1 X10 F100\nG1 Y5\n";
    for (int i = 0; i < 70; ++i) text += "(comment " + std::to_string(i) + ")\n";
    Build(text + "M2\n");
    // Row 30 is 29 rows below the last motion line, row 1, and still finds it. Row 61 is 60 rows
    // below and does not.
    panel.SelectRow(30);   // looks back to the motion line
    EXPECT_TRUE(marker.shown);
    EXPECT_EQ(panel.GetSelectedPosition().X(), 10.0);
    panel.SelectRow(61);   // too far below it
    EXPECT_FALSE(marker.shown);
    // Without a path position the slider falls back to the row's share of the program: row 61 is
    // the 62nd of 73 lines, about 0.85.
    EXPECT_NEAR(panel.GetSim().GetPosition(), 62.0 / panel.GetLineCount(), 1e-6);
}

TEST_F(GCodePanelTest, ALineThatRanTwiceHidesTheMarker)
{
    // #1 takes the values 0 and 1, so row 2 ends once at X0 Y5 and once at X1 Y6. There is no
    // single end to show, hence the hidden marker and the NaN position.
    Build("#1=0\no1 while [#1 LT 2]\nG1 X[#1] Y[#1+5] F100\nG0 Z[#1+1]\n#1=[#1+1]\no1 endwhile\nM2\n");
    panel.SelectRow(2);
    EXPECT_FALSE(marker.shown);
    EXPECT_TRUE(std::isnan(panel.GetSelectedPosition().X()));
}

TEST_F(GCodePanelTest, SliderPutsTheToolInsideAMoveAndSelectsItsLine)
{
    Build("G1 X1 F100\nG1 X1 Y10 Z-2\nM2\n");
    panel.GetSim().Simulate(0.5);   // half the path: inside line 1's move
    EXPECT_EQ(panel.GetSelectedRow(), 1);
    ASSERT_TRUE(marker.shown);
    const double d = std::sqrt(104.0) / 2.0;   // half of line 1's length
    EXPECT_NEAR(marker.at.Y(), d * 10.0 / std::sqrt(104.0), 1e-4);
    EXPECT_NEAR(marker.at.Z(), -d * 2.0 / std::sqrt(104.0), 1e-4);
    panel.GetSim().Simulate(0.0);   // the first point, line 0
    EXPECT_EQ(panel.GetSelectedRow(), 0);
    EXPECT_TRUE(marker.shown);
    EXPECT_EQ(marker.at.X(), 1.0);
}

TEST_F(GCodePanelTest, SliderOnAnEmptyPreviewHidesTheTool)
{
    Build("(nothing)\nM2\n");
    // Set to true first, so the check passes only if Simulate really hides the marker.
    marker.shown = true;
    panel.GetSim().Simulate(0.7);
    EXPECT_FALSE(marker.shown);
}

TEST_F(GCodePanelTest, Bookmarks)
{
    Build("G1 X1 F100\nG1 Y1\nG1 X2\nG1 Y2\nG1 X3\nM2\n");
    // Both getters also give 0 when nothing is bookmarked, so 0 alone does not tell that row 0 is
    // marked.
    EXPECT_EQ(panel.GetFirstBookmark(), 0);
    panel.BookmarkRange(1, 2);
    panel.SelectRow(3);
    panel.ToggleBookmarks();
    EXPECT_EQ(panel.GetFirstBookmark(), 1);
    EXPECT_EQ(panel.GetLastBookmark(), 3);
    panel.SelectRow(0);
    panel.SelectNextBookmark();
    EXPECT_EQ(panel.GetSelectedRow(), 1);
    panel.SelectNextBookmark();
    // The step from row 1 lands on row 3 without stopping at row 2.
    EXPECT_EQ(panel.GetSelectedRow(), 3);
    panel.SelectNextBookmark();
    // Past the last bookmark the selection stays where it is and does not wrap to the first.
    EXPECT_EQ(panel.GetSelectedRow(), 3);
    panel.SelectPreviousBookmark();
    EXPECT_EQ(panel.GetSelectedRow(), 1);
    // Toggling works on the selected row, here row 1, and takes away a bookmark that is already
    // there.
    panel.ToggleBookmarks();
    EXPECT_FALSE(panel.IsBookmarked(1));
    panel.ClearBookmarks();
    EXPECT_EQ(panel.GetLastBookmark(), 0);
}

TEST_F(GCodePanelTest, SearchesFindWordsAndBlocks)
{
    Build("G1 X1 F100\n"        // 0
          "T1 M6\n"             // 1
          "M4 S100\n"           // 2
          "#<_toolnumber>=2\n"  // 3
          "G1 Y1\n"             // 4
          "M30\n");             // 5
    // The search starts below the given row, so -1 includes row 0. As a result, -1 means nothing
    // was found.
    EXPECT_EQ(panel.FindNextToolWord(-1), 1);
    EXPECT_EQ(panel.FindNextToolWord(1), -1);
    // Backward searches return the found row plus 1: the tool word is in row 1.
    EXPECT_EQ(panel.FindPreviousToolWord(4), 2);   // row + 1
    EXPECT_EQ(panel.FindNextSpindleWord(-1), -1);  // M4 and M30 are no forward spindle words
    // Row 2 plus 1: the backward search accepts M4, which the forward search above passes over.
    EXPECT_EQ(panel.FindPreviousSpindleWord(5), 3);
    panel.SelectRow(0);
    panel.SelectNextToolChange();
    EXPECT_EQ(panel.GetSelectedRow(), 1);
    panel.SelectRow(4);
    // From row 4 the block reaches up to "T1 M6" in row 1 and, with no later tool change, down to
    // the last row, 5.
    panel.BookmarkToolBlock();   // from the tool change above to the end
    EXPECT_EQ(panel.GetFirstBookmark(), 1);
    EXPECT_EQ(panel.GetLastBookmark(), 5);
}
