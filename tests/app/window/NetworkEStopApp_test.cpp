// An emergency stop from the pipe to a controller on the network that loses
// packets or answers "not accepted now": the machine (the fake controller's
// own position) stands still within 0.2 s, and the pipe and the window
// report the stop as engaged once the controller has confirmed it; a
// controller that does not confirm it (or is given up) is named in the log
// and the status line. Set VT_SHOT_DIR to keep screenshots.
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
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

class NetworkEStopApp : public AppWindowTest
{
protected:
    static bool LogHas(const juce::String& text) { return LogCount(text) > 0; }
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
    /// once the machine has passed X `mm`.
    bool MoveUntilX(FakeUdpController& fake, int mm = 3) const
    {
        Send("mdi G21 G90 G1 X100 F600");
        return PumpUntil([&fake, mm] { return FakeX(fake) >= 100 * mm; }, 15000);  // 100 steps per mm
    }
};
}

// The reports' sequences: X 100 at F600; at X 3 the network loses the next 3
// or 8 replies (or requests), or at X 8 the controller answers "not accepted
// now" to its next 3, 12 or 50 requests (in some cases losing replies or
// requests as well); "estop" from the pipe at once, or 50 ms later. The
// machine stood still 3.6 s and 9.6 s later with lost replies; twelve busy
// answers gave the controller up within milliseconds: no stop reached it, the
// machine ran 5.8 mm on, and "isestop" answered 1 all the same. Now the
// machine stands still within 0.2 s, and "isestop" answers 1 only once the
// controller has the stop.
TEST_F(NetworkEStopApp, AnEmergencyStopStandsTheMachineStillWhenPacketsAreLostOrRefused)
{
    struct Case { int atMm, lostReplies, lostRequests, busy, aheadMs; };
    const Case cases[] = { { 3, 3, 0, 0, 0 }, { 3, 8, 0, 0, 0 }, { 3, 0, 3, 0, 0 }, { 3, 0, 8, 0, 0 },
                           { 8, 0, 0, 3, 50 }, { 8, 0, 0, 12, 50 }, { 8, 0, 0, 50, 50 }, { 8, 0, 0, 12, 0 },
                           { 8, 3, 0, 12, 50 }, { 8, 0, 3, 50, 50 } };
    for (const Case& c : cases)
    {
        const std::string name = "lost-" + std::to_string(c.lostReplies) + "-" + std::to_string(c.lostRequests) + "-busy-"
                                + std::to_string(c.busy) + "-ahead-" + std::to_string(c.aheadMs);
        SCOPED_TRACE(name);
        FakeUdpController fake;
        Connect(fake);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Ask("isestop"), "0\n");
        ASSERT_TRUE(MoveUntilX(fake, c.atMm)) << "the move did not reach X " << c.atMm;
        fake.DropReplies(c.lostReplies);
        fake.DropRequests(c.lostRequests);
        fake.Busy(c.busy);
        Pump(c.aheadMs);
        const int32_t xAsked = FakeX(fake);
        const Clock::time_point asked = Clock::now();
        Send("estop");

        // "isestop", asked every 20 ms for 1.5 s while the window runs; the
        // fake keeps when it last moved by its own clock.
        bool engagedSeen = false, engagedUnstopped = false;
        PipeClient client(dir);
        while (Clock::now() < asked + std::chrono::milliseconds(1500))
        {
            Pump(20);
            if (client.Ask("isestop") != "1\n") continue;
            // Read after the answer: a stop, once taken, stays until the release.
            engagedSeen = true;
            engagedUnstopped = engagedUnstopped || !fake.EStop();
        }
        const int32_t last = FakeX(fake);
        const auto stoodAfter = std::chrono::duration_cast<std::chrono::milliseconds>(fake.LastMoved() - asked).count();
        std::printf("[ measured ] %s: stood still %lld ms after the stop, %.2f mm further, %zu busy answers\n",
                    name.c_str(), (long long) stoodAfter, (last - xAsked) / 100.0, fake.BusyAnswered().size());
        EXPECT_LT(stoodAfter, 200) << "still moving after the stop";
        EXPECT_TRUE(fake.EStop()) << "the controller never got the stop";
        EXPECT_TRUE(engagedSeen) << "never reported engaged";
        EXPECT_FALSE(engagedUnstopped) << "reported engaged before the controller had it";
        EXPECT_TRUE(PumpUntil(EStopLit, 2000)) << "the e-stop button is not lit";
        EXPECT_TRUE(ControllerStateInstance->IsConnected()) << "a lost packet or a busy answer is no lost controller";
        EXPECT_EQ(OpenAlert(), nullptr) << "a message box came up";
        EXPECT_FALSE(LogHas("has not confirmed the emergency stop")) << "confirmed within the bound";
        Shot(("net-estop-" + name + ".png").c_str());

        ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([&fake] { return !fake.EStop() && AtRest() && MotionEngineInstance->GetCtrl() == 0; }));
        EXPECT_EQ(FakeX(fake), last) << "the machine moved again";
        ControllerStateInstance->Close();
    }
}

