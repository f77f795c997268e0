// The program options, homing and measuring pages.
#include "PageTestSupport.h"
#include "settings/pages/TripleRow.h"
#include "settings/widgets/MyTextMulti.h"

using namespace page_test;

namespace
{
// Checks the program options, home and measure pages by their widgets and the record they write
// to. Plain sliders go through the shared CheckSlider table, while rows of three widgets are found
// as TripleRow and addressed by item. These tests also cover what a slider table cannot: texts
// longer than their field, choices that depend on another axis, item ids that stand for pins or
// orders, and where the unit label of a row is placed.
const char* const kOptions = "50 Program Options";
const char* const kHome = "501 Program Options:Home";
const char* const kMeasure = "502 Program Options:Measure";
}

// Speeds are stored per minute here, unlike the maximum speed of the motion page: 100 in/min
// becomes 100.001 * 25.4 = 2540.0254 mm/min with no division by 60. The ABC speed is in degrees
// and is not converted, and the spindle slider starts at 0, so 12000 stays 12000.
TEST(ProgramOptionsPages, SlidersShowTheirRangeAndStoreUnderTheirKey)
{
    // The speed sliders start at 0.001 and snap to steps of 0.01 from there,
    // so a typed 100 becomes 100.001.
    const SliderCase cases[] = {
        { kOptions, "Traverse Speed:", 1, 0.001, 1000000, 2400, "in/min", "100", [](auto& d) { return d.speedTraverse; },
          100.001 * 25.4 },
        { kOptions, "Traverse Speed ABC:", 1, 0.001, 1000000, 2400, "\xc2\xb0/min", "100",
          [](auto& d) { return d.speedTraverseABC; }, 100.001 },
        { kOptions, "Feed Speed:", 0, 0.001, 1000000, 2100, "mm/min", "0", [](auto& d) { return d.speedFeed; }, 0.001 },
        { kOptions, "Home Speed:", 0, 0.001, 1000000, 100, "mm/min", "50", [](auto& d) { return d.speedHome; }, 50.001 },
        { kOptions, "Probe Speed:", 1, 0.001, 1000000, 100, "in/min", "1", [](auto& d) { return d.speedProbe; }, 1.001 * 25.4 },
        { kOptions, "Spindle Speed:", 1, 0, 1000000, 24000, "RPM", "12000", [](auto& d) { return d.speedSpindle; },
          12000 },
        { kHome, "Switch Hysteresis:", 1, 0, 1000000, 2, "in", "0.1", [](auto& d) { return d.homeSwitchHysteresis; },
          2.54 },
        { kMeasure, "Probe Size XY:", 1, 0, 1000000, 0, "in", "1", [](auto& d) { return d.probeSensorSizeXY; }, 25.4 },
        { kMeasure, "Safe Z Distance:", 0, 0, 1000000, 3, "mm", "5", [](auto& d) { return d.probeSensorDistZ; }, 5 },
        { kMeasure, "Safe XY Distance:", 0, 0, 1000000, 10, "mm", "12", [](auto& d) { return d.probeSensorDistXY; },
          12 },
        { kMeasure, "Size Z:", 1, -1000000, 1000000, 1.6, "in", "-1", [](auto& d) { return d.probeSensorSizeZ; },
          -25.4 },
    };
    for (const auto& c : cases) CheckSlider(c);
}

TEST(ProgramOptionsPages, TextsAreCutToTheirFields)
{
    SettingsData copy = Defaults(0);
    PageHost host(copy, kOptions);
    auto* folders = Find<MyTextMulti>(host.Page(), "G-Code Folders:");
    auto* whitelist = Find<MyTextEditor>(host.Page(), "G-Code Exec Whitelist:");
    ASSERT_TRUE(folders && whitelist);
    folders->insertTextAtCaret("/a\n/b");
    whitelist->insertTextAtCaret(juce::String::repeatedString("w", 1100));
    // JUCE text editors post their change message instead of calling back at once, so the message
    // loop must run before the record holds the text.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(std::wstring(L"/a\n/b"), std::wstring(copy.gcodeSubprocedureFolders));
    // Of the 1100 characters 1039 are kept. wcslen counts up to the terminator, so the cut text
    // must still end with one.
    EXPECT_EQ(1039u, std::wcslen(copy.gcodeExecWhitelist));
}

