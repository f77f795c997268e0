// Stop and Pause on a controller on the network (the stand-in on loopback):
// the motion the controller already holds runs first, then the axes brake;
// how far and how long that takes is bounded by the share of the controller's
// buffer a run may use. After the stop the run ends only with the machine at
// rest, and the next run starts from where it stands; after a pause the
// resume goes on to the program's end. Replies lost on the way are asked
// for again: a run through them goes on to its end, and a stop still stops.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include "EngineTestMachine.h"
#include "command/settings/SettingsHandOut.h"
#include "fakes/FakeUdpController.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;
using Clock = std::chrono::steady_clock;

constexpr double stepsPerMm = 100.0;   // the settings' default

int32_t X(const FakeUdpController& f)
{
    int32_t p[9];
    f.Position(p);
    return p[0];
}

bool AtRest(const FakeUdpController& f)
{
    return f.Idle() && Clock::now() - f.LastMoved() > std::chrono::milliseconds(100);
}

struct NetMachine
{
    SavedSettings saved;
    std::unique_ptr<FakeUdpController> fake;
    std::unique_ptr<M> m;

    NetMachine(int deviceBuffer, int maxPacket)
    {
        // The machine's start loads the default settings; the shares go in after.
        m = std::make_unique<M>();
        SettingsDataInstance.deviceBuffer = deviceBuffer;
        SettingsDataInstance.deviceMaxPacket = maxPacket;
        SettingsHandOut::HandOut();
        fake = std::make_unique<FakeUdpController>();
        std::string why;
        m->OpenController(ControllerState::CreateController(*ControllerStateInstance, ControllerState::Network, 49, -1,
                                                            "127.0.0.1", fake->Port(), why));
    }
    ~NetMachine() { m.reset(); }

    bool Ok() const { return fake->Ok() && m->started && ControllerStateInstance->Snapshot().statusValid; }

    void Start(const std::string& program)
    {
        m->Load(program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    }

    // Waits until the run is past its acceleration at `feed`, at full feed.
    bool AtFullFeed(double feed) const
    {
        const double v = feed / 60.0, a = SettingsDataInstance.motionMaxAcceleration;
        const int32_t at = (int32_t) std::lround((v * v / a + 2.0) * stepsPerMm);
        return M::WaitFor([&] { return X(*fake) >= at; }, 30000);
    }
};

struct Travel
{
    double mm = 0, seconds = 0;
};

// From `from` (X in steps, at `t0`) until the machine is at rest: how far X
// went and when it last moved.
Travel ToRest(const FakeUdpController& f, int32_t from, Clock::time_point t0)
{
    Travel t;
    EXPECT_TRUE(M::WaitFor([&] { return AtRest(f); }, 20000));
    t.mm = (X(f) - from) / stepsPerMm;
    t.seconds = std::chrono::duration<double>(f.LastMoved() - t0).count();
    return t;
}

// The motion the buffer share holds: places the run may fill, each a packet
// of points one controller cycle long.
double HeldSeconds()
{
    const SettingsData& s = SettingsDataInstance;
    return (s.deviceBuffer - 1) * s.deviceMaxPacket * s.cycleTime;
}

struct StopCase
{
    int deviceBuffer, maxPacket;
    double feed;
};

class NetworkStop : public ::testing::TestWithParam<StopCase> {};

// The figures the manual gives: the stop's travel and time are the braking
// plus at most what the buffer share holds (a little more for the status
// being read every few milliseconds). The run ends only once the machine is
// at rest, and the next run moves it on from where it stands by exactly
// what it programs.
TEST_P(NetworkStop, StopsWithinTheBufferShareAndTheNextRunStartsFromWhereItStands)
{
    const StopCase c = GetParam();
    NetMachine n(c.deviceBuffer, c.maxPacket);
    ASSERT_TRUE(n.Ok());
    n.Start("G21 G90\nG1 X190 F" + std::to_string((int) c.feed) + "\nM2\n");
    ASSERT_TRUE(n.AtFullFeed(c.feed));

    const int32_t from = X(*n.fake);
    const auto t0 = Clock::now();
    ASSERT_TRUE(eng_SetCtrlStopSoftBegin());
    ASSERT_TRUE(n.m->WaitCompleted(1));
    const bool idleAtEnd = n.fake->Idle();
    const int32_t atEnd = X(*n.fake);
    const Travel t = ToRest(*n.fake, from, t0);
    const double v = c.feed / 60.0, dec = SettingsDataInstance.motionMaxDeceleration;
    const double braking = v * v / (2 * dec), brakingS = v / dec;
    EXPECT_GT(t.mm, braking * 0.9) << "the axes decelerate, they do not halt";
    EXPECT_LT(t.mm, braking + v * (HeldSeconds() + 0.05)) << t.seconds << " s";
    EXPECT_LT(t.seconds, brakingS + HeldSeconds() + 0.1) << t.mm << " mm";
    // The controls come back with the machine at rest: nothing moves after.
    EXPECT_TRUE(idleAtEnd);
    const int32_t rest = X(*n.fake);
    EXPECT_EQ(atEnd, rest) << "the run ended " << (rest - atEnd) / stepsPerMm << " mm before the machine stood still";
    EXPECT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));

    // Relative: the interpreter's position is where the machine came to rest.
    n.Start("G21 G91\nG1 X5 Y2 F1500\nM2\n");
    ASSERT_TRUE(n.m->WaitCompleted(2));
    ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
    int32_t p[9];
    n.fake->Position(p);
    EXPECT_EQ(p[0], rest + 500);
    EXPECT_EQ(p[1], 200);
    EXPECT_TRUE(n.m->Alerts().empty());
}

