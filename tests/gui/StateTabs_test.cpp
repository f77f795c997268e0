// The state view: the active-code rows from the interpreter's modal state,
// the lamp rows against the controller's live status, the user pages read
// from the profile's panel files and the tab choice kept in the settings.
#include "controller/ControllerStatus.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "gui/panels/Comp_StateTab.h"
#include "gui/panels/Comp_ValueIOExtIn.h"
#include "gui/panels/Comp_ValueIOJog.h"
#include "gui/panels/Comp_ValueIOOutput.h"
#include "interpreter/state/ModalState.h"
#include <gtest/gtest.h>

namespace
{
// Checks the state view from the code strings up to the tabs. The strings come from static
// functions fed with a hand-built ModalState, and the lamps from small subclasses that hand a
// ControllerStatus straight to the row, so neither needs a running controller. The tab tests write
// panel files into a temporary folder and set the settings before they build Comp_StateTab, which
// reads both on construction. The fixture restores the settings and deletes the folder afterwards.
struct StateTabs : ::testing::Test
{
    SettingsData saved = SettingsDataInstance;
    juce::TemporaryFile temp;
    juce::File folder;
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        folder = temp.getFile();
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override
    {
        SettingsDataInstance = saved;
        folder.deleteRecursively();
    }
    static void Show(juce::Component& c, int w, int h)
    {
        c.setSize(w, h);
        c.addToDesktop(0);
        c.setVisible(true);
    }
};

// Starts from all zeros and sets the two fields for which zero will not do: coordinate system 1
// stands for G54, and tool -1 means no tool, which keeps the T word out of the text.
ModalState Modal()
{
    ModalState m {};
    m.coordSystem = 1;
    m.currentTool = -1;
    return m;
}

// A unit conversion that changes nothing, for the cases in millimetres; the pointer is the
// callback's context and is not used.
double Same(double v, const void*) { return v; }

// Lets a test colour the lamps from a status of its own.
struct OutputRow : Comp_ValueIOOutput
{
    void ShowStatus(const ControllerStatus& s) { Show(s, s.statusValid); }
};
struct JogRow : Comp_ValueIOJog
{
    void ShowStatus(const ControllerStatus& s) { Show(s, s.statusValid); }
};
}

TEST(CodeRows, GCodesListOneCodePerGroup)
{
    // Motion and tool offset codes are stored times ten: 10 is G01, 382 is G38.2 and 441 is G44.1.
    // Planes 0, 1 and 2 are G17, G19 and G18; feed modes 0, 1 and 2 are G94, G93 and G95.
    // Coordinate system 6 is plain G59, while 9 needs the P word. The last case shows that a
    // motion of -1, a feed mode of 7 and a tool offset of 0 add no code at all.
    struct Case { int motion, coord, plane, feed, toolOffset; const char* text; } cases[] = {
        { 10, 1, 0, 0, 490, "G01 G08 G15 G17 G21 G40 G49 G54 G64 G90 G90.1 G90.2 G94 G97 G99 " },
        { 0, 6, 2, 1, 430, "G00 G08 G15 G18 G21 G40 G43 G59 G64 G90 G90.1 G90.2 G93 G97 G99 " },
        { 382, 9, 1, 2, 441, "G38.2 G08 G15 G19 G21 G40 G44.1 G59 P9 G64 G90 G90.1 G90.2 G95 G97 G99 " },
        { -1, 1, 0, 7, 0, "G08 G15 G17 G21 G40 G54 G64 G90 G90.1 G90.2 G97 G99 " },
    };
    for (const Case& c : cases)
    {
        ModalState m = Modal();
        m.motionMode = c.motion;
        m.coordSystem = c.coord;
        m.plane = c.plane;
        m.feedMode = c.feed;
        m.toolOffsetMode = c.toolOffset;
        EXPECT_EQ(Comp_ValueGCodes::CodesOf(m), c.text) << c.motion;
    }
}

