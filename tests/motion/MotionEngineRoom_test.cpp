// The engine's wait for room in the controller's buffer: a dwell the engine
// handed over keeps the controller busy without counting as a lost
// controller, a controller that makes no room for another reason is given up
// within the bound, and work handed to the engine is served meanwhile.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include "EngineTestMachine.h"
#include "controller/ControllerBase.h"
#include "controller/ControllerSim.h"
#include "controller/ControllerState.h"
#include "motion/engine/DwellAllowance.h"

namespace {

using M = EngineTestMachine;
using Clock = std::chrono::steady_clock;

TEST(DwellAllowance, TheBoundGrowsByWhatRemainsOfTheDwellsHandedOver)
{
    struct Case { const char* what; std::vector<std::pair<double, int64_t>> dwells; int64_t at; int64_t limit; };
    const Case cases[] = {
        { "no dwell", {}, 1000, 500 },
        { "a dwell just handed over", { { 6.0, 1000 } }, 1000, 6500 },
        { "half of it passed", { { 6.0, 1000 } }, 4000, 3500 },
        { "long over", { { 6.0, 1000 } }, 20000, 500 },
        { "two back to back add up", { { 2.0, 1000 }, { 3.0, 1000 } }, 1000, 5500 },
        { "a later one counts from its own handing over", { { 1.0, 1000 }, { 2.0, 5000 } }, 5000, 2500 },
        { "parts of a millisecond round up", { { 0.0001, 1000 } }, 1000, 501 },
        { "zero and negative are no dwell", { { 0.0, 1000 }, { -5.0, 1000 } }, 1000, 500 },
        { "an absurd dwell does not overflow", { { 1e300, 1000 } }, 1000, 500 + 1000000000000 },
    };
    for (const Case& c : cases)
    {
        DwellAllowance a;
        for (const auto& d : c.dwells) a.Dwell(d.first, d.second);
        EXPECT_EQ(a.WaitLimitMs(500, c.at), c.limit) << c.what;
    }
    DwellAllowance a;
    a.Dwell(6.0, 1000);
    a.Reset();
    EXPECT_EQ(a.WaitLimitMs(500, 1000), 500) << "a reset forgets the dwells";
}

// A controller with the simulator's small buffer: seven places of room, a
// dwell makes no room until its time has passed, and, when told to, it stops
// making room altogether while it goes on answering. As on the simulator, a
// dwell being executed leaves nothing queued: the buffer reads empty, so the
// engine goes on to the points after it and waits for room.
class BusyController final : public ControllerBase
{
public:
    explicit BusyController(ControllerState& s) : state(s) {}

    std::atomic<bool> stalled { false };
    std::atomic<int> dwells { 0 };

    bool Open() override
    {
        ControllerStatus& w = state.Working();
        w.kind = 1;
        w.firmwareVersion = ControllerState::requiredFirmware;
        w.firmwareAccepted = true;
        for (double& p : w.motorPos) p = 0;
        state.UpdateMachinePos();
        Publish();
        return true;
    }
    void Close() override {}
    bool IsOpen() override { return true; }
    int32_t Update(int32_t) override
    {
        Publish();
        return 1;
    }
    int32_t SendMarker(int32_t) override { return 1; }
    int32_t Begin(int32_t, const int32_t[axes], int32_t) override { return 1; }
    int32_t End() override { return 1; }
    int32_t SetPosition(int32_t, uint32_t, const int32_t[axes]) override { return 1; }
    int32_t MovePoint(int32_t, const int32_t[axes], const int16_t*, uint8_t, float, float) override
    {
        // Points take some time, so a run lasts long enough to stall it.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        Publish();
        return 1;
    }
    int32_t Delay(int32_t, double seconds) override
    {
        ++dwells;
        busyUntil = Clock::now() + std::chrono::microseconds((int64_t) (seconds * 1e6));
        Publish();
        return 1;
    }

private:
    void Publish()
    {
        const bool busy = stalled || Clock::now() < busyUntil;
        ControllerStatus& w = state.Working();
        w.bufferAvail = busy ? 0 : 7;
        w.bufferEmpty = !stalled;
        w.statusValid = true;
    }
    ControllerState& state;
    Clock::time_point busyUntil {};
};

class EngineRoom : public ::testing::Test
{
protected:
    SavedSettings saved;
    M m;
    BusyController* controller = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        auto c = std::make_unique<BusyController>(*ControllerStateInstance);
        controller = c.get();
        m.OpenController(std::move(c));
        MotionEngineInstance->SetRoomWaitBound(300);
    }
    void TearDown() override
    {
        if (controller != nullptr) controller->stalled = false;
        MotionEngineInstance->SetRoomWaitBound(MotionEngine::defaultRoomWaitBoundMs);
    }
    // Mid-run the controller stops making room: the run ends with the lost
    // connection well within the bound.
    void ExpectAStallEndsTheRunWithinTheBound()
    {
        ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetPointCount() > 50; }));
        const auto stalledAt = Clock::now();
        controller->stalled = true;
        ASSERT_TRUE(M::WaitFor([&] { return !m.Alerts().empty(); }, 5000));
        EXPECT_LT(Clock::now() - stalledAt, std::chrono::milliseconds(2000));
        EXPECT_EQ(m.Alerts().front(), "Connection with controller failed.");
        controller->stalled = false;
        ASSERT_TRUE(m.WaitCompleted());
    }
};

