// The controller-state object under several threads: opening and closing the
// simulator while the engine side polls and sends, a whole-status snapshot,
// and an emergency stop that does not wait behind a slow exchange.
#include "ControllerTestSupport.h"
#include <atomic>
#include <thread>
#include <vector>

namespace
{
using ControllerStateThreadsTest = ControllerTest;

TEST_F(ControllerStateThreadsTest, OpenCloseAndReopenWhileAnotherThreadPolls)
{
    // A short cycle drains the ring quickly, so the engine thread keeps finding room to send.
    SettingsDataInstance.cycleTime = 0.001;
    HandIn();
    ControllerState state;
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::thread engine([&] {
        const int32_t steps[9] = {};
        int slot = 0;
        while (! stop)
        {
            state.UpdateNow();
            // The simulator can be closed or reopened between the room check and the move, so only
            // a move that returns 1 is counted.
            if (state.GetBufferAvail() > 0 && state.MovePoint(slot, steps, nullptr, 18, 1, 1) == 1) ++sent;
            slot = (slot + 1) % 100;
            (void) state.Snapshot();
        }
    });
    for (int round = 0; round < 40; ++round)
    {
        state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);
        EXPECT_TRUE(state.IsConnected());
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        // Odd rounds leave the simulator open, so the next Open meets one still running: round 1
        // does not close, and round 2 opens over it. Round 39 is odd too, hence the Close after
        // the loop.
        if (round % 2 == 0) state.Close();
    }
    stop = true;
    engine.join();
    EXPECT_GT(sent.load(), 0);
    state.Close();
    EXPECT_FALSE(state.IsConnected());
}

// A controller whose status read writes the same number into every axis, and
// whose MovePoint takes as long as a slow network exchange.
class SlowController : public ControllerBase
{
public:
    explicit SlowController(ControllerState& s) : state(s) {}
    bool Open() override { open = true; return true; }
    void Close() override { open = false; }
    bool IsOpen() override { return open; }
    // Each call writes one new number to the axes and then to bufferAvail, so a copy taken halfway
    // through would hold two different numbers.
    int32_t Update(int32_t) override
    {
        ++counter;
        ControllerStatus& w = state.Working();
        for (int i = 0; i < axes; ++i)
        {
            w.motorPos[i] = counter;
            std::this_thread::yield();   // widen the window a torn read would need
        }
        w.bufferAvail = (int32_t) counter;
        return 1;
    }
    int32_t MovePoint(int32_t, const int32_t*, const int16_t*, uint8_t, float, float) override
    {
        // Must stay well above the 200 ms limit in the emergency stop test, or a stop that waited
        // for the move could still pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        moveEnded = ++events;
        return 1;
    }
    int32_t EmergencyStop(bool on) override
    {
        estopOn = on;
        estopAt = ++events;
        return 1;
    }

    ControllerState& state;
    bool open = false;
    double counter = 0;
    // events numbers the finished moves and the stops in one sequence; moveEnded and estopAt keep
    // the number each one got, which shows their order.
    std::atomic<int> events { 0 }, moveEnded { 0 }, estopAt { 0 };
    std::atomic<bool> estopOn { false };
};

TEST_F(ControllerStateThreadsTest, ReadersSeeOneWholeStatus)
{
    ControllerState state;
    state.OpenWith(std::make_unique<SlowController>(state));
    std::atomic<bool> stop { false };
    std::thread poller([&] { while (! stop) state.UpdateNow(); });
    // Waits for the first update, so the loop below compares written values and not the initial
    // ones. On failure the poller is joined before FAIL returns, because destroying a joinable
    // thread ends the program.
    if (! WaitFor([&] { return state.Snapshot().motorPos[0] >= 1; }))
    {
        stop = true;
        poller.join();
        FAIL() << "no status was read";
    }
    int torn = 0;
    for (int k = 0; k < 5000; ++k)
    {
        const ControllerStatus s = state.Snapshot();
        // Axis 0 is the reference: if it read 8 while axis 5 still read 7, torn would go up by
        // one.
        for (int i = 1; i < 9; ++i) torn += s.motorPos[i] != s.motorPos[0];
        torn += s.bufferAvail != (int32_t) s.motorPos[0];
    }
    stop = true;
    poller.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(ControllerStateThreadsTest, EmergencyStopDoesNotWaitBehindASlowExchange)
{
    ControllerState state;
    auto made = std::make_unique<SlowController>(state);
    // OpenWith takes over the ownership, so this plain pointer is kept to read the event numbers
    // afterwards.
    SlowController* slow = made.get();
    state.OpenWith(std::move(made));

    std::thread engine([&] {
        const int32_t steps[9] = {};
        state.MovePoint(0, steps, nullptr, 18, 1, 1);
    });
    // About 350 ms of the move remain after this, so a stop that queued behind it would break the
    // 200 ms limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the exchange is under way
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(state.EmergencyStop(true), 1);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(waited, std::chrono::milliseconds(200));
    EXPECT_EQ(ctrl.GetCtrl(), MotionCmd::CtrlStopHardBegin);   // motion stops at once
    engine.join();
    // Delivered by the engine's call right after its exchange, before any other.
    EXPECT_TRUE(slow->estopOn);
    // The move ends as event 1 and the stop arrives as event 2; anything numbered between them
    // would break the equality.
    EXPECT_EQ(slow->estopAt.load(), slow->moveEnded.load() + 1);
}

TEST_F(ControllerStateThreadsTest, WaitForRoomGivesUpOnStopCloseExitAndTimeOut)
{
    // With half a second per cycle the full ring gives no room during the short waits, so each
    // result comes from the condition being tested.
    SettingsDataInstance.cycleTime = 0.5;
    HandIn();
    ControllerState state;
    state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    const int64_t opened = state.GetOpenTime();
    for (int slot = 0; slot < 7; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);   // no room left

    std::atomic<bool> exiting { false };
    EXPECT_EQ(state.WaitForRoom(opened, 30, &exiting), ControllerState::Room::TimedOut);
    exiting = true;
    EXPECT_EQ(state.WaitForRoom(opened, 5000, &exiting), ControllerState::Room::Exiting);
    exiting = false;
    ctrl.SetCtrlStopHardBegin();
    EXPECT_EQ(state.WaitForRoom(opened, 5000, &exiting), ControllerState::Room::Stopped);
    ctrl.SetCtrlStopHardNone();
    // The controller is still open, but an open time that differs from the current one means the
    // caller's session is gone, which counts as closed.
    EXPECT_EQ(state.WaitForRoom(opened + 1, 5000, &exiting), ControllerState::Room::Closed);

    // Room comes as the simulator drains; a close ends the wait too.
    state.Close();
    SettingsDataInstance.cycleTime = 0.001;
    HandIn();
    state.Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    const int64_t reopened = state.GetOpenTime();
    for (int slot = 0; slot < 7; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);
    EXPECT_EQ(state.WaitForRoom(reopened, 5000, &exiting), ControllerState::Room::Available);
    state.Close();
    // Uses the open time of the session just closed, and must return at once and not run for the
    // 5000 ms.
    EXPECT_EQ(state.WaitForRoom(reopened, 5000, &exiting), ControllerState::Room::Closed);
}
}
