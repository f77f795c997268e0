// An emergency stop from the pipe to a controller on the network that loses
// packets: the machine (the fake controller's own position) stands still
// within 0.2 s, and the pipe and the window report the stop as engaged once
// the controller has confirmed it; a controller that does not confirm it is
// named in the log and the status line. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "fakes/FakeUdpController.h"
#include "gui/MainForm.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

class NetworkEStopApp : public AppWindowTest
{
protected:
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static int32_t FakeX(const FakeUdpController& fake)
    {
        int32_t steps[9] = {};
        fake.Position(steps);
        return steps[0];
    }
    static bool LogHas(const juce::String& text)
    {
        for (const juce::String& line : MainFormInstance->GetLogLines())
            if (line.contains(text)) return true;
        return false;
    }
    static bool EStopLit() { return Cmd().GetItem(Command::IdEmergencyStop)->ticked; }

    void Send(const std::string& line) const { ASSERT_TRUE(PipeClient(dir).Send(line + "\n")) << "the pipe is not read"; }
    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return client.Ask(query);
    }

    /// The fake becomes the controller, at rest and free of any stop.
    static void Connect(FakeUdpController& fake) { ConnectStandIn(fake); }

    /// The move of the report: from X 0 towards X 100 at 600 mm/min; true
    /// once the machine has passed X 3.
    bool MoveUntilX3(FakeUdpController& fake) const
    {
        Send("mdi G21 G90 G1 X100 F600");
        return PumpUntil([&fake] { return FakeX(fake) >= 300; }, 15000);  // 100 steps per mm
    }

    /// When the fake's X last changed, watched for `ms` while the window runs.
    static Clock::time_point LastMoved(const FakeUdpController& fake, int ms)
    {
        int32_t last = FakeX(fake);
        Clock::time_point moved = Clock::now();
        const Clock::time_point end = moved + std::chrono::milliseconds(ms);
        while (Clock::now() < end)
        {
            Pump(2);
            const int32_t x = FakeX(fake);
            if (x != last) moved = Clock::now();
            last = x;
        }
        return moved;
    }
};
}

// The report's sequence: X 100 at F600, at X 3 the network loses the next 3
// or 8 replies (or requests), "estop" from the pipe. The machine stood still
// 3.6 s and 9.6 s later, and "isestop" read 1 all the while.
TEST_F(NetworkEStopApp, AnEmergencyStopStandsTheMachineStillWhenPacketsAreLost)
{
    struct Case { const char* lost; int count; };
    for (const Case c : { Case { "replies", 3 }, Case { "replies", 8 }, Case { "requests", 3 }, Case { "requests", 8 } })
    {
        const std::string name = std::string(c.lost) + "-" + std::to_string(c.count);
        SCOPED_TRACE(name);
        FakeUdpController fake;
        Connect(fake);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Ask("isestop"), "0\n");
        ASSERT_TRUE(MoveUntilX3(fake)) << "the move did not reach X 3";
        if (std::string(c.lost) == "replies") fake.DropReplies(c.count);
        else fake.DropRequests(c.count);
        const Clock::time_point asked = Clock::now();
        Send("estop");
        const Clock::time_point moved = LastMoved(fake, 1500);
        const int32_t x = FakeX(fake);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(moved - asked).count(), 200)
            << "still moving after the stop; X " << x / 100.0;
        EXPECT_LT(x, 300 + 200) << "more than 0.2 s of the feed after X 3";
        EXPECT_TRUE(fake.EStop());
        EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->IsEStopEngaged(); }, 2000));
        EXPECT_EQ(Ask("isestop"), "1\n");
        EXPECT_TRUE(PumpUntil(EStopLit, 2000)) << "the e-stop button is not lit";
        EXPECT_FALSE(LogHas("has not confirmed the emergency stop")) << "confirmed within the bound";
        Shot(("net-estop-" + name + ".png").c_str());

        ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([&fake] { return !fake.EStop() && AtRest() && MotionEngineInstance->GetCtrl() == 0; }));
        EXPECT_EQ(FakeX(fake), x) << "the machine moved again";
        ControllerStateInstance->Close();
    }
}

// A controller that answers the stop but does not engage it: the window does
// not light the e-stop, "isestop" reads 0, and the log and the status line
// say within the bound that the controller has not confirmed it. Once the
// controller does, both say so.
TEST_F(NetworkEStopApp, AStopTheControllerDoesNotConfirmIsSaidWithinTheBound)
{
    FakeUdpController fake;
    Connect(fake);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MoveUntilX3(fake)) << "the move did not reach X 3";
    fake.SetEStopIgnored(true);
    const Clock::time_point asked = Clock::now();
    Send("estop");
    const juce::String late = "The controller has not confirmed the emergency stop within 0.5 s";
    ASSERT_TRUE(PumpUntil([&late] { return LogHas(late); }, 3000)) << "nothing said";
    EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(ControllerState::estopConfirmBoundMs + 500));
    EXPECT_TRUE(PumpUntil([&late] { return MainFormInstance->GetStatusText().contains(late); }, 1000))
        << MainFormInstance->GetStatusText();
    EXPECT_EQ(Ask("isestop"), "0\n");
    EXPECT_FALSE(EStopLit());
    Shot("net-estop-unconfirmed.png");

    fake.SetEStopIgnored(false);
    EXPECT_TRUE(PumpUntil([] { return LogHas("The controller confirmed the emergency stop."); }, 2000));
    EXPECT_TRUE(PumpUntil(EStopLit, 2000));
    EXPECT_EQ(Ask("isestop"), "1\n");
    const int32_t x = FakeX(fake);
    Pump(300);
    EXPECT_EQ(FakeX(fake), x);
    ReleaseEmergencyStop();
    ASSERT_TRUE(PumpUntil([&fake] { return !fake.EStop() && AtRest(); }));
    ControllerStateInstance->Close();
}
