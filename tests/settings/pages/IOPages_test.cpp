// The input/output pages: pin choices, inversion rows, the spindle's speed
// output kinds and the interface parameters.
#include "PageTestSupport.h"
#include "settings/pages/AxisRows.h"

using namespace page_test;

namespace
{
// Captions that select the page in the tables and hosts below. "PPR:" occurs on both pages, so a
// slider is identified by page and caption together.
const char* const kSpindle = "401 Input/Output:Spindle";
const char* const kExt = "403 Input/Output:I2C, TX, Enc, RC";
}

// None of these values is a length, so the rows that run in inches expect the typed number in the
// settings, just like the millimetre rows.
TEST(IOPages, SlidersShowTheirRangeAndStoreUnderTheirKey)
{
    // The two "PPR:" rows guard against a mix-up: on the spindle page the slider writes
    // ioSpindlePPR, on the other page ioEncPPR.
    const SliderCase cases[] = {
        { kSpindle, "Min:", 1, 0, 1000000, 1200, "", "500", [](auto& d) { return d.ioOutputSpindleSpeedMin; }, 500 },
        { kSpindle, "Max:", 0, 0, 1000000, 24000, "", "18000.5",
          [](auto& d) { return d.ioOutputSpindleSpeedMax; }, 18000.5 },
        { kSpindle, "Freq:", 0, 10, 500000, 12000, "", "5000", [](auto& d) { return d.ioOutputSpindleUsePWMFreq; },
          5000 },
        { kSpindle, "Start Time:", 1, 0, 30, 0, "s", "2.5", [](auto& d) { return d.ioOutputSpindleTimeStart; }, 2.5 },
        { kSpindle, "Stop Time:", 0, 0, 30, 0, "s", "1", [](auto& d) { return d.ioOutputSpindleTimeStop; }, 1 },
        { kSpindle, "PPR:", 0, 0, 6000, 100, "", "200", [](auto& d) { return d.ioSpindlePPR; }, 200 },
        { kSpindle, "Index PPR:", 1, 0, 6000, 1, "", "2", [](auto& d) { return d.ioSpindleIdxPPR; }, 2 },
        { kSpindle, "Debounce:", 0, 0, 50000, 1000, "\xc2\xb5s", "250", [](auto& d) { return d.ioSpindleIdxDebounce; },
          250 },
        { kExt, "Frequency:", 0, 1000, 3400000, 400000, "", "100000", [](auto& d) { return d.ioI2CFreq; }, 100000 },
        { kExt, "Baudrate:", 1, 1200, 2000000, 115200, "", "9600", [](auto& d) { return d.ioTXBaudRate; }, 9600 },
        { kExt, "PPR:", 0, 0, 6000, 100, "", "1024", [](auto& d) { return d.ioEncPPR; }, 1024 },
        { kExt, "RC Servo Lo:", 0, 200, 3000, 800, "", "900", [](auto& d) { return d.ioOutputRCServoLo; }, 900 },
        { kExt, "RC Servo Hi:", 0, 200, 3000, 2400, "", "2000", [](auto& d) { return d.ioOutputRCServoHi; }, 2000 },
    };
    for (const auto& c : cases) CheckSlider(c);
    // The second "Frequency:" is the extension bus.
    SettingsData copy = Defaults(0);
    PageHost host(copy, kExt);
    // The last argument is a zero-based position among the sliders with this caption. Index 1
    // skips the I2C slider that the table has already covered.
    auto* ext = Find<MySlider>(host.Page(), "Frequency:", 1);
    ASSERT_NE(nullptr, ext);
    // This maximum differs from the 3400000 of the I2C slider, which confirms that the right one
    // was found.
    EXPECT_EQ(10000000, ext->GetMaximum());
    Type(*ext, "250000");
    EXPECT_EQ(250000, copy.ioExtFreq);
}

