// The simulated controller: its ring and buffer fields, backlash, outputs,
// emergency stop, dwell and real-time pacing.
#include "ControllerTestSupport.h"
#include "controller/ControllerSim.h"
#include <atomic>
#include <map>
#include <vector>

namespace
{
class ControllerSimTest : public ControllerTest
{
protected:
    void OpenSim(double cycleTime)
    {
        SettingsDataInstance.cycleTime = cycleTime;
        HandIn();
        auto made = std::make_unique<ControllerSim>(state);
        sim = made.get();
        state.OpenWith(std::move(made));
        ASSERT_TRUE(state.IsConnected());
    }
    ControllerStatus Polled()
    {
        state.UpdateNow();
        return state.Snapshot();
    }
    static int64_t NowUs()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    ControllerState state;
    ControllerSim* sim = nullptr;
};

TEST_F(ControllerSimTest, RingHoldsNinePacketsAndBufferFieldsStayInRange)
{
    OpenSim(0.5);   // one cycle per half second: nothing drains during the test
    struct After { int pushed; int avail; bool empty; double util; };
    const After expected[] = {
        { 0, 7, true, 0.0 }, { 1, 6, false, 1.0 / 9 }, { 6, 1, false, 6.0 / 9 },
        { 7, 0, false, 7.0 / 9 }, { 9, 0, false, 1.0 },
    };
    int pushed = 0;
    for (const After& e : expected)
    {
        for (; pushed < e.pushed; ++pushed) ASSERT_EQ(state.SendMarker(pushed), 1);
        const ControllerStatus s = state.Snapshot();
        SCOPED_TRACE(e.pushed);
        EXPECT_EQ(s.bufferAvail, e.avail);
        EXPECT_EQ(s.bufferEmpty, e.empty);
        EXPECT_DOUBLE_EQ(s.bufferUtil, e.util);
        EXPECT_GE(s.bufferUtil, 0.0);
        EXPECT_LE(s.bufferUtil, 1.0);
    }
    EXPECT_EQ(state.SendMarker(9), 0);   // the tenth has no place
    EXPECT_EQ(sim->FreePlaces(), 0);
}

TEST_F(ControllerSimTest, BacklashPlayIsTakenUpBeforeTheLoadMoves)
{
    SettingsDataInstance.simBacklashEnabled = 1;
    SettingsDataInstance.motorBacklashType = 0;
    SettingsDataInstance.motorStepsPerUnit[0] = 100;
    SettingsDataInstance.motorBacklash[0] = 0.1;   // 10 steps
    HandIn();
    OpenSim(0.001);
    struct Step { int32_t target; double load; double slack; };
    const Step steps[] = { { 25, 25, 0 }, { 0, 10, 10 }, { -5, 5, 10 }, { 5, 5, 0 } };
    int slot = 0;
    for (const Step& st : steps)
    {
        const int32_t target[9] = { st.target };
        ASSERT_EQ(state.MovePoint(slot, target, nullptr, 18, 1, 1), 1);
        ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == slot; }));
        const ControllerStatus s = state.Snapshot();
        SCOPED_TRACE(st.target);
        EXPECT_NEAR(s.motorPos[0] * 100, st.load, 1e-9);
        EXPECT_NEAR(s.backlashPos[0] * 100, st.slack, 1e-9);
        ++slot;
    }
}

TEST_F(ControllerSimTest, ImmediateOutputsAndSpindleChangeTheWordsAtOnce)
{
    SettingsDataInstance.ioOutputSpindlePin = 1;
    SettingsDataInstance.ioOutputSpindleDirPin = 2;
    SettingsDataInstance.ioOutputSpindleSpeedPin = 1;
    SettingsDataInstance.ioOutputSpindleSpeedMin = 0;
    SettingsDataInstance.ioOutputSpindleSpeedMax = 24000;
    HandIn();
    OpenSim(0.5);
    struct Case { std::function<void()> act; int32_t outputs; int32_t freq1; };
    const Case cases[] = {
        { [&] { state.Output(-1, 3, 1, true); },            0b000100, 0 },
        { [&] { state.Spindle(-1, -1, true, 12000); },      0b000111, 15000 },  // on, reverse, 1500 Hz
        { [&] { state.SpindleCmd(-1, 2, true); },           0b000101, 15000 },  // reversed to forward
        { [&] { state.SpindleCmd(-1, 1, true); },           0b000100, 0 },
        { [&] { state.Output(-1, 0, 0x30, true); },         0x30,     0 },      // pin 0: the whole word
        { [&] { state.OutputPWM(-1, 6, true, 2.5, 0.5); },  0x30,     0 },
    };
    for (const Case& c : cases)
    {
        c.act();
        const ControllerStatus s = Polled();
        EXPECT_EQ(s.outputs, c.outputs);
        EXPECT_EQ(s.outFreq1, c.freq1);
    }
    const ControllerStatus s = Polled();
    EXPECT_EQ(s.outFreq3, 25);
    EXPECT_EQ(s.outDuty3, 500);
    EXPECT_EQ(sim->FreePlaces(), 9);   // nothing was queued
}

