// A run on a controller on the network (the stand-in on loopback) whose
// replies get lost now and then: each lost reply is asked for again, and the
// run goes on to the program's end, in a bounded time; a stop during such a
// run still brings the machine to rest and hands back the controls.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>
#include <cstdio>
#include "EngineTestMachine.h"
#include "command/settings/SettingsHandOut.h"
#include "fakes/FakeUdpController.h"
#include "motion/engine/EngExports.h"

namespace {

using M = EngineTestMachine;
using Clock = std::chrono::steady_clock;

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

struct LossyNet
{
    SavedSettings saved;
    std::unique_ptr<FakeUdpController> fake;
    std::unique_ptr<M> m;

    LossyNet()
    {
        m = std::make_unique<M>();
        fake = std::make_unique<FakeUdpController>();
        std::string why;
        m->OpenController(ControllerState::CreateController(*ControllerStateInstance, ControllerState::Network, 49, -1,
                                                            "127.0.0.1", fake->Port(), why));
    }
    ~LossyNet() { m.reset(); }

    bool Ok() const { return fake->Ok() && m->started && ControllerStateInstance->Snapshot().statusValid; }

    void Start(const std::string& program)
    {
        m->Load(program);
        ASSERT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    }
};

// One reply in `oneIn` is lost: about one every 0.5 s while the run streams
// its moves (the link exchanges about a thousand packets a second on
// loopback).
constexpr int oneIn = 500;
// What a lost reply may cost: one round of waits for it before the request
// goes again, and a little.
constexpr double perLossSeconds = 12 * 0.1 + 0.3;

TEST(NetworkLostReplies, ARunThroughLostRepliesEndsWhereTheProgramEndsInABoundedTime)
{
    LossyNet n;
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

// The motion the buffer share holds: places the run may fill, each a packet
// of points one controller cycle long.
double HeldSeconds()
{
    const SettingsData& s = SettingsDataInstance;
    return (s.deviceBuffer - 1) * s.deviceMaxPacket * s.cycleTime;
}

// A stop given while a reply is being waited for (the moment a reply is
// lost): the run ends with the machine at rest and the controller still
// there, within the stop's own bounds plus what the lost replies cost, and
// the next run moves on from where it stands.
TEST(NetworkLostReplies, AStopDuringLostRepliesStillStopsAndTheNextRunGoesOn)
{
    LossyNet n;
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