TEST(CodeRows, MCodesAndOtherCodes)
{
    ModalState m = Modal();
    m.spindle = 2;
    m.flood = 1;
    m.pauseEnabled = 1;
    m.warpEnabled = 1;
    EXPECT_EQ(Comp_ValueMCodes::CodesOf(m), "M04 M08 M53 M56 ");
    // Flood off is listed as M09 and not left out, so the row names a coolant state either way.
    m.flood = 0;
    EXPECT_EQ(Comp_ValueMCodes::CodesOf(m), "M04 M09 M53 M56 ");

    m.feedMode = 1;
    m.spindleRpm = 12000;
    m.currentTool = 3;
    // In feed mode 1, the one listed as G93, the feed is written as Finv in place of a number, and
    // two blanks follow it.
    EXPECT_EQ(Comp_ValueOtherCodes::CodesOf(m, &Same, nullptr), "Finv  S12000 T3");
    m.feedMode = 0;
    m.feedPerMinute = 254;
    m.currentTool = -1;
    // Only the feed goes through the conversion: 254 / 25.4 gives F10.0, while the spindle speed
    // stays 12000.
    EXPECT_EQ(Comp_ValueOtherCodes::CodesOf(m, [](double v, const void*) { return v / 25.4; }, nullptr),
              "F10.0 S12000");
}

TEST_F(StateTabs, LampsFollowTheLiveStatusAndGreyWithoutIt)
{
    OutputRow out;
    Show(out, 300, 30);
    ControllerStatus s;
    // Bit n drives lamp n, so 0b101 lights lamps 0 and 2 and leaves lamp 1 off.
    s.outputs = 0b101;
    s.statusValid = true;
    out.ShowStatus(s);
    const juce::Colour on(Comp_ValueIO::OnColour), off(Comp_ValueIO::OffColour);
    EXPECT_EQ(out.GetLEDs().GetLED(0)->GetColour(), on);
    EXPECT_EQ(out.GetLEDs().GetLED(1)->GetColour(), off);
    EXPECT_EQ(out.GetLEDs().GetLED(2)->GetColour(), on);
    // The output bits stay set on purpose: without a valid status the lamps must turn grey, not
    // keep the last state or claim to be off.
    s.statusValid = false;
    out.ShowStatus(s);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out.GetLEDs().GetLED(i)->GetColour(), ThemeColourTable::Current(7)) << i;

    JogRow jog;
    Show(jog, 300, 30);
    EXPECT_EQ(jog.GetLEDs().GetLED(8)->GetText(), "A2");
    EXPECT_EQ(jog.GetLEDs().GetLED(10)->GetText(), "S");
    // The status passed in is still the invalid one from above, which is what puts the bar at
    // half.
    jog.ShowStatus(s);
    EXPECT_FLOAT_EQ(jog.GetPot().GetLevel(), 0.5f) << "half while not connected";
    EXPECT_FLOAT_EQ(Comp_ValueIOJog::PotLevel(100, 0.0, 1.0), 0.5f) << "no curve: no division by zero";
}

TEST_F(StateTabs, ExtensionRowGrowsThePageOnDoubleClick)
{
    // An empty File names no profile folder, so the view has only its Speed and IO tabs.
    Comp_StateTab tab({});
    Show(tab, 300, 600);
    tab.setCurrentTabIndex(1);
    Comp_StateIO& io = tab.GetIOPage();
    const int before = io.GetTotalHeight();
    EXPECT_EQ(io.getHeight(), before) << "the page is as high as its rows";
    auto* ext = dynamic_cast<Comp_ValueIOExtIn*>(io.GetRow(6));
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->GetCaption(), "Ext1 In:");
    // Calls the handler directly with a made-up event, whose 2 near the end is the number of
    // clicks.
    ext->mouseDoubleClick({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            ext, ext, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false });
    EXPECT_EQ(io.GetTotalHeight(), before + 60);
    EXPECT_EQ(io.getHeight(), before + 60) << "the tab laid the page out again";
}