TEST_F(ControllerSimTest, ExtensionOutputsTakeAtMostFourDataBytes)
{
    OpenSim(0.001);
    struct Case { int32_t port, bitMode; std::vector<uint8_t> data; int32_t ext1, ext2; };
    const Case cases[] = {
        { 1, 0, { 0x34, 0x12 },             0x1234, 0 },      // short block: the bytes it has
        { 2, 3, { 1, 0, 0, 0, 0xff, 0xff }, 0x1234, 0b100 },  // bit 3 set; bytes past four ignored
        { 2, 3, { 0 },                      0x1234, 0 },
        { 7, 0, { 9, 9, 9, 9 },             0x1234, 0 },      // no such port
    };
    int slot = 0;
    for (const Case& c : cases)
    {
        ++slot;
        ASSERT_EQ(state.ExtOut(slot, c.port, c.bitMode, c.data.data(), (int32_t) c.data.size()), 1);
        ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == slot; }));
        const ControllerStatus s = state.Snapshot();
        EXPECT_EQ(s.extOut1, c.ext1) << slot;
        EXPECT_EQ(s.extOut2, c.ext2) << slot;
    }
    EXPECT_EQ(state.ExtOut(9, 1, 0, nullptr, 4), 0);
}

TEST_F(ControllerSimTest, SpindleRampsAtTenPerMillisecondAndStopsWithAHardStop)
{
    SettingsDataInstance.ioOutputSpindlePin = 1;
    SettingsDataInstance.ioOutputFloodPin = 4;
    HandIn();
    OpenSim(0.001);
    state.Output(-1, 4, 1, true);
    const auto t0 = std::chrono::steady_clock::now();
    state.Spindle(-1, 1, true, 1000);
    // Read part-way up the ramp; the simulator's clock is real time, so the
    // bound comes from the time that really passed, not from a fixed sleep.
    double early = 0;
    ASSERT_TRUE(WaitFor([&] { early = Polled().spindleRpm; return early > 100.0; }, 5000)) << early;
    const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LE(early, 10.0 * elapsedMs + 5.0 + 10.0);   // the ramp, the reading's noise, one pass
    ASSERT_TRUE(WaitFor([&] { return std::fabs(Polled().spindleRpm - 1000) <= 5; }, 10000));
    EXPECT_EQ(state.Snapshot().outputs, 0b1001);

    ctrl.SetCtrlStopHard();   // hard stop done: spindle and coolant go off
    const ControllerStatus s = Polled();
    EXPECT_EQ(s.outputs, 0);
    EXPECT_EQ(s.spindle, 0.0);
}

TEST_F(ControllerSimTest, EmergencyStopRaisesTheHardStopAndEmptiesTheRing)
{
    OpenSim(0.5);
    for (int slot = 0; slot < 5; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);
    EXPECT_EQ(state.EmergencyStop(true), 1);
    EXPECT_EQ(ctrl.GetCtrl(), MotionCmd::CtrlStopHardBegin);
    EXPECT_EQ(sim->FreePlaces(), 9);
    EXPECT_EQ(state.SendMarker(7), 1);   // accepted and dropped while stopped
    EXPECT_EQ(sim->FreePlaces(), 9);
    EXPECT_TRUE(state.Snapshot().bufferEmpty);

    EXPECT_EQ(state.EmergencyStop(false), 1);
    EXPECT_EQ(ctrl.GetCtrl(), MotionCmd::CtrlNone);
    EXPECT_EQ(state.SendMarker(8), 1);
    EXPECT_EQ(sim->FreePlaces(), 8);
}

// Cycles run at the configured fractional length, measured over some hundred
// cycles. Whole-millisecond pacing (2 ms for 2.5 ms, 25 % fast) lies outside
// the bounds.
TEST_F(ControllerSimTest, PacesFractionalCycleTimesInRealTime)
{
    OpenSim(0.0025);
    const int64_t c0 = sim->GetCycle();
    const int64_t t0 = NowUs();
    std::this_thread::sleep_for(std::chrono::milliseconds(750));
    const int64_t cycles = sim->GetCycle() - c0;
    const double seconds = double(NowUs() - t0) / 1e6;
    const double rate = double(cycles) / seconds;
    // A loaded machine can only make the simulator late (and a late start can
    // be caught up by at most the 100 ms the clock allows), so the bound above
    // is tight and the one below is loose.
    EXPECT_LT(rate, 400.0 * 1.12) << cycles << " cycles in " << seconds << " s";
    EXPECT_GT(rate, 400.0 * 0.6) << cycles << " cycles in " << seconds << " s";
}