TEST(ProgramOptionsPages, HomeOrderDirectionAndPosition)
{
    SettingsData copy = Defaults(1);
    copy.homeOrder[0] = 2;
    copy.homeDir[0] = -1;
    PageHost host(copy, kHome);
    auto* order = Find<TripleRow<MyComboBox>>(host.Page(), "Order:");
    ASSERT_NE(nullptr, order);
    // Item ids are the order plus 10, so order 2 is item 12. Item 1 means no order and is stored
    // as 0.
    EXPECT_EQ(12, order->item[0].getSelectedId());
    Pick(order->item[1], 12);  // order 2 for Y: X has it already
    EXPECT_EQ(0, copy.homeOrder[1]);
    EXPECT_EQ(1, order->item[1].getSelectedId());
    Pick(order->item[1], 13);
    EXPECT_EQ(3, copy.homeOrder[1]);

    auto* dir = Find<TripleRow<MyRadioButton>>(host.Page(), "Direction:");
    ASSERT_NE(nullptr, dir);
    Click(dir->item[0], 1);  // "+" while "-" is on
    EXPECT_EQ(1, copy.homeDir[0]);
    EXPECT_FALSE(dir->item[0].GetButtonState(0));
    // A second click on the lit button switches it off, which leaves neither direction chosen and
    // stores 0.
    Click(dir->item[0], 1);
    EXPECT_EQ(0, copy.homeDir[0]);

    auto* pos = Find<TripleRow<MySlider>>(host.Page(), "Position:");
    ASSERT_NE(nullptr, pos);
    Type(pos->item[2], "2");
    EXPECT_NEAR(50.8, copy.homePos[2], 1e-9);
    // Find counts only widgets of the type asked for, so unnamed rows of other kinds do not shift
    // the index.
    auto* abc = Find<TripleRow<MySlider>>(host.Page(), "", 0);  // second position row: A, B, C
    ASSERT_NE(nullptr, abc);
    Type(abc->item[0], "90");
    EXPECT_EQ(90, copy.homePos[3]);
}

TEST(ProgramOptionsPages, MeasureSensorsAndFixedPosition)
{
    SettingsData copy = Defaults(1);
    copy.refSensorPin[1] = 3;
    PageHost host(copy, kMeasure);
    auto* pin2 = Find<MyComboBox>(host.Page(), "Input Pin:", 1);
    ASSERT_NE(nullptr, pin2);
    // Item ids are the pin plus 1000, so pin 3 is item 1003. Item 1 means no pin and stores 0.
    EXPECT_EQ(1003, pin2->getSelectedId());
    Pick(*pin2, 1);
    EXPECT_EQ(0, copy.refSensorPin[1]);
    Pick(*Find<MyComboBox>(host.Page(), "Input Pin:", 0), 1008);
    EXPECT_EQ(8, copy.refSensorPin[0]);
    auto* pos = Find<TripleRow<MySlider>>(host.Page(), "Sensor Position:");
    ASSERT_NE(nullptr, pos);
    Type(pos->item[1], "-3");
    EXPECT_NEAR(-76.2, copy.probeSensorPos[1], 1e-9);
}

TEST(ProgramOptionsPages, ThreeAxisRowsShowTheirUnitRightOfTheRow)
{
    struct Case { const char* page; const char* caption; int nth; const char* unit; };
    const char* degree = "\xc2\xb0";
    for (const Case c : {Case{kHome, "Position:", 0, "in"}, Case{kHome, "", 1, degree}, Case{kHome, "", 2, "in"},
                         Case{kMeasure, "Sensor Position:", 0, "in"}})
    {
        SCOPED_TRACE(juce::String(c.page) + " " + c.caption + " " + juce::String(c.nth));
        SettingsData copy = Defaults(1);
        PageHost host(copy, c.page);
        // Lays the page out now, so that the positions compared below are set.
        host.Page()->resized();
        // nth 1 and 2: the Home page's unnamed slider rows A, B, C and U, V, W.
        auto* row = c.nth == 0 ? Find<TripleRow<MySlider>>(host.Page(), c.caption)
                               : Find<TripleRow<MySlider>>(host.Page(), c.caption, c.nth - 1);
        ASSERT_NE(nullptr, row);
        const juce::Label* unit = row->GetUnitLabel();
        EXPECT_EQ(juce::String::fromUTF8(c.unit), unit->getText());
        // The label is a child of the page, as the row is, so both positions share one coordinate
        // system and can be compared directly.
        EXPECT_EQ(host.Page(), unit->getParentComponent());
        EXPECT_TRUE(unit->isVisible());
        // The label may overlap the row's right edge by up to 4 pixels.
        EXPECT_GE(unit->getX(), row->getRight() - 4);
        EXPECT_EQ(row->getY(), unit->getY());
        EXPECT_GT(unit->getWidth(), 0);
    }
}
