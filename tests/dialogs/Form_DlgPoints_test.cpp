// The points dialog fits the transformation to measured pairs; refused fits
// say why and change nothing; the point file goes through a rename.
#include "DialogTestSupport.h"
#include "SizeLimitedChild.h"
#include "dialogs/Form_DlgPoints.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "settings/widgets/MyComboBox.h"
#include <juce_core/juce_core.h>

using DialogTest::Map;

namespace
{
struct PointsDialog : DialogTest::GlobalInterpreter
{
    // Only supplies a unique path; SetUp creates a folder at that path instead of a file.
    juce::TemporaryFile tmp;
    juce::File dir;

    void SetUp() override
    {
        GlobalInterpreter::SetUp();
        dir = tmp.getFile();
        ASSERT_TRUE(dir.createDirectory());
    }
    void TearDown() override
    {
        // The folder still holds the files written by a test, so it has to be removed together
        // with its contents.
        dir.deleteRecursively();
        GlobalInterpreter::TearDown();
    }
    // Hands the accept button to the click handler directly, without a shown window.
    void Ok(Form_DlgPoints& d) { d.buttonClicked(&d.GetAcceptButton()); }
};
}

// Destinations: the sources turned by 90 degrees and moved by (10, 5).
TEST_F(PointsDialog, ThreePairsFitAndComposeTheMap)
{
    Form_DlgPoints d;
    // Each pair reads source x, source y, destination x, destination y.
    d.GetPairs() = {{0, 0, 10, 5}, {1, 0, 10, 6}, {0, 1, 9, 5}};
    Ok(d);
    EXPECT_TRUE(d.GetLastMessage().isEmpty()) << d.GetLastMessage();
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultAccepted);
    // The map is (x, y) to (10 - y, 5 + x), so (2, 3) gives 10 - 3 = 7 and 5 + 2 = 7. The point is
    // not among the pairs, which shows that the whole map was fitted.
    const auto p = Map(Transform(), 2, 3);
    EXPECT_NEAR(p.first, 7, 1e-9);
    EXPECT_NEAR(p.second, 7, 1e-9);
}

TEST_F(PointsDialog, TooFewOrCollinearPairsAreRefusedWithAMessage)
{
    // No pairs, two pairs, and three with sources on the line y = x. A fit needs three sources
    // that do not lie on one line.
    const std::vector<PointPair> cases[] = {
        {},
        {{0, 0, 1, 1}, {1, 0, 2, 1}},
        {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}},
    };
    for (const auto& pairs : cases)
    {
        SCOPED_TRACE(pairs.size());
        Form_DlgPoints d;
        d.GetPairs() = pairs;
        Ok(d);
        EXPECT_FALSE(d.GetLastMessage().isEmpty());
        EXPECT_EQ(d.GetCloseResult(), 0);
        // The transform is shared with the running interpreter, so a refused fit must leave it at
        // identity.
        EXPECT_FALSE(Transform().IsNonIdentity());
    }
}

TEST_F(PointsDialog, InchPairsAreFittedInMillimetres)
{
    SettingsDataInstance.units = 1;
    Form_DlgPoints d;
    d.GetPairs() = {{0, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 1}};    // a shift of one inch
    Ok(d);
    // The entered shift of 1 inch has to reach the transform as 25.4, because the program
    // coordinates are in millimetres.
    EXPECT_NEAR(Map(Transform(), 0, 0).first, 25.4, 1e-9);
}