// A controller that answers the stop but does not engage it, or answers "not
// accepted now" to everything for 2.5 s, the stop among it: it is kept (it
// answers), the window does not light the e-stop, "isestop" reads 0, and the
// log and the status line say within the bound that the machine may still
// move. Once the controller takes the stop, both say so.
TEST_F(NetworkEStopApp, AStopTheControllerDoesNotTakeIsSaidUnconfirmedUntilItDoes)
{
    struct Case { const char* name; std::function<void(FakeUdpController&)> fault, lift; int leastMs; };
    const Case cases[] = {
        { "ignored", [](FakeUdpController& f) { f.SetEStopIgnored(true); },
          [](FakeUdpController& f) { f.SetEStopIgnored(false); }, 0 },
        { "busy for 2.5 s", [](FakeUdpController& f) { f.BusyFor(2500); }, [](FakeUdpController&) {}, 2500 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        Connect(fake);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(MoveUntilX(fake)) << "the move did not reach X 3";
        const juce::String late = "The controller has not confirmed the emergency stop within 0.5 s: the machine may "
                                  "still move.";
        const juce::String confirmed = "The controller confirmed the emergency stop.";
        const int lateBefore = LogCount(late), confirmedBefore = LogCount(confirmed);
        const Clock::time_point faultFrom = Clock::now();
        c.fault(fake);
        Pump(50);
        const Clock::time_point asked = Clock::now();
        Send("estop");
        ASSERT_TRUE(PumpUntil([&] { return LogCount(late) > lateBefore; }, 3000)) << "nothing said";
        EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(ControllerState::estopConfirmBoundMs + 500));
        EXPECT_TRUE(PumpUntil([&late] { return MainFormInstance->GetStatusText().contains(late); }, 1000))
            << MainFormInstance->GetStatusText();
        EXPECT_EQ(Ask("isestop"), "0\n");
        EXPECT_FALSE(EStopLit());
        Shot(("net-estop-unconfirmed-" + juce::String(c.name).replace(" ", "-") + ".png").toRawUTF8());

        c.lift(fake);
        ASSERT_TRUE(PumpUntil([&] { return LogCount(confirmed) > confirmedBefore; }, 5000));
        const auto confirmedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - faultFrom).count();
        std::printf("[ measured ] %s: the stop confirmed %lld ms after the fault began\n", c.name,
                    (long long) confirmedAfter);
        EXPECT_GE(confirmedAfter, c.leastMs);
        EXPECT_TRUE(fake.EStop());
        EXPECT_TRUE(PumpUntil(EStopLit, 2000));
        EXPECT_EQ(Ask("isestop"), "1\n");
        EXPECT_TRUE(ControllerStateInstance->IsConnected()) << "a controller that answers was given up";
        EXPECT_EQ(OpenAlert(), nullptr) << "a message box came up";
        const int32_t x = FakeX(fake);
        Pump(300);
        EXPECT_EQ(FakeX(fake), x);
        ReleaseEmergencyStop();
        ASSERT_TRUE(PumpUntil([&fake] { return !fake.EStop() && AtRest(); }));
        ControllerStateInstance->Close();
    }
}

// A controller that refuses every request for longer than the bound (5 s)
// is given up, with its reason in the log and the message box; an "estop"
// after that still goes out to it, is not called engaged until the
// controller takes it, and is said to be unconfirmed meanwhile.
TEST_F(NetworkEStopApp, AControllerBusyPastTheBoundIsGivenUpAndStillStopped)
{
    FakeUdpController fake;
    Connect(fake);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(MoveUntilX(fake)) << "the move did not reach X 3";
    const Clock::time_point busyFrom = Clock::now();
    fake.BusyFor(7500);
    ASSERT_TRUE(PumpUntil([] { return !ControllerStateInstance->IsConnected(); }, 8000)) << "never given up";
    const auto keptFor = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - busyFrom).count();
    std::printf("[ measured ] busy 7.5 s: given up after %lld ms\n", (long long) keptFor);
    EXPECT_GE(keptFor, 5000);
    EXPECT_LT(keptFor, 6500);
    EXPECT_TRUE(PumpUntil([] { return LogHas("The controller refused every request for 5 s"); }, 1000));
    EXPECT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 2000)) << "no message box";
    if (juce::AlertWindow* alert = OpenAlert())
    {
        EXPECT_TRUE(alert->getDescription().contains("Controller disconnected!")) << alert->getDescription();
    }
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 2000));

    Send("estop");
    ASSERT_TRUE(PumpUntil([] { return LogHas("Emergency stop."); }, 2000));
    const juce::String late = "The controller has not confirmed the emergency stop within 0.5 s: the machine may still "
                              "move. The connection with it is lost.";
    ASSERT_TRUE(PumpUntil([&late] { return LogHas(late); }, 2000)) << "nothing said";
    EXPECT_TRUE(MainFormInstance->GetStatusText().contains(late)) << MainFormInstance->GetStatusText();
    EXPECT_EQ(Ask("isestop"), "0\n");
    EXPECT_FALSE(EStopLit());
    Shot("net-estop-lost-unconfirmed.png");

    // The controller takes requests again: the stop reaches it over the link
    // given up, and only then is called engaged; the controller is then
    // connected again on its own, the stop holding.
    ASSERT_TRUE(PumpUntil([&fake] { return fake.EStop(); }, 5000)) << "the stop never reached the controller";
    EXPECT_TRUE(PumpUntil([] { return LogHas("The controller confirmed the emergency stop."); }, 2000));
    EXPECT_TRUE(PumpUntil(EStopLit, 2000));
    EXPECT_EQ(Ask("isestop"), "1\n");
    EXPECT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); }, 3000)) << "not connected again";
    EXPECT_TRUE(PumpUntil([] { return LogHas("answers again and is connected."); }, 2000));
    EXPECT_TRUE(fake.EStop());
    EXPECT_EQ(Ask("isestop"), "1\n") << "the stop did not hold for the controller connected again";
    EXPECT_TRUE(EStopLit());
}
