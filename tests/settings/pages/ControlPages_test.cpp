// The control, jogging, torch-height and motor-driver pages.
#include "PageTestSupport.h"
#include "settings/pages/AxisRows.h"
#include <cmath>

using namespace page_test;

namespace
{
const char* const kJog = "301 Control:Jogging";
const char* const kTHC = "302 Control:THC";
}

// Lengths typed in inches are stored in millimetres, so 0.1 becomes 2.54 and -1 becomes -25.4.
// Values that are no lengths, such as the timeout, are stored as typed even with inches set.
TEST(ControlPages, SlidersShowTheirRangeAndStoreUnderTheirKey)
{
    // A row gives the page, caption, units, minimum, maximum, default, unit label, typed text, the
    // field to read and the value expected in it. Minimum and maximum are the same numbers in both
    // units, as the two step distance rows show.
    const SliderCase cases[] = {
        { kJog, "Step Distance:", 0, 0.001, 25, 0.1, "mm", "0.5", [](auto& d) { return d.jogStep; }, 0.5 },
        { kJog, "Step Distance:", 1, 0.001, 25, 0.1, "in", "0.1", [](auto& d) { return d.jogStep; }, 2.54 },
        { kJog, "Timeout:", 1, 1000, 30000, 5000, "ms", "2000", [](auto& d) { return d.jogTimeout; }, 2000 },
        { kJog, "PotCenter:", 1, 1, 1023, 167, "", "200", [](auto& d) { return d.jogPotCenter; }, 200 },
        { kJog, "PPR:", 0, 0, 6000, 100, "", "400", [](auto& d) { return d.ioMPGPPR; }, 400 },
        { kTHC, "Range Min:", 1, -1000000, 1000000, 0, "in", "-1", [](auto& d) { return d.thcRangeMin; }, -25.4 },
        { kTHC, "Max:", 1, -1000000, 1000000, 0, "in", "2", [](auto& d) { return d.thcRangeMax; }, 50.8 },
        { kTHC, "Speed:", 0, 1, 1000, 10, "", "20", [](auto& d) { return d.thcSpeed; }, 20 },
        { "60 Motor Drivers", "Current:", 0, 0, 2.5, 0.5, "", "1.25", [](auto& d) { return d.driverCurrent; }, 1.25 },
    };
    for (const auto& c : cases) CheckSlider(c);
}

TEST(ControlPages, PotCenterDerivesFiniteCurveConstants)
{
    SettingsData copy = Defaults(0);
    // Starts away from 167, the slider's default, so that typing 167 is a real change and the
    // constants have to be computed.
    copy.jogPotCenter = 100;
    PageHost host(copy, kJog);
    auto* pot = Find<MySlider>(host.Page(), "PotCenter:");
    ASSERT_NE(nullptr, pot);
    Type(*pot, "167");
    // For a centre of 167 the expected constants are 2 ln 5, about 3.219, and 167 / 4 = 41.75.
    EXPECT_NEAR(2 * std::log(5.0), copy.jogPotCenterR1, 1e-12);
    EXPECT_EQ(41.75, copy.jogPotCenterR0);
    // Above 341 the curve would divide by zero: the centre stops at 341 and
    // the slider shows what is stored.
    Type(*pot, "700");
    // 341 is a third of the slider's maximum of 1023, so 700 is a valid slider entry that only
    // this extra rule pulls back.
    EXPECT_EQ(341, copy.jogPotCenter);
    EXPECT_EQ(juce::String("341"), pot->GetTextBox()->getText());
    EXPECT_TRUE(std::isfinite(copy.jogPotCenterR0));
    EXPECT_TRUE(std::isfinite(copy.jogPotCenterR1));
}