// Requests queued behind a dwell run one per cycle after it, not all at once
// to make up for the time the dwell took.
TEST_F(ControllerSimTest, DwellIsFollowedByOneRequestPerCycle)
{
    // A real-time measurement from a polling thread: on a machine too loaded
    // to poll every few milliseconds the poller can see a marker late, which
    // looks like a burst. Such an attempt proves nothing and is made again; a
    // simulator that really bursts fails every attempt.
    std::string why;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        OpenSim(0.01);
        ASSERT_EQ(state.Delay(0, 0.1), 1);
        for (int slot = 1; slot <= 6; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);
        std::map<int, int64_t> seen;   // slot -> first time seen (us)
        const int64_t t0 = NowUs();
        const bool sawLast = WaitFor([&] {
            for (int k = 0; k < 10; ++k)
            {
                const int idx = Polled().sourceIdx;
                if (idx >= 0 && ! seen.count(idx)) seen[idx] = NowUs();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            return seen.count(6) == 1;
        }, 3000);
        if (! sawLast || ! seen.count(1))
        {
            why = "the markers were not all seen";
            continue;
        }
        // Load can only make the dwell look longer, never shorter.
        ASSERT_GE(seen[1] - t0, 95'000) << "the dwell ended early";
        // Five cycles of 10 ms between the first and the last marker; a burst
        // shows them within a millisecond.
        if (seen[6] - seen[1] >= 2 * 10000) return;
        why = "markers 1 to 6 came " + std::to_string(seen[6] - seen[1]) + " us apart";
    }
    FAIL() << why;
}

// A simulator thread that falls far behind during a dwell (a loaded machine)
// still waits the dwell out in real time.
TEST_F(ControllerSimTest, ADwellIsNotShortenedWhenTheSimulatorFallsBehind)
{
    SettingsDataInstance.cycleTime = 0.001;
    HandIn();
    auto made = std::make_unique<ControllerSim>(state);
    std::atomic<bool> stall { false };
    made->SetCycleHook([&](int64_t) {
        if (stall.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    sim = made.get();
    state.OpenWith(std::move(made));
    ASSERT_TRUE(state.IsConnected());
    // Let the time base run a while, so a time counted from it is far off.
    ASSERT_TRUE(WaitFor([&] { return sim->GetCycle() > 1500; }, 5000));
    const int64_t t0 = NowUs();
    ASSERT_EQ(state.Delay(0, 1.0), 1);
    ASSERT_EQ(state.SendMarker(1), 1);
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 0; }));
    stall = true;
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 1; }, 5000));
    EXPECT_GE(NowUs() - t0, 950'000) << "the dwell ended early";
}

// An e-stop ends a dwell at once.
TEST_F(ControllerSimTest, EmergencyStopEndsADwell)
{
    OpenSim(0.001);
    ASSERT_EQ(state.Delay(4, 10.0), 1);
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 4; }));
    state.EmergencyStop(true);
    state.EmergencyStop(false);
    ASSERT_EQ(state.SendMarker(5), 1);
    EXPECT_TRUE(WaitFor([&] { return Polled().sourceIdx == 5; }, 500));
}
// The machine stands through a dwell: the speed it reports is 0, not the
// speed of the last step before it; the move after it reports its own.
TEST_F(ControllerSimTest, ADwellReportsNoSpeed)
{
    OpenSim(0.05);
    const int32_t at[9] = { 100 };
    const int32_t further[9] = { 200 };
    ASSERT_EQ(state.MovePoint(0, at, nullptr, 18, 5.25f, 40.0f), 1);
    ASSERT_EQ(state.Delay(1, 0.6), 1);
    ASSERT_EQ(state.MovePoint(2, further, nullptr, 18, 3.0f, 20.0f), 1);
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 0; }));
    EXPECT_FLOAT_EQ((float) state.Snapshot().speed, 5.25f);
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 1; }));
    for (int i = 0; i < 5; ++i)
    {
        const ControllerStatus s = Polled();
        if (s.sourceIdx != 1) break;
        EXPECT_EQ(s.speed, 0.0) << "during the dwell";
        EXPECT_EQ(s.accel, 0.0) << "during the dwell";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WaitFor([&] { return Polled().sourceIdx == 2; }, 3000));
}
}