TEST_F(StateTabs, UserPagesTakeTheirPlaceAmongTheFilesKept)
{
    ASSERT_TRUE(folder.getChildFile("State3.txt").replaceWithText("name \"Depths\"\nlabel \"Checks\"\npanel gcodes\n"));
    // A file with only a comment has nothing to show and gets no tab. The file with just a
    // separator does get one and, having no name line, is titled with its file name.
    ASSERT_TRUE(folder.getChildFile("State4.txt").replaceWithText("; only a comment\n"));
    ASSERT_TRUE(folder.getChildFile("State5.txt").replaceWithText("---\n"));
    // Index 3 exists only once the two user pages are added, so the stored choice has to be
    // applied after them.
    SettingsDataInstance.displayTabState = 3;
    Comp_StateTab tab(folder);
    Show(tab, 300, 500);
    ASSERT_EQ(tab.getNumTabs(), 4);
    EXPECT_EQ(tab.getTabNames(), juce::StringArray({ "Speed", "IO", "Depths", "State5.txt" }));
    ASSERT_EQ(tab.GetUserPageCount(), 2);
    // The label and the gcodes row count as items; the name line only sets the title.
    EXPECT_EQ(tab.GetUserPage(0)->GetItemCount(), 2) << "the code row is part of the page";
    EXPECT_NE(dynamic_cast<Comp_ValueGCodes*>(tab.GetUserPage(0)->GetItem(1)), nullptr);
    EXPECT_EQ(tab.getCurrentTabIndex(), 3) << "the stored choice, not the first tab";
    auto* view = dynamic_cast<Comp_TabViewport*>(tab.getTabContentComponent(2));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetScrollSlot(), 0) << "the first page kept, though it came from State3.txt";
}

// With only the Speed and IO tabs the choice must still be kept.
TEST_F(StateTabs, ChoosingIOIsKeptWithOnlyTwoTabs)
{
    // Starts from the other tab, so that the 1 read below can only come from the choice made here.
    SettingsDataInstance.displayTabState = 0;
    Comp_StateTab tab({});
    Show(tab, 300, 500);
    ASSERT_EQ(tab.getNumTabs(), 2);
    tab.setCurrentTabIndex(1);
    EXPECT_EQ(SettingsDataInstance.displayTabState, 1);
}

TEST_F(StateTabs, SpeedPageHidesTheCodeRowsTheSettingsTurnOff)
{
    // Overrides at exactly 1.0 keep the override rows out of the two panels, which fixes their
    // height at 44 each for the sum below.
    SettingsDataInstance.speedFeedOverride = 1.0;
    SettingsDataInstance.speedSpindleOverride = 1.0;
    SettingsDataInstance.displayStateGCodes = SettingsDataInstance.displayStateMCodes = 1;
    SettingsDataInstance.displayStateOtherCodes = 1;
    Comp_StateTab tab({});
    Show(tab, 300, 600);
    Comp_StateSpeed& speed = tab.GetSpeedPage();
    const int all = speed.GetTotalHeight();
    SettingsDataInstance.displayStateMCodes = 0;
    // A plain write to the settings notifies nobody, so the layout is run by hand to take up the
    // new value.
    speed.resized();
    const int fewer = speed.GetTotalHeight();
    EXPECT_LT(fewer, all);
    EXPECT_EQ(fewer, 44 + 44 + 2 * speed.GetGCodesRow().GetPreferredHeight())
        << "two panels without override rows and the two code rows left";
}

// The POT bar stands left of the lamps where it clears the caption, and under
// the caption (the row one line taller) where the row is too narrow for that.
TEST(JogRowLayout, ThePotBarNeverCoversTheCaption)
{
    // This test uses no fixture, so the display check stands in the body, where GTEST_SKIP returns
    // from the test.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    struct Case { int width; bool beside; } cases[] = { { 400, true }, { 300, true }, { 230, false }, { 150, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        JogRow row;
        // The qualified call skips the jog row's own override and gives the height of a single
        // line, without the 20 added for a bar under the caption.
        const int oneLine = row.Comp_ValueIO::GetPreferredHeight();
        row.setBounds(0, 0, c.width, c.beside ? oneLine : oneLine + 20);
        const juce::Rectangle<int> bar = row.GetPot().getBounds();
        EXPECT_EQ(bar, row.PotBounds(c.width));
        const int captionRight = 5 + juce::Font(16.0f).getStringWidth("Jog:");
        if (c.beside)
        {
            // The eleven lamps take 20 + 96 + 42 + 48 = 206 pixels. At width 300 the bar starts at
            // 300 - 15 - 206 = 79, right of the caption; at 230 it would start at 9, on top of the
            // caption that begins at 5, so it moves down.
            EXPECT_EQ(bar, juce::Rectangle<int>(c.width - 15 - (20 + 6 * 16 + 2 * 21 + 3 * 16), 5, 40, 20));
            EXPECT_GE(bar.getX(), captionRight);
        }
        else
            EXPECT_GE(bar.getY(), 20) << "under the caption";
        EXPECT_LE(bar.getBottom(), row.getHeight());
    }
}
