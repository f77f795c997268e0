// The motor pages and the per-axis range page: captions, units, ranges and
// defaults, the unit conversions of linear and rotary axes, and where a
// user's change lands.
#include "PageTestSupport.h"
#include "settings/pages/AxisRows.h"

using namespace page_test;

namespace
{
// Checks the motor pages and the axis range page by preparing a settings record, building the page
// on it, and then typing, clicking or picking as a user would. Each table case names one slider by
// page, row and column, presets its key, compares what is shown and reads the key again after
// typing. The preset has to be in the record before PageHost is built, because the page fills its
// widgets from it. Linear axes convert between inches and millimetres, while rotary axes stay in
// degrees.
struct AxisCase
{
    const char* page;
    const char* row;
    // Column picks the slider within the row; units is 0 for millimetres and 1 for inches.
    int column, units;
    double lo, hi, dflt;
    const char* unit;
    double stored;      // put into the copy before the page is built
    const char* shown;  // what the page shows for it
    const char* typed;
    std::function<double(const SettingsData&)> field;
    double expected;
    // Writes the preset to the same key that field reads, which field cannot do as it gets a const
    // record.
    std::function<void(SettingsData&, double)> set;
};

// Gives null when the page has no such row, so callers assert before use. The column must be a
// valid index into the row's sliders.
MySlider* AxisSlider(juce::Component* page, const char* row, int column)
{
    auto* r = Find<AxisValueRow>(page, row);
    return r != nullptr ? &r->slider[column] : nullptr;
}
}

TEST(MotorPages, AxisSlidersConvertLinearAxesOnlyAndStoreUnderTheirKey)
{
    auto spu = [](auto& d) { return d.motorStepsPerUnit[0]; };
    auto setSpu = [](SettingsData& d, double v) { d.motorStepsPerUnit[0] = v; };
    // Steps per unit convert the opposite way to lengths: 400 steps per mm show as 400 * 25.4 =
    // 10160 per inch, and a typed 254 stores 10. Speeds are stored per second and shown per
    // minute, so 50 mm/s shows as 50 * 60 / 25.4 = 118.11 in/min, while rotary motor B shows 2
    // degrees per second as 120.
    const AxisCase cases[] = {
        { "101 Motors:StepsPerUnit", "Motor X:", 0, 1, 0.00001, 20000000, 100, "st/in", 400, "10160.00000", "10160",
          spu, 400, setSpu },
        { "101 Motors:StepsPerUnit", "Motor X:", 0, 1, 0.00001, 20000000, 100, "st/in", 400, "10160.00000", "254",
          spu, 10, setSpu },
        { "101 Motors:StepsPerUnit", "Motor A:", 0, 1, 0.00001, 20000000, 100, "st/\xc2\xb0", 400, "400.00000", "500",
          [](auto& d) { return d.motorStepsPerUnit[3]; }, 500,
          [](SettingsData& d, double v) { d.motorStepsPerUnit[3] = v; } },
        { "102 Motors:Speed", "Motor Y:", 0, 0, 0, 1000000, 40, "mm/min", 50, "3000.00", "600",
          [](auto& d) { return d.motorMaxSpeed[1]; }, 10, [](SettingsData& d, double v) { d.motorMaxSpeed[1] = v; } },
        { "102 Motors:Speed", "Motor Y:", 0, 1, 0, 1000000, 40, "in/min", 50, "118.11", "60",
          [](auto& d) { return d.motorMaxSpeed[1]; }, 25.4, [](SettingsData& d, double v) { d.motorMaxSpeed[1] = v; } },
        { "102 Motors:Speed", "Motor B:", 0, 1, 0, 1000000, 40, "\xc2\xb0/min", 2, "120.00", "60",
          [](auto& d) { return d.motorMaxSpeed[4]; }, 1, [](SettingsData& d, double v) { d.motorMaxSpeed[4] = v; } },
        { "103 Motors:Acceleration", "Motor Z:", 1, 1, 0, 100000000, 25, "in/s\xc2\xb2", 254, "10.00", "20",
          [](auto& d) { return d.motorMaxDeceleration[2]; }, 508,
          [](SettingsData& d, double v) { d.motorMaxDeceleration[2] = v; } },
        { "103 Motors:Acceleration", "Motor W:", 0, 0, 0, 100000000, 25, "mm/s\xc2\xb2", 30, "30.00", "45",
          [](auto& d) { return d.motorMaxAcceleration[8]; }, 45,
          [](SettingsData& d, double v) { d.motorMaxAcceleration[8] = v; } },
        { "201 Motion:Range", "Axis U:", 1, 1, -1000000, 1000000, 0, "in", 25.4, "1.0000", "2",
          [](auto& d) { return d.motionLimitPos[6]; }, 50.8, [](SettingsData& d, double v) { d.motionLimitPos[6] = v; } },
        // The slider allows a million inches; the key holds at most a million millimetres.
        { "201 Motion:Range", "Axis X:", 0, 1, -1000000, 1000000, 0, "in", -20, "-0.7874", "-1000000",
          [](auto& d) { return d.motionLimitNeg[0]; }, -1000000,
          [](SettingsData& d, double v) { d.motionLimitNeg[0] = v; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.page) + " / " + c.row + " #" + juce::String(c.column) + (c.units ? " in" : " mm"));
        SettingsData copy = Defaults(c.units);
        c.set(copy, c.stored);
        PageHost host(copy, c.page);
        MySlider* s = AxisSlider(host.Page(), c.row, c.column);
        ASSERT_NE(nullptr, s);
        EXPECT_NEAR(c.lo, s->GetMinimum(), 1e-12);
        EXPECT_NEAR(c.hi, s->GetMaximum(), 1e-12);
        EXPECT_NEAR(c.dflt, s->GetDefault(), 1e-12);
        EXPECT_EQ(juce::String::fromUTF8(c.unit), s->GetUnitLabel()->getText());
        EXPECT_EQ(juce::String(c.shown), s->GetTextBox()->getText());
        Type(*s, c.typed);
        EXPECT_NEAR(c.expected, c.field(copy), 1e-9);
    }
}

