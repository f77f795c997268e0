// The controller parameters form against the fake controller on a loopback
// UDP socket: what it reads when it opens, what OK sends, and that nothing
// unread can be sent.
#include "dialogs/Form_ControllerParams.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerInstances.h"
#include "fakes/FakeUdpController.h"
#include <gtest/gtest.h>

namespace
{
constexpr uint32_t loopback = 0x0100007Fu;  // 127.0.0.1, first octet lowest

// Gives each test its own fake controller and a device opened on it over loopback. The forms take
// the device and the mutex by pointer, so both must outlive them.
struct ParamsFixture : ::testing::Test
{
    FakeUdpController fake;
    ControllerDevice* device = nullptr;
    std::recursive_mutex mutex;

    void SetUp() override
    {
        ASSERT_TRUE(fake.Ok());
        device = ControllerDevice::Open(ControllerDevice::TypeUdp, -1, loopback, uint16_t(fake.Port()));
        ASSERT_NE(device, nullptr);
        device->netWaitMs = 20;
    }
    void TearDown() override { ControllerDevice::Close(device); }
};

// Packs the first byte lowest: {0x02, 0, 0, 0, 0, 0x01} gives 0x010000000002. Each byte is widened
// to 64 bits first, because the last shift of 40 would not fit an int.
uint64_t Mac(std::initializer_list<uint8_t> bytes)
{
    uint64_t v = 0, shift = 0;
    for (uint8_t b : bytes) v |= uint64_t(b) << shift, shift += 8;
    return v;
}
}

TEST(ControllerParamsNoDevice, OpensWithZeroDisabledFieldsAndNoOk)
{
    ControllerState* saved = ControllerStateInstance;
    // The form looks for its controller while it is built, so the global needs to be null only for
    // the constructor and is put back before the checks.
    ControllerStateInstance = nullptr;
    Form_ControllerParams form;
    ControllerStateInstance = saved;

    EXPECT_FALSE(form.WasRead());
    EXPECT_EQ(form.GetIP().GetAddress(), 0u);
    EXPECT_EQ(form.GetMask().GetAddress(), 0u);
    EXPECT_EQ(form.GetMAC().GetAddress(), 0u);
    EXPECT_FALSE(form.GetDhcp().GetButtonState(0));
    EXPECT_DOUBLE_EQ(form.GetPort().GetValue(), 1.0);  // 0 shown at the slider's minimum
    for (juce::Component* c : std::initializer_list<juce::Component*>{ &form.GetDhcp(), &form.GetIP(), &form.GetMask(),
                                                                       &form.GetPort(), &form.GetMAC(), &form.GetOkButton() })
        EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(form.Confirm(), ControllerDevice::NoDevice);
}

TEST_F(ParamsFixture, ShowsWhatTheControllerHolds)
{
    Form_ControllerParams form(device, &mutex);
    ASSERT_TRUE(form.WasRead());
    EXPECT_EQ(form.GetIP().GetAddress(), loopback);
    EXPECT_EQ(form.GetMask().GetAddress(), 0x000000FFu);
    EXPECT_EQ(form.GetMAC().GetAddress(), Mac({ 0x02, 0, 0, 0, 0, 0x01 }));
    EXPECT_DOUBLE_EQ(form.GetPort().GetValue(), double(fake.Port()));
    EXPECT_FALSE(form.GetDhcp().GetButtonState(0));
    EXPECT_TRUE(form.GetIP().isEnabled());
    EXPECT_TRUE(form.GetOkButton().isEnabled());
    // The port stays locked even after a successful read, although OK is enabled and still sends
    // its value.
    EXPECT_FALSE(form.GetPort().isEnabled());
}

TEST_F(ParamsFixture, OkSendsTheWidgetValuesAndShowsTheAnswer)
{
    Form_ControllerParams form(device, &mutex);
    ASSERT_TRUE(form.WasRead());
    form.GetDhcp().SetButtonState(0, true);
    form.GetIP().SetAddress(0x6401A8C0u);       // 192.168.1.100
    form.GetMask().SetAddress(0x00FFFFFFu);     // 255.255.255.0
    form.GetMAC().SetAddress(Mac({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 }));
    form.GetPort().SetValue(4357.4);

    EXPECT_EQ(form.Confirm(), ControllerDevice::Accepted);
    EXPECT_EQ(fake.CountRequests(2, 1), 1);
    // An accepted write turns OK off but leaves the address field enabled; a failed one, tested
    // below, disables both.
    EXPECT_FALSE(form.GetOkButton().isEnabled());
    EXPECT_TRUE(form.GetIP().isEnabled());

    // A second form reads back what the controller kept: the values sent were
    // exactly the widget values, the port rounded.
    Form_ControllerParams again(device, &mutex);
    ASSERT_TRUE(again.WasRead());
    EXPECT_TRUE(again.GetDhcp().GetButtonState(0));
    EXPECT_EQ(again.GetIP().GetAddress(), 0x6401A8C0u);
    EXPECT_EQ(again.GetMask().GetAddress(), 0x00FFFFFFu);
    EXPECT_EQ(again.GetMAC().GetAddress(), Mac({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 }));
    EXPECT_DOUBLE_EQ(again.GetPort().GetValue(), 4357.0);
}

TEST_F(ParamsFixture, CancelSendsNothing)
{
    Form_ControllerParams form(device, &mutex);
    // The edit gives Cancel an unsent value to drop; without one the count of 0 would show little.
    form.GetIP().SetAddress(0x0A00000Au);
    form.Cancel();
    EXPECT_EQ(fake.CountRequests(2, 1), 0);
}

TEST_F(ParamsFixture, SilentControllerLeavesEverythingDisabled)
{
    device->netWaits = 2;
    device->netSends = 2;
    // Silence must begin before the form is built, because the constructor does the reading and
    // its result decides whether the fields are enabled.
    fake.SetSilent(true);
    Form_ControllerParams form(device, &mutex);
    EXPECT_FALSE(form.WasRead());
    EXPECT_FALSE(form.GetOkButton().isEnabled());
    EXPECT_FALSE(form.GetMAC().isEnabled());
    EXPECT_EQ(form.GetIP().GetAddress(), 0u);
}

TEST_F(ParamsFixture, FailedWriteIsReportedNotPassedOffAsDone)
{
    Form_ControllerParams form(device, &mutex);
    ASSERT_TRUE(form.WasRead());
    EXPECT_TRUE(form.GetProblemText().isEmpty());
    // Changed only after the form has read the controller, so the read succeeds and only the write
    // that Confirm makes goes unanswered.
    device->netWaits = 2;
    device->netSends = 2;
    fake.SetSilent(true);
    // Confirm answers the failure with a negative number, and the form must then hold a problem
    // text, which was empty after the good read.
    EXPECT_LT(form.Confirm(), 0);
    EXPECT_FALSE(form.GetProblemText().isEmpty());
    EXPECT_FALSE(form.GetOkButton().isEnabled());
    EXPECT_FALSE(form.GetIP().isEnabled());
}
