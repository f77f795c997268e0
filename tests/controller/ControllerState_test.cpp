// The controller-state object: opening by connection type, forwarders without
// a controller, the published snapshot.
#include "ControllerTestSupport.h"
#include <vector>

namespace
{
using ControllerStateTest = ControllerTest;

TEST_F(ControllerStateTest, ConnectionTypesGiveTheSimulatorOrNothing)
{
    struct Case { int32_t type, model; bool connected; int32_t kind; bool explained; };
    const Case cases[] = {
        { ControllerState::Simulation,    0,  true,  1, false },
        { ControllerState::PoKeysUsb,     0,  true,  1, false },
        { ControllerState::PoKeysNetwork, 0,  true,  1, false },
        { ControllerState::Usb,           53, false, 0, false },   // not one of ours: no controller
        { ControllerState::Usb,           50, false, 0, true },    // ours, but not in this build
        { ControllerState::Network,       0,  false, 0, true },
    };
    ControllerState state;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " model " << c.model);
        state.Open(c.type, c.model, 0, "127.0.0.1", 2000, 0);
        const ControllerStatus s = state.Snapshot();
        EXPECT_EQ(s.connected, c.connected);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(state.IsConnected(), c.connected);
        EXPECT_EQ(state.GetOpenTime() != 0, c.connected);
        EXPECT_EQ(! state.GetOpenError().empty(), c.explained);
        if (c.connected)
        {
            EXPECT_EQ(s.firmwareVersion, 20180110);
            EXPECT_TRUE(s.firmwareAccepted);
            EXPECT_EQ(SettingsDataInstance.serial, 65535);
        }
        else
        {
            EXPECT_TRUE(std::isnan(s.motorPos[0]));
            EXPECT_EQ(s.sourceIdx, -1);
        }
    }
}

TEST_F(ControllerStateTest, OpensTheControllerTheSettingsNameAsPrimary)
{
    struct Case { int32_t device; bool connected; };
    const Case cases[] = {
        { 0, true },                                  // a fresh profile: the simulator
        { (17 << 16) | 1, true },                     // a PoKeys entry
        { (1 << 16) | 53, false },                    // USB, not one of our models
        { int32_t((4097u << 16) | 50u), false },      // network: not in this build
    };
    ControllerState state;
    for (const Case& c : cases)
    {
        SettingsDataInstance.connectionPrimaryDevice = c.device;
        HandIn();
        state.OpenSaved();
        EXPECT_EQ(state.IsConnected(), c.connected) << c.device;
    }
    EXPECT_EQ(ControllerState::IpText(0xc800000au), "10.0.0.200");
}

TEST_F(ControllerStateTest, ForwardersAnswerZeroWithoutAController)
{
    ControllerState state;
    const int32_t steps[9] = {};
    const int16_t backlash[9] = {};
    const uint8_t data[4] = {};
    EXPECT_EQ(state.SendMarker(0), 0);
    EXPECT_EQ(state.MovePoint(0, steps, nullptr, 18, 1, 1), 0);
    EXPECT_EQ(state.MoveBacklash(0, backlash), 0);
    EXPECT_EQ(state.SetPosition(0, 1, steps), 0);
    EXPECT_EQ(state.Delay(0, 1), 0);
    EXPECT_EQ(state.Spindle(0, 1, true, 1000), 0);
    EXPECT_EQ(state.Output(0, 1, 1, true), 0);
    EXPECT_EQ(state.ExtOut(0, 1, 0, data, 4), 0);
    EXPECT_EQ(state.EmergencyStop(true), 0);
    EXPECT_EQ(state.GetDevice(), nullptr);
    state.Update();
    EXPECT_FALSE(state.Snapshot().connected);
}

TEST_F(ControllerStateTest, CloseResetsTheStateAndKeepsThePosition)
{
    SettingsDataInstance.simPosition[0] = 1234;  // steps
    HandIn();
    ControllerState state;
    state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    ControllerStatus s = state.Snapshot();
    EXPECT_DOUBLE_EQ(s.motorPos[0], 1234 / SettingsDataInstance.motorStepsPerUnit[0]);
    EXPECT_DOUBLE_EQ(s.machinePos[0], s.motorPos[0]);
    EXPECT_EQ(s.bufferAvail, 7);
    EXPECT_TRUE(s.bufferEmpty);

    const int32_t steps[9] = { 500, 0, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_EQ(state.MovePoint(3, steps, nullptr, 18, 10, 100), 1);
    ASSERT_TRUE(WaitFor([&] { state.UpdateNow(); return state.Snapshot().sourceIdx == 3; }));
    state.Close();
    s = state.Snapshot();
    EXPECT_FALSE(s.connected);
    EXPECT_TRUE(std::isnan(s.motorPos[0]) && std::isnan(s.machinePos[0]));
    EXPECT_EQ(s.sourceIdx, -1);
    EXPECT_EQ(SettingsDataInstance.simPosition[0], 500);

    state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);   // continues where it stopped
    EXPECT_DOUBLE_EQ(state.Snapshot().motorPos[0], 500 / SettingsDataInstance.motorStepsPerUnit[0]);
}

// The open time is how the engine tells one opening from the next: opens in
// quick succession must never share one, however fast the controller opens.
TEST_F(ControllerStateTest, EveryOpenGetsALaterOpenTime)
{
    struct Instant : ControllerBase
    {
        bool Open() override { return open = true; }
        void Close() override { open = false; }
        int32_t Update(int32_t) override { return 1; }
        bool IsOpen() override { return open; }
        bool open = false;
    };
    ControllerState state;
    int64_t previous = 0;
    for (int i = 0; i < 20; ++i)
    {
        state.OpenWith(std::make_unique<Instant>());
        const int64_t t = state.GetOpenTime();
        EXPECT_GT(t, previous) << "open " << i;
        EXPECT_EQ(state.Snapshot().openTime, t);
        previous = t;
    }
}

// An emergency stop engaged while no controller is open (one still being
// connected) or on the controller replaced holds for the one opened next;
// once released, an open sets nothing.
TEST_F(ControllerStateTest, AnEmergencyStopNotReleasedHoldsForTheControllerOpenedNext)
{
    struct Stops : ControllerBase
    {
        explicit Stops(std::vector<bool>& seen) : seen(seen) {}
        bool Open() override { return open = true; }
        void Close() override { open = false; }
        int32_t Update(int32_t) override { return 1; }
        bool IsOpen() override { return open; }
        int32_t EmergencyStop(bool on) override
        {
            seen.push_back(on);
            return 1;
        }
        std::vector<bool>& seen;
        bool open = false;
    };
    ControllerState state;
    std::vector<bool> first, second, third;
    EXPECT_EQ(state.EmergencyStop(true), 0);   // nothing open yet: nothing to send it to
    state.OpenWith(std::make_unique<Stops>(first));
    EXPECT_EQ(first, std::vector<bool>({ true }));
    state.OpenWith(std::make_unique<Stops>(second));   // a reconnect while it is still engaged
    EXPECT_EQ(second, std::vector<bool>({ true }));
    EXPECT_EQ(state.EmergencyStop(false), 1);
    EXPECT_EQ(second, std::vector<bool>({ true, false }));
    state.OpenWith(std::make_unique<Stops>(third));
    EXPECT_TRUE(third.empty());
}
}