// Numbered captions count from 1 while the arrays count from 0, so "Input Pin 3:" must write
// element 2. The SHIFT, ALT1 and ALT2 jog pins follow at elements 8, 9 and 10.
TEST(IOPages, InversionRowsWriteTheirIndex)
{
    SettingsData copy = Defaults(0);
    PageHost host(copy, "40 Input/Output");
    // Each entry reads the one element its row may change, so a row that is off by one leaves the
    // expected element unset.
    const std::pair<const char*, std::function<int(const SettingsData&)>> rows[] = {
        { "Input Pin 3:", [](auto& d) { return d.ioInputInvert[2]; } },
        { "Output Pin 8:", [](auto& d) { return d.ioOutputInvert[7]; } },
        { "Limit Pin 9:", [](auto& d) { return d.ioLimitInvert[8]; } },
        { "Jog Pin 1:", [](auto& d) { return d.ioJogInvert[0]; } },
        { "Jog Pin SHIFT:", [](auto& d) { return d.ioJogInvert[8]; } },
        { "Jog Pin ALT1:", [](auto& d) { return d.ioJogInvert[9]; } },
        { "Jog Pin ALT2:", [](auto& d) { return d.ioJogInvert[10]; } },
    };
    for (const auto& r : rows)
    {
        auto* row = Find<AxisValueRow>(host.Page(), r.first);
        ASSERT_NE(nullptr, row) << r.first;
        EXPECT_EQ(juce::String("Invert"), row->toggle[0].GetButton(0)->getButtonText());
        // Button 0 is a toggle, so a single click reaches 1 only if the element started at 0 in
        // the defaults.
        Click(row->toggle[0], 0);
        EXPECT_EQ(1, r.second(copy)) << r.first;
    }
}

TEST(IOPages, PinsAndSpeedOutputKinds)
{
    SettingsData copy = Defaults(0);
    // Stored before the page is built, so that the RC button must already show as pressed when PWM
    // is clicked.
    copy.ioOutputSpindleUseRC = 1;
    {
        PageHost host(copy, kSpindle);
        auto* speed = Find<MyComboBox>(host.Page(), "Output Pin - Speed:");
        ASSERT_NE(nullptr, speed);
        // On this page item ids are 10 plus the stored number. The default speed pin 0 therefore
        // shows as id 10, and picking 16 stores 6.
        EXPECT_EQ(10, speed->getSelectedId());
        EXPECT_EQ(4, speed->getNumItems());
        Pick(*speed, 16);
        EXPECT_EQ(6, copy.ioOutputSpindleSpeedPin);
        Pick(*Find<MyComboBox>(host.Page(), "Output Pin - On/Off:"), 13);
        EXPECT_EQ(3, copy.ioOutputSpindlePin);
        // Id 10 is a regular choice here and stores 0, unlike the limit-switch and torch-height
        // pages, where 0 is reached through id 1.
        Pick(*Find<MyComboBox>(host.Page(), "Output Pin - Direction:"), 10);
        EXPECT_EQ(0, copy.ioOutputSpindleDirPin);

        auto* pwm = Find<MyRadioButton>(host.Page(), "Use PWM:");
        auto* rc = Find<MyRadioButton>(host.Page(), "Use RC Servo:");
        ASSERT_TRUE(pwm && rc);
        EXPECT_TRUE(rc->GetButtonState(0));
        // PWM and RC servo exclude each other: switching PWM on must clear the RC field and
        // release its button as well. Both checks are needed, since the field and the button could
        // drift apart.
        Click(*pwm, 0);
        EXPECT_EQ(1, copy.ioOutputSpindleUsePWM);
        EXPECT_EQ(0, copy.ioOutputSpindleUseRC);
        EXPECT_FALSE(rc->GetButtonState(0));
        Click(*pwm, 0);  // unticking clears only its own field
        EXPECT_EQ(0, copy.ioOutputSpindleUsePWM);
        // Captionless buttons are addressed by their order on the page: 0 is the encoder's button
        // and 1 the index signal's, so a new captionless button ahead of them changes what these
        // clicks hit.
        Click(*Find<MyRadioButton>(host.Page(), "", 0), 0);  // encoder "Reverse"
        EXPECT_EQ(1, copy.ioSpindleReverse);
        Click(*Find<MyRadioButton>(host.Page(), "", 1), 0);  // index "Invert"
        EXPECT_EQ(1, copy.ioSpindleIdxInvert);
    }
    {
        // The pages run one after another on the same copy, each in its own block so that its
        // dialog is gone before the next opens. The coolant pins use the same offset of 10: 18
        // stores 8 and 11 stores 1.
        PageHost host(copy, "402 Input/Output:Coolant");
        Pick(*Find<MyComboBox>(host.Page(), "Output Pin - Mist:"), 18);
        Pick(*Find<MyComboBox>(host.Page(), "Output Pin - Flood:"), 11);
        EXPECT_EQ(8, copy.ioOutputMistPin);
        EXPECT_EQ(1, copy.ioOutputFloodPin);
    }
    {
        PageHost host(copy, kExt);
        Click(*Find<MyRadioButton>(host.Page(), "SEL2 Pin:"), 0);
        EXPECT_EQ(1, copy.ioExtSEL2Invert);
        // The same empty caption and index mean a different button on this page: the first one
        // here writes ioEncReverse.
        Click(*Find<MyRadioButton>(host.Page(), "", 0), 0);
        EXPECT_EQ(1, copy.ioEncReverse);
    }
}