TEST(ControlPages, HandwheelStepModesAndToggles)
{
    // Uses inches on purpose: the step value has to appear and be stored as the plain number, with
    // no factor of 25.4.
    SettingsData copy = Defaults(1);
    copy.ioMPGMode[3] = 1;
    copy.ioMPGModeValue[3] = 1.0;
    PageHost host(copy, kJog);
    auto* mode3 = Find<AxisValueRow>(host.Page(), "Step Mode 3:");
    ASSERT_NE(nullptr, mode3);
    EXPECT_EQ(juce::String("Step Distance:"), mode3->slider[0].GetCaptionLabel()->getText());
    EXPECT_EQ(juce::String("1.000"), mode3->slider[0].GetTextBox()->getText());  // never converted
    // The toggle takes the mode from 1 to 0, which renames the slider from a distance to a speed
    // factor. The number itself is left alone and merely changes its meaning.
    Click(mode3->toggle[0], 0);
    EXPECT_EQ(0, copy.ioMPGMode[3]);
    EXPECT_EQ(juce::String("Speed Factor:"), mode3->slider[0].GetCaptionLabel()->getText());
    EXPECT_EQ(1.0, copy.ioMPGModeValue[3]);
    Type(mode3->slider[0], "2.5");
    EXPECT_EQ(2.5, copy.ioMPGModeValue[3]);

    // These buttons have no caption, so they are found by their position among the captionless
    // ones. Adding another such button before them on the page would shift the index.
    Click(*Find<MyRadioButton>(host.Page(), "", 1), 0);  // "Reverse"
    EXPECT_EQ(1, copy.ioMPGReverse);
    Click(*Find<MyRadioButton>(host.Page(), "", 0), 0);  // "Enable"
    EXPECT_EQ(1, copy.ioMPGEnabled);
}

TEST(ControlPages, ControlPinsTHCChoicesAndDrivers)
{
    SettingsData copy = Defaults(0);
    copy.thcPin[0] = 9;
    {
        // The block destroys this host before the next page opens on the same copy, so only one
        // dialog edits the copy at a time.
        PageHost host(copy, "30 Control");
        Click(*Find<MyRadioButton>(host.Page(), "E-Stop Pin:"), 1);
        EXPECT_EQ(1, copy.ioEStopInvert);
        Click(*Find<MyRadioButton>(host.Page(), "Error Pin:"), 0);
        EXPECT_EQ(1, copy.ioErrorEnabled);
    }
    {
        PageHost host(copy, kTHC);
        auto* dec = Find<MyComboBox>(host.Page(), "Dec Pin:");
        ASSERT_NE(nullptr, dec);
        EXPECT_EQ(0, dec->getSelectedId());  // pin 9 is no item
        // Until something is picked, the unlisted pin 9 shows as an empty choice. Item 1 means no
        // pin and stores 0; other pins use 1000 plus their number, so 1008 stores 8.
        Pick(*dec, 1);
        EXPECT_EQ(0, copy.thcPin[0]);
        Pick(*Find<MyComboBox>(host.Page(), "OK Pin:"), 1008);
        EXPECT_EQ(8, copy.thcPin[2]);
        // The axis list numbers its items from 10, so id 12 stores axis 2.
        Pick(*Find<MyComboBox>(host.Page(), "Axis:"), 12);
        EXPECT_EQ(2, copy.thcAxis);
        // "Inc Pin:" shares the "Dec Pin:" row.
        host.Page()->setSize(600, 10);
        // Resizing lays the page out, and only then do equal y positions prove that the two boxes
        // share a row.
        EXPECT_EQ(dec->getY(), Find<MyComboBox>(host.Page(), "Inc Pin:")->getY());
    }
    // The lower 16 bits of the device hold the model. Model 52 enables the driver settings, while
    // 51 leaves them disabled.
    for (int model : { 52, 51 })
    {
        copy.connectionPrimaryDevice = (1 << 16) | model;
        // Set again on each pass, because the pass before stored 5. The value 7 matches no item,
        // so the box starts empty.
        copy.driverMicrostepping = 7;
        PageHost host(copy, "60 Motor Drivers");
        auto* micro = Find<MyComboBox>(host.Page(), "Microstepping");
        ASSERT_NE(nullptr, micro);
        EXPECT_EQ(model == 52, micro->isEnabled());
        EXPECT_EQ(model == 52, Find<MySlider>(host.Page(), "Current:")->isEnabled());
        EXPECT_EQ(0, micro->getSelectedId());
        Pick(*micro, 5);
        EXPECT_EQ(5, copy.driverMicrostepping);
    }
}