TEST(MotorPages, SpeedShownInInchPerMinuteAndSetAgainIsUnchanged)
{
    SettingsData copy = Defaults(1);
    copy.motorMaxSpeed[0] = 50;  // 118.110236... in/min, shown rounded
    PageHost host(copy, "102 Motors:Speed");
    MySlider* s = AxisSlider(host.Page(), "Motor X:", 0);
    ASSERT_NE(nullptr, s);
    // Moving away first makes sure that the second entry is what brings the value back. By plain
    // conversion 118.11 in/min would be 49.9999 mm/s, but the exact 50 is expected.
    Type(*s, "100");
    Type(*s, "118.11");
    EXPECT_EQ(50.0, copy.motorMaxSpeed[0]);
}

TEST(MotorPages, MotorsPageOutputsAndEnablePin)
{
    SettingsData copy = Defaults(0);
    copy.motorOutputOrder[4] = -3;
    copy.motorEnableInvert = 2;  // non-zero shows on
    PageHost host(copy, "10 Motors");
    auto* step = Find<MySlider>(host.Page(), "Step Width:");
    ASSERT_NE(nullptr, step);
    EXPECT_EQ(1, step->GetMinimum());
    EXPECT_EQ(250, step->GetMaximum());
    EXPECT_EQ(12, step->GetDefault());
    Type(*step, "20");
    EXPECT_EQ(20, copy.motorStepWidth);

    auto* pin = Find<MyRadioButton>(host.Page(), "Enable Pin:");
    ASSERT_NE(nullptr, pin);
    EXPECT_TRUE(pin->GetButtonState(1));
    // The three buttons of this row write three separate keys: button 0 motorEnable, button 1
    // motorEnableInvert, button 2 motorEnableEStop. Click flips the present state, so button 0, on
    // by default, goes to 0 below.
    Click(*pin, 2);
    EXPECT_EQ(1, copy.motorEnableEStop);
    Click(*pin, 0);
    EXPECT_EQ(0, copy.motorEnable);

    auto* out5 = Find<AxisValueRow>(host.Page(), "Axis Output 5:");
    ASSERT_NE(nullptr, out5);
    EXPECT_EQ(1, out5->combo[0].getSelectedId());  // "---"
    // Item 12 stands for order 2. Item 1 means no output: it is shown for the preset -3 and stores
    // -1 when picked.
    Pick(out5->combo[0], 12);
    EXPECT_EQ(2, copy.motorOutputOrder[4]);
    Pick(out5->combo[0], 1);
    EXPECT_EQ(-1, copy.motorOutputOrder[4]);
    Click(out5->toggle[0], 0);
    EXPECT_EQ(1, copy.motorOutputReverse[4]);
    Click(out5->toggle[1], 0);
    EXPECT_EQ(1, copy.motorOutputInvert[4]);
}

TEST(MotorPages, RangeTogglesStoreTheirState)
{
    SettingsData copy = Defaults(0);
    PageHost host(copy, "201 Motion:Range");
    auto* z = Find<AxisValueRow>(host.Page(), "Axis Z:");
    ASSERT_NE(nullptr, z);
    // Both limits start switched on, so one click each stores 0. Toggle 0 is the negative side and
    // toggle 1 the positive.
    EXPECT_TRUE(z->toggle[1].GetButtonState(0));
    Click(z->toggle[1], 0);
    EXPECT_EQ(0, copy.motionLimitPosAct[2]);
    Click(z->toggle[0], 0);
    EXPECT_EQ(0, copy.motionLimitNegAct[2]);
}