TEST_F(PointsDialog, EditsAddUpdateAndDelete)
{
    Form_DlgPoints d;
    d.buttonClicked(&d.GetAdd());
    d.buttonClicked(&d.GetAdd());
    ASSERT_EQ(d.GetPairs().size(), 2u);
    // Column 1 is the source x and column 4 the destination y. A comma is accepted as decimal
    // separator, so "1,5" becomes 1.5.
    d.SetCellValue(0, 1, "1,5");
    d.SetCellValue(0, 4, "-2");
    EXPECT_EQ(d.GetPairs()[0].sx, 1.5);
    EXPECT_EQ(d.GetPairs()[0].dy, -2.0);
    d.GetTable().selectRow(0);
    // Given a value other than zero so that the zero choice below has something to clear.
    d.GetPairs()[0].dx = 4;
    // Choosing an entry does nothing by itself; the Update button applies both boxes to the
    // selected row.
    d.GetDestinationBox().setSelectedId(Form_DlgPoints::Zero, juce::dontSendNotification);
    d.buttonClicked(&d.GetUpdate());
    EXPECT_EQ(d.GetPairs()[0].sx, 1.5);     // source "---" keeps its values
    EXPECT_EQ(d.GetPairs()[0].dx, 0.0);
    EXPECT_EQ(d.GetPairs()[0].dy, 0.0);
    // Without a controller the position source keeps the side as it was.
    d.GetSourceBox().setSelectedId(Form_DlgPoints::Position, juce::dontSendNotification);
    d.buttonClicked(&d.GetUpdate());
    EXPECT_EQ(d.GetPairs()[0].sx, 1.5);
    d.GetTable().selectRow(1);
    d.buttonClicked(&d.GetDelete());
    EXPECT_EQ(d.GetPairs().size(), 1u);
    // After the last row is deleted the selection moves to the row that remains, so a further edit
    // has a target.
    EXPECT_EQ(d.GetTable().getSelectedRow(), 0);
}

TEST_F(PointsDialog, PointFilesRoundTripAndOddLinesAreSkipped)
{
    Form_DlgPoints d;
    // The file keeps six decimals, so 1e-7 is written as 0.000000 and is lost in the round trip.
    d.GetPairs() = {{1, 2, 3, 4}, {-0.5, 0, 1e-7, 100}};
    // A name without an extension gets .txt, while one that has its own, such as p.pts below,
    // keeps it.
    ASSERT_TRUE(d.SavePairs(dir.getChildFile("pairs")));
    const juce::File saved = dir.getChildFile("pairs.txt");
    EXPECT_EQ(saved.loadFileAsString(),
              "1.000000 2.000000 3.000000 4.000000\n-0.500000 0.000000 0.000000 100.000000\n");
    ASSERT_TRUE(d.SavePairs(dir.getChildFile("p.pts")));
    EXPECT_TRUE(dir.getChildFile("p.pts").existsAsFile());

    // Of the added lines only "7 8 9 10 " counts, in spite of its trailing space. The two note
    // lines and those with five or two numbers are skipped, so 2 + 1 = 3 pairs are loaded.
    ASSERT_TRUE(saved.appendText("; note\n/ 1 2 3 4\n1 2 3 4 5\n7 8 9 10 \n5 6\n"));
    Form_DlgPoints fresh;
    ASSERT_TRUE(fresh.LoadPairs(saved));
    ASSERT_EQ(fresh.GetPairs().size(), 3u);
    EXPECT_EQ(fresh.GetPairs()[1].sx, -0.5);
    EXPECT_EQ(fresh.GetPairs()[2].dy, 10.0);
    // A failed load also empties the list, so the three pairs loaded before do not remain.
    EXPECT_FALSE(fresh.LoadPairs(dir.getChildFile("missing.txt")));
    EXPECT_TRUE(fresh.GetPairs().empty());
}

// A point file that cannot be written whole (a full disk, here a size limit)
// is reported, and the file there before stays as it was.
TEST_F(PointsDialog, APointFileThatCannotBeWrittenWholeKeepsTheOldOne)
{
    Form_DlgPoints d;
    // Each line takes at least 36 bytes, so 200 pairs need over 7200 and cannot fit within the
    // limit of 2048 used below.
    for (int i = 0; i < 200; ++i) d.GetPairs().push_back({ (double) i, 2, 3, 4 });
    const juce::File file = dir.getChildFile("p.txt");
    ASSERT_TRUE(file.replaceWithText("0 0 1 1\n", false, false, "\n"));
    EXPECT_FALSE(SizeLimitedChild::Run(2048, [&] { return d.SavePairs(file); }));
    EXPECT_EQ(file.loadFileAsString(), juce::String("0 0 1 1\n"));
    // The old file must be the only one left: a partly written temporary file may not stay behind
    // in the folder.
    EXPECT_EQ(dir.getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(PointsDialog, CancelChangesNothing)
{
    Form_DlgPoints d;
    // The same pairs are accepted in the first test, so the unchanged transform is due to Cancel
    // and not to a refused fit.
    d.GetPairs() = {{0, 0, 10, 5}, {1, 0, 10, 6}, {0, 1, 9, 5}};
    d.buttonClicked(&d.GetCancelButton());
    EXPECT_EQ(d.GetCloseResult(), DialogFrame::resultCancelled);
    EXPECT_FALSE(Transform().IsNonIdentity());
}