INSTANTIATE_TEST_SUITE_P(Shares, NetworkStop,
                         ::testing::Values(StopCase { 128, 5, 1500 },   // the defaults
                                           StopCase { 128, 5, 300 },
                                           StopCase { 16, 5, 1500 },
                                           // more in the controller than the engine used to wait for
                                           StopCase { 128, 20, 1500 }));

// A pause holds the machine after the buffer share and the braking; the
// resume goes on from there to the program's end, with nothing lost or run
// twice.
TEST(NetworkPause, HoldsWithinTheBufferShareAndTheResumeEndsTheProgramWhereItEnds)
{
    NetMachine n(128, 5);
    ASSERT_TRUE(n.Ok());
    n.Start("G21 G90\nG1 X100 F1500\nG1 Y10\nM2\n");
    ASSERT_TRUE(n.AtFullFeed(1500));

    const int32_t from = X(*n.fake);
    const auto t0 = Clock::now();
    ASSERT_TRUE(eng_SetCtrlPauseBegin());
    const Travel t = ToRest(*n.fake, from, t0);
    const double v = 25.0, dec = SettingsDataInstance.motionMaxDeceleration;
    EXPECT_LT(t.mm, v * v / (2 * dec) + v * (HeldSeconds() + 0.05));
    const int32_t held = X(*n.fake);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(X(*n.fake), held) << "a held machine stands still";
    EXPECT_EQ(M::completions.load(), 0);

    ASSERT_TRUE(eng_SetCtrlPauseEnd());
    ASSERT_TRUE(n.m->WaitCompleted(1));
    ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
    int32_t p[9];
    n.fake->Position(p);
    EXPECT_EQ(p[0], 10000);
    EXPECT_EQ(p[1], 1000);
    EXPECT_TRUE(n.m->Alerts().empty());
}

// One reply in `oneIn` is lost: about one every 0.5 s while the run streams
// its moves (the link exchanges about a thousand packets a second on
// loopback).
constexpr int oneIn = 500;
// What a lost reply may cost: the first wait for it before the request goes
// again, and a little.
constexpr double perLossSeconds = 0.1 + 0.3;

TEST(NetworkLostReplies, ARunThroughLostRepliesEndsWhereTheProgramEndsInABoundedTime)
{
    NetMachine n(128, 5);
    ASSERT_TRUE(n.Ok());
    n.fake->LoseReplies(oneIn);
    const auto t0 = Clock::now();
    n.Start("G21 G90\nG1 X40 F1500\nG1 Y5\nM2\n");
    ASSERT_TRUE(M::WaitFor([] { return M::completions.load() >= 1; }, 60000))
        << "stuck at X " << X(*n.fake) / 100.0 << " mm after " << n.fake->LostReplies() << " lost replies";
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    const int lost = n.fake->LostReplies();
    n.fake->LoseReplies(0);
    EXPECT_GE(lost, 2) << "the run went through lost replies";
    // 45 mm at 25 mm/s with its ramps takes about 2 s.
    EXPECT_LT(took, 3.0 + lost * perLossSeconds) << lost << " lost replies";
    ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
    int32_t p[9];
    n.fake->Position(p);
    EXPECT_EQ(p[0], 4000) << "nothing lost or run twice";
    EXPECT_EQ(p[1], 500);
    EXPECT_TRUE(ControllerStateInstance->IsConnected());
    EXPECT_TRUE(n.m->Alerts().empty()) << n.m->Alerts().front();
    std::printf("[ figures  ] %d lost replies, run %.2f s\n", lost, took);
}

