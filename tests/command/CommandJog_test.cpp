// The jog, jog speed and override commands through the dispatcher, on the
// real engine thread with the recording controller where something is sent.
#include "CommandTest.h"
#include "command/jog/JogHandlers.h"
#include "motion/engine/MotionEngine.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <chrono>
#include <thread>

namespace
{
// Notes the last immediate spindle request as the controller receives it.
class SpindleWatch final : public RecordingController
{
public:
    using RecordingController::RecordingController;
    // Only immediate requests are noted, but every request goes on to the base class, so the
    // recording and the return value stay those of a plain RecordingController.
    int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed) override
    {
        if (immediate)
        {
            // Direction and speed are stored before the count goes up. A test that waits for a
            // higher count then reads the values of that request or a later one, never older ones.
            lastDirection = direction;
            lastSpeed = speed;
            ++requests;
        }
        return RecordingController::Spindle(slot, direction, immediate, speed);
    }
    // Atomic because the test's thread polls these while the engine is running and sending
    // requests to the controller.
    std::atomic<int> requests { 0 }, lastDirection { 0 };
    std::atomic<float> lastSpeed { 0 };
};

class CommandJog : public CommandTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        MakeCommand(false);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with its jog still running, so the jog is ended here
        // before the base class takes the machine down. TearDown also runs when SetUp fails, hence
        // the null check.
        if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(0, 0);
        CommandTest::TearDown();
    }
};

TEST_F(CommandJog, OverrideStepsKeepTheirLimits)
{
    SettingsData& s = SettingsDataInstance;
    // Each case writes its own start value through the field pointer, so the order of the rows
    // does not matter. Steps are 0.1 and are then limited: 2.45 would become 2.55 and is held at
    // 2.5, and 0.05 less 0.1 is held at 0.01. Ids 238, 243 and 249 go straight to 1.0. A NaN
    // cannot be stepped and ends at 1.0.
    struct Case { int id; double* field; double before, after; } cases[] = {
        { 239, &s.speedTraverseOverride, 2.45, 2.5 },  { 239, &s.speedTraverseOverride, 2.5, 2.5 },
        { 238, &s.speedTraverseOverride, 0.3, 1.0 },   { 240, &s.speedTraverseOverride, 1.0, 0.9 },
        { 245, &s.speedFeedOverride, 0.05, 0.01 },     { 244, &s.speedFeedOverride, 1.0, 1.1 },
        { 243, &s.speedFeedOverride, 2.0, 1.0 },       { 251, &s.speedSpindleOverride, 0.01, 0.01 },
        { 250, &s.speedSpindleOverride, 1.0, 1.1 },    { 249, &s.speedSpindleOverride, 1.7, 1.0 },
        { 244, &s.speedFeedOverride, std::nan(""), 1.0 },
    };
    for (const Case& c : cases)
    {
        *c.field = c.before;
        EXPECT_EQ(command->ExecuteCommand(c.id), 1) << c.id;
        EXPECT_DOUBLE_EQ(*c.field, c.after) << "id " << c.id << " from " << c.before;
    }
    s.speedFeedOverride = 1.0;
    // Fifteen steps of 0.1 from 1.0 add up to about 2.5, but 0.1 has no exact binary form and the
    // sum drifts. The comparison is therefore EXPECT_EQ, since EXPECT_DOUBLE_EQ would accept a
    // value slightly off the limit.
    for (int i = 0; i < 15; ++i) command->ExecuteCommand(244);
    EXPECT_EQ(s.speedFeedOverride, 2.5) << "the limit is stored exactly";
}

