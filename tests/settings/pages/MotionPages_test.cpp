// The motion, blend and advanced pages: ranges, defaults, units and what a
// user's value stores, including the minimums and truncations of the counts.
#include "PageTestSupport.h"
#include "settings/pages/AxisRows.h"
#include <cmath>

using namespace page_test;

// Drives three motion pages through their widgets and checks what lands in the settings record.
// The table goes through CheckSlider, which builds each page on a fresh default record, compares
// range, default and unit, then types a text and reads the stored field. The other tests use
// PageHost directly, for captions shared by several groups, for values set before the page is
// built and for counts typed with a fraction.
TEST(MotionPages, SlidersShowTheirRangeAndStoreUnderTheirKey)
{
    const char* m = "20 Motion";
    const char* a = "204 Motion:Advanced";
    const char* b = "202 Motion:Blend";
    // The last number is the stored value, in millimetres and seconds: 60 in/min is 60 * 25.4 / 60
    // = 25.4 mm/s. Ranges and defaults are the same numbers in either unit, as the two Curve
    // Tolerance cases show, and a typed 0 is raised there to the minimum of 0.0001.
    const SliderCase cases[] = {
        { m, "Maximum Speed:", 0, 0, 1000000, 40, "mm/min", "600", [](auto& d) { return d.motionMaxSpeed; }, 10 },
        { m, "Maximum Speed:", 1, 0, 1000000, 40, "in/min", "60", [](auto& d) { return d.motionMaxSpeed; }, 25.4 },
        { m, "Max Acceleration:", 1, 0, 100000000, 25, "in/s\xc2\xb2", "2",
          [](auto& d) { return d.motionMaxAcceleration; }, 50.8 },
        { m, "Max Deceleration:", 0, 0, 100000000, 25, "mm/s\xc2\xb2", "30",
          [](auto& d) { return d.motionMaxDeceleration; }, 30 },
        { a, "Cycle Time:", 1, 0.001, 0.5, 0.001, "sec", "0.01", [](auto& d) { return d.cycleTime; }, 0.01 },
        { a, "Motion Engine Buffer:", 1, 32, 1048576, 131072, "", "100000",
          [](auto& d) { return d.motionEngineBuffer; }, 100000 },
        { a, "Device Buffer:", 0, 4, 128, 128, "", "64", [](auto& d) { return d.deviceBuffer; }, 64 },
        { a, "Device Max Packet:", 1, 1, 20, 5, "", "7", [](auto& d) { return d.deviceMaxPacket; }, 7 },
        { a, "Read Ahead:", 1, 2, 10000, 500, "", "900", [](auto& d) { return d.readAhead; }, 900 },
        { a, "Curve Tolerance:", 0, 0.0001, 100, 0.05, "mm", "0", [](auto& d) { return d.curveTolerance; }, 0.0001 },
        { a, "Curve Tolerance:", 1, 0.0001, 100, 0.05, "in", "0.1", [](auto& d) { return d.curveTolerance; }, 2.54 },
        { b, "CAM Tolerance:", 1, 0, 100, 0.001, "in", "0.01", [](auto& d) { return d.motionCAMTolerance; }, 0.254 },
        { b, "Blend Tolerance:", 1, 0, 100, 1.5, "in", "0.1", [](auto& d) { return d.motionBlendTolerance[0]; },
          2.54 },
    };
    for (const auto& c : cases) CheckSlider(c);
}

TEST(MotionPages, BlendGroupsConvertLengthsAndAngles)
{
    SettingsData copy = Defaults(1);
    copy.motionJoinAngle[2] = 0.5235987756;  // 30 degrees
    PageHost host(copy, "202 Motion:Blend");
    // Both groups share the caption, so the index tells them apart. Index 1 holds angles and shows
    // its default 1.5 unconverted, while index 0 holds lengths and shows 1.5 / 25.4 = 0.0591 in.
    auto* abc = Find<MySlider>(host.Page(), "Blend Tolerance:", 1);
    ASSERT_NE(nullptr, abc);
    EXPECT_EQ(juce::String::fromUTF8("\xc2\xb0"), abc->GetUnitLabel()->getText());
    EXPECT_EQ(juce::String("1.5000"), abc->GetTextBox()->getText());
    EXPECT_EQ(juce::String("0.0591"), Find<MySlider>(host.Page(), "Blend Tolerance:", 0)->GetTextBox()->getText());
    Type(*abc, "2");
    EXPECT_EQ(2.0, copy.motionBlendTolerance[1]);

    auto* uvw = Find<AxisValueRow>(host.Page(), "Join Angle:", 2);
    ASSERT_NE(nullptr, uvw);
    EXPECT_EQ(juce::String("30"), uvw->slider[0].GetTextBox()->getText());
    EXPECT_EQ(135, uvw->slider[1].GetDefault());
    Type(uvw->slider[0], "45");
    // Shown in degrees, stored in radians: 45 degrees is pi / 4. The second slider of the same row
    // writes the break angle.
    EXPECT_NEAR(0.7853981634, copy.motionJoinAngle[2], 1e-10);
    Type(uvw->slider[1], "90");
    EXPECT_NEAR(M_PI / 2, copy.motionBreakAngle[2], 1e-12);

    Click(*Find<MyRadioButton>(host.Page(), "Blend Backlash:"), 2);
    EXPECT_EQ(2, copy.motionBlendBacklash);
}

TEST(MotionPages, CountsAreTruncatedAndNeverConverted)
{
    SettingsData copy = Defaults(1);
    PageHost host(copy, "204 Motion:Advanced");
    auto* buffer = Find<MySlider>(host.Page(), "Motion Engine Buffer:");
    ASSERT_NE(nullptr, buffer);
    // Inches are on, yet the count appears as it is and without decimals.
    EXPECT_EQ(juce::String("131072"), buffer->GetTextBox()->getText());
    // The slider snaps to whole numbers first; the truncation keeps a typed
    // fraction from rounding up where the slider lets one through.
    Type(*buffer, "100000.4");
    EXPECT_EQ(100000, copy.motionEngineBuffer);
}