// A dwell three times the bound: the program goes on after it and ends
// without an alert.
TEST_F(EngineRoom, ADwellLongerThanTheBoundIsNoLostController)
{
    m.Load("G21 G90\nG0 X1\nG4 P1\nG0 X2\nM30\n");
    const auto began = Clock::now();
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    EXPECT_EQ(controller->dwells.load(), 1);
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(1000)) << "the dwell was not waited for";
}

// Work handed to the engine during a dwell is done then, not after it.
TEST_F(EngineRoom, WorkHandedOverDuringADwellIsServed)
{
    m.Load("G21 G90\nG0 X1\nG4 P2\nG0 X2\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([&] { return controller->dwells.load() == 1; }));
    std::atomic<bool> done { false };
    EXPECT_TRUE(MotionEngineInstance->RunOnEngineThread([&] { done = true; }, 500));
    EXPECT_TRUE(done);
    EXPECT_EQ(M::completions.load(), 0) << "the dwell was over before the work was asked for";
    ASSERT_TRUE(m.WaitCompleted());
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
}

// A controller that answers but never makes room again, outside any dwell,
// is given up within the bound.
TEST_F(EngineRoom, AControllerThatStopsMakingRoomEndsTheRunWithinTheBound)
{
    m.Load("G21 G90\nG1 X100 F600\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ExpectAStallEndsTheRunWithinTheBound();
}

// The same after a dwell that is long over: only what remains of a dwell
// counts.
TEST_F(EngineRoom, AStallAfterADwellIsStillFoundWithinTheBound)
{
    m.Load("G21 G90\nG4 P0.2\nG1 X100 F600\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(M::WaitFor([&] { return controller->dwells.load() == 1; }));
    ExpectAStallEndsTheRunWithinTheBound();
}

// On the simulator, whose small buffer fills behind a dwell: a dwell longer
// than the bound ends the run normally.
TEST(EngineRoomSim, ADwellOnTheSimulatorLongerThanTheBoundEndsNormally)
{
    SavedSettings saved;
    M m;
    ASSERT_TRUE(m.started);
    for (double& p : SettingsDataInstance.simPosition) p = 0;
    m.OpenController(std::make_unique<ControllerSim>(*ControllerStateInstance));
    MotionEngineInstance->SetRoomWaitBound(300);
    m.Load("G21 G90\nG0 X0 Y0\nG4 P1.2\nG0 X20\nM30\n");
    ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    ASSERT_TRUE(m.WaitCompleted());
    MotionEngineInstance->SetRoomWaitBound(MotionEngine::defaultRoomWaitBoundMs);
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    EXPECT_NEAR(ControllerStateInstance->Snapshot().machinePos[0], 20.0, 1e-6) << "the move after the dwell was made";
}

// A task the loop has not begun when the wait ends is taken back and never
// runs; without taking back it still runs later.
TEST(EngineTasks, ALateTaskIsTakenBackOnlyWhenAsked)
{
    M m;
    ASSERT_TRUE(m.started);
    std::atomic<int> ran { 0 };
    {
        EngineHold hold;
        ASSERT_TRUE(hold.ok);
        EXPECT_FALSE(MotionEngineInstance->RunOnEngineThread([&] { ran += 1; }, 50, true));
        EXPECT_FALSE(MotionEngineInstance->RunOnEngineThread([&] { ran += 10; }, 50));
    }
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000));
    EXPECT_EQ(ran.load(), 10);
}

}  // namespace