TEST_F(CommandJog, JogSpeedStaysWithinItsBounds)
{
    SettingsData& s = SettingsDataInstance;
    s.motionMaxSpeed = 40;
    double v = 0;
    command->ExecuteCommand(1196, &v);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 0.01);
    v = 99;
    command->ExecuteCommand(1196, &v);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 40);
    command->ExecuteCommand(1196, nullptr);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 40) << "no value, no change";
    // One step up multiplies by 1.1: 40 would become 44 and is held at the maximum. The step down
    // that follows divides by the same factor, giving about 36.36.
    command->ExecuteCommand(1197);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 40);
    command->ExecuteCommand(1198);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 40 / 1.1);
    // NaN compares false with everything, so a careless clamp could let it through; it has to end
    // at the lower bound.
    v = std::nan("");
    command->ExecuteCommand(1196, &v);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 0.01);
    s.motionMaxSpeed = 0.001;
    command->ExecuteCommand(1197);
    EXPECT_DOUBLE_EQ(s.jogSpeed, 0.001) << "a maximum below 0.01 wins";
}

TEST_F(CommandJog, SpindleOverrideResendsTheRunningSpindleOnlyWhenConnected)
{
    command->ExecuteCommand(250);
    EXPECT_DOUBLE_EQ(SettingsDataInstance.speedSpindleOverride, 1.1) << "the factor changes without a controller";
    auto watch = std::make_unique<SpindleWatch>(*ControllerStateInstance, m.Path("run.csv"), m.Path("run.calls"));
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards and
    // the test still has to read the counters.
    SpindleWatch* spindle = watch.get();
    m.OpenController(std::move(watch));
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return Command::IsControllerReady(); }));
    // The controller reports a spindle turning counter-clockwise; the program
    // asked for 12000.
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] {
        // Pushed anew on each poll until the snapshot shows a negative spindle. The 5000 differs
        // from the program's 12000 on purpose, so the final check can tell which of the two speeds
        // was sent again.
        auto* running = new MotionCmd::Data();
        running->type = MotionCmd::Spindle;
        running->spindle.direction = -1;
        running->spindle.rpm = 5000;
        running->spindle.flag = 1;
        running->line = -1;
        MotionEngineInstance->PushImmediate(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ControllerStateInstance->Snapshot().spindle < 0;
    }, 5000));
    // Set where a program line sets it: on the engine's thread.
    ASSERT_TRUE(MotionEngineInstance->RunOnEngineThread(
        [] { Interpreter::InterpreterInstance->state.modal.spindleRpm = 12000; }, 5000));
    // The pushes above were immediate requests too and have already raised the count, so only a
    // rise from here on can come from the override command.
    const int before = spindle->requests;
    // This puts the factor back from 1.1 to 1.0, so the expected speed is the plain 12000. The
    // direction must be the reported -1.
    command->ExecuteCommand(249);
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] { return spindle->requests > before; }, 3000));
    EXPECT_EQ(spindle->lastDirection, -1);
    EXPECT_FLOAT_EQ(spindle->lastSpeed, 12000.0f);
}

// Every jog id, not only X- and X+, jogs while its key or input is held.
TEST_F(CommandJog, AHeldKeyOrInputJogsEveryAxisAndDiagonal)
{
    m.OpenRecorder();
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return Command::IsControllerReady(); }));
    SettingsDataInstance.jogSpeed = 5;
    double speed = -1;
    // The third argument tells a held key or input (1) from a menu click or a release (0).
    command->ExecuteCommand(1145, nullptr, 0);
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 0) << "a menu click does not jog";
    command->ExecuteCommand(1145, nullptr, 1);
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 2);
    EXPECT_DOUBLE_EQ(speed, 5);
    // Diagonals combine the bits of two axes: 0xA is 0x2 from 1145 plus 0x8 from 1147. No release
    // comes between the cases, so each id must replace the previous bits rather than add to them.
    struct Case { int id; int bits; } cases[] = { { 1147, 0x8 }, { 1160, 0x10000 }, { 1165, 0xA }, { 1168, 0x6000 } };
    for (const Case& c : cases)
    {
        command->ExecuteCommand(c.id, nullptr, 1);
        EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), c.bits) << c.id;
    }
    // The jog running now is that of 1168, yet the release of 1147 ends it.
    command->ExecuteCommand(1147, nullptr, 0);
    EXPECT_EQ(MotionEngineInstance->GetJogDir(&speed), 0) << "the release stops";
}