// A lost reply is asked for again well before the controller has run out of
// the motion it holds (0.1 s against 0.64 s), so the point stream never
// stops for it: a cut that stood still for each lost reply (0.58 s at one in
// 500, 0.97 s at one in 50) would leave a mark each time. Line, arc, line,
// line at F3000; every gap in the stream is counted, and the run ends
// exactly where the program ends.
TEST(NetworkLostReplies, ALostReplyNeverLeavesTheMachineStanding)
{
    for (const int lossOneIn : { 500, 50 })
    {
        SCOPED_TRACE(lossOneIn);
        NetMachine n(128, 5);
        ASSERT_TRUE(n.Ok());
        n.fake->LoseReplies(lossOneIn);
        const auto t0 = Clock::now();
        n.Start("G21 G90 G17\nG0 X10 Y10\nF3000\nG1 X60 Y10\nG3 X60 Y40 I0 J15\nG1 X10 Y40\nG1 X10 Y10\nM2\n");
        ASSERT_TRUE(M::WaitFor([] { return M::completions.load() >= 1; }, 60000))
            << "stuck at X " << X(*n.fake) / 100.0 << " mm after " << n.fake->LostReplies() << " lost replies";
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        const int lost = n.fake->LostReplies();
        n.fake->LoseReplies(0);
        ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
        int32_t p[9];
        n.fake->Position(p);
        EXPECT_EQ(p[0], 1000) << "nothing lost or run twice";
        EXPECT_EQ(p[1], 1000);
        EXPECT_GE(lost, lossOneIn == 50 ? 20 : 2) << "the run went through lost replies";
        // Gaps of 20 controller cycles (20 ms) or more are felt as standstills.
        int stalls = 0;
        double longest = 0;
        for (int64_t gap : n.fake->Stalls())
        {
            if (gap < 20) continue;
            ++stalls;
            longest = std::max(longest, gap * SettingsDataInstance.cycleTime);
        }
        std::printf("[ figures  ] one in %d: %d lost replies, %d stalls, longest %.3f s, run %.2f s\n", lossOneIn, lost,
                    stalls, longest, took);
        EXPECT_LT(longest, 0.3) << stalls << " stalls";
        EXPECT_LE(stalls, lost / 4) << "a lost reply stalls the machine";
        EXPECT_TRUE(ControllerStateInstance->IsConnected());
        EXPECT_TRUE(n.m->Alerts().empty()) << n.m->Alerts().front();
    }
}

// A stop given while a reply is being waited for (the moment a reply is
// lost): the run ends with the machine at rest and the controller still
// there, within the stop's own bounds plus what the lost replies cost, and
// the next run moves on from where it stands.
TEST(NetworkLostReplies, AStopDuringLostRepliesStillStopsAndTheNextRunGoesOn)
{
    NetMachine n(128, 5);
    ASSERT_TRUE(n.Ok());
    n.fake->LoseReplies(oneIn);
    n.Start("G21 G90\nG1 X190 F1500\nM2\n");
    ASSERT_TRUE(M::WaitFor([&] { return n.fake->LostReplies() >= 2 && X(*n.fake) >= 2000; }, 30000))
        << X(*n.fake) / 100.0 << " mm, " << n.fake->LostReplies() << " lost replies";
    const int32_t from = X(*n.fake);
    const int lostBefore = n.fake->LostReplies();
    const auto t0 = Clock::now();
    ASSERT_TRUE(eng_SetCtrlStopSoftBegin());
    ASSERT_TRUE(M::WaitFor([] { return M::completions.load() >= 1; }, 30000));
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    // The reply lost as the stop came counts too.
    const int lostInStop = n.fake->LostReplies() - lostBefore + 1;
    EXPECT_TRUE(n.fake->Idle()) << "the controls come back with the machine at rest";
    ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
    const int32_t rest = X(*n.fake);
    const double v = 25.0, dec = SettingsDataInstance.motionMaxDeceleration;
    const double braking = v * v / (2 * dec), brakingS = v / dec;
    const double mm = (rest - from) / 100.0;
    EXPECT_LT(mm, braking + v * (HeldSeconds() + 0.05));
    EXPECT_LT(took, brakingS + HeldSeconds() + 0.1 + lostInStop * perLossSeconds) << lostInStop << " lost replies";
    EXPECT_LT(rest, 19000) << "the stop cut the run short";
    EXPECT_TRUE(ControllerStateInstance->IsConnected());
    std::printf("[ figures  ] stop: %.2f s, %.2f mm, %d lost replies\n", took, mm, lostInStop);

    n.fake->LoseReplies(0);
    ASSERT_TRUE(M::WaitFor([] { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }));
    n.Start("G21 G91\nG1 X5 F1500\nM2\n");
    ASSERT_TRUE(n.m->WaitCompleted(2));
    ASSERT_TRUE(M::WaitFor([&] { return AtRest(*n.fake); }));
    EXPECT_EQ(X(*n.fake), rest + 500);
    EXPECT_TRUE(n.m->Alerts().empty()) << n.m->Alerts().front();
}

}
