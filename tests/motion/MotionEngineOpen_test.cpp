// Requests made in the moment a controller has been opened or the engine's
// thread has been started, before the loop has had a turn to notice.
#include <gtest/gtest.h>
#include <memory>
#include "EngineTestMachine.h"

namespace {

using M = EngineTestMachine;

MotionCmd::Data* OutputRecord(int pin)
{
    auto* out = new MotionCmd::Data();
    out->type = MotionCmd::Output;
    out->output.pin = pin;
    out->output.value = 1;
    out->output.flag = 1;
    return out;
}

// The thread is restarted (as when an interpolator is registered) and the
// text handed over before its first turn: the run must still move.
TEST(MotionEngineOpen, ACodeTextGivenBeforeTheLoopsFirstTurnRuns)
{
    M m;
    ASSERT_TRUE(m.started);
    for (int i = 1; i <= 10; ++i)
    {
        RecordingController* rec = m.OpenRecorder("text" + std::to_string(i));
        MotionEngineInstance->RegisterInterpolator(nullptr);
        const int done = M::completions;
        ASSERT_TRUE(MotionEngineInstance->RunCode("G21 G91 G1 X0.2 F600", M::OnCompleted)) << i;
        ASSERT_TRUE(m.WaitCompleted(done + 1)) << i;
        EXPECT_GT(rec->GetPoints(), 0) << "pass " << i;
        ASSERT_TRUE(m.Alerts().empty()) << m.Alerts().front();
    }
}

// Each pass opens a new controller and pushes at once, mostly while the loop
// still holds the previous controller's open time.
TEST(MotionEngineOpen, AnImmediateRecordRightAfterAnOpenGoesOut)
{
    M m;
    ASSERT_TRUE(m.started);
    for (int i = 1; i <= 30; ++i)
    {
        const std::string tag = "imm" + std::to_string(i);
        m.OpenRecorder(tag);
        MotionEngineInstance->PushImmediate(OutputRecord(3));
        ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000));
        ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000)) << "a whole turn has passed";
        ControllerStateInstance->Close();
        EXPECT_NE(m.Read(tag + ".calls").find("Output slot=-1"), std::string::npos) << "pass " << i;
    }
    EXPECT_TRUE(m.Alerts().empty()) << m.Alerts().front();
}

// A record accepted on a controller that is gone before the engine could
// send it is not sent to whatever is open then, and the operator is told.
TEST(MotionEngineOpen, AnImmediateRecordWhoseControllerWentAwayAlerts)
{
    M m;
    ASSERT_TRUE(m.started);
    auto hold = std::make_unique<EngineHold>();
    ASSERT_TRUE(hold->ok);
    m.OpenRecorder("first");
    MotionEngineInstance->PushImmediate(OutputRecord(4));
    ControllerStateInstance->Close();
    hold.reset();
    ASSERT_TRUE(M::WaitFor([&] { return m.Alerts().size() == 1; }));
    EXPECT_EQ(m.Alerts().front(), "Controller disconnected!");
    EXPECT_EQ(m.Read("first.calls").find("Output"), std::string::npos);

    hold = std::make_unique<EngineHold>();
    ASSERT_TRUE(hold->ok);
    m.OpenRecorder("second");
    MotionEngineInstance->PushImmediate(OutputRecord(5));
    m.OpenRecorder("third");
    hold.reset();
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000));
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread([] {}, 10000));
    ControllerStateInstance->Close();
    EXPECT_EQ(m.Read("third.calls").find("Output"), std::string::npos) << "never to another controller";
    EXPECT_EQ(m.Alerts().size(), 2u);
}

}  // namespace