// The emergency stop ends a jog for good: the key still held when the stop
// is released does not move the machine again; a new press does.
TEST_F(CommandJog, AJogHeldThroughTheEmergencyStopDoesNotResume)
{
    m.OpenRecorder();
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return Command::IsControllerReady(); }));
    SettingsDataInstance.jogSpeed = 20;
    MotionEngine& engine = *MotionEngineInstance;
    auto x = [] { return ControllerStateInstance->Snapshot().machinePos[0]; };
    const double x0 = x();
    command->ExecuteCommand(1145, nullptr, 1);   // X+ held
    // The stop has to hit a machine that is really moving; otherwise the later standstill would
    // prove nothing.
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] { return x() > x0 + 0.1; }, 5000)) << "the jog did not move";

    command->ExecuteCommand(227, nullptr, 1);
    EXPECT_EQ(engine.GetJogDir(nullptr), 0) << "the stopped jog still counts as running";
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] { return engine.GetState() == 0; }, 5000));
    // Past the double-click time of the engage: a release within it is
    // taken for the second click of a double click, and ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(juce::MouseEvent::getDoubleClickTimeout() + 50));
    command->ExecuteCommand(227, nullptr, 0);
    // Both values must be back at 0 before the key repeats. With the stop still in force the
    // machine would stand still anyway, and the checks below would pass for the wrong reason.
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] { return engine.GetCtrl() == 0 && engine.GetCtrlAbort() == 0; }, 5000));

    // The held key repeats: nothing moves.
    const double stoppedAt = x();
    // No call with state 0 has come since the first press, so this one counts as the same key
    // still held.
    command->ExecuteCommand(1145, nullptr, 1);
    EXPECT_EQ(engine.GetJogDir(nullptr), 0);
    EXPECT_EQ(engine.GetState(), 0) << "the held jog resumed after the stop";
    EXPECT_DOUBLE_EQ(x(), stoppedAt);

    // Released and pressed again: a new jog.
    command->ExecuteCommand(1145, nullptr, 0);
    command->ExecuteCommand(1145, nullptr, 1);
    EXPECT_EQ(engine.GetJogDir(nullptr), 2);
    EXPECT_TRUE(EngineTestMachine::WaitFor([&] { return x() > stoppedAt + 0.1; }, 5000)) << "a new press did not jog";
    command->ExecuteCommand(1145, nullptr, 0);
}

TEST_F(CommandJog, AHeldStepIdTakesOneStep)
{
    m.OpenRecorder();
    ASSERT_TRUE(EngineTestMachine::WaitFor([] { return Command::IsControllerReady(); }));
    SettingsDataInstance.jogSpeed = 5;
    SettingsDataInstance.jogStep = 0.5;
    bool step = false;
    // The step id gives the same direction bits as the continuous jog 1147; only the flag tells
    // them apart.
    EXPECT_EQ(JogHandlers::JogCommandBits(1173, step), 0x8);
    EXPECT_TRUE(step);
    const double y0 = ControllerStateInstance->Snapshot().machinePos[1];
    command->ExecuteCommand(1173, nullptr, 1);   // Y+ Step
    // The target is the start position plus one jogStep of 0.5, reached while the id is still
    // held: the release comes only afterwards.
    EXPECT_TRUE(EngineTestMachine::WaitFor(
        [&] { return std::fabs(ControllerStateInstance->Snapshot().machinePos[1] - (y0 + 0.5)) < 1e-6; }, 5000))
        << ControllerStateInstance->Snapshot().machinePos[1] << " from " << y0;
    command->ExecuteCommand(1173, nullptr, 0);
}
}
