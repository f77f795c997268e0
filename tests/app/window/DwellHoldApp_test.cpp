// Pause and Stop during a dwell, from the toolbar, on the simulator and on the
// network controller stand-in. The controller times a dwell itself, so a hold
// does not stop the dwell's time: the tool stands at least the whole dwell,
// and the run goes on after the resume (when the dwell ends, or at once when
// it ended during the hold). What the machine does is read from the
// controller's position (the stand-in's own steps), the hold from the Pause
// button's tick and the pipe's "ispause". Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "fakes/FakeUdpController.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace
{
class DwellHoldApp : public AppWindowTest
{
protected:
    /// The machine's X: the simulator's through the controller state, the
    /// stand-in's from its own steps (100 a millimetre), read as it moves.
    std::function<double()> x = [] { return ControllerStateInstance->Snapshot().machinePos[0]; };

    void UseStandIn(FakeUdpController& fake)
    {
        ConnectStandIn(fake);
        x = [&fake] {
            int32_t steps[9] = {};
            fake.Position(steps);
            return steps[0] / 100.0;
        };
    }

    static uint32_t Now() { return juce::Time::getMillisecondCounter(); }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static bool PauseTicked() { return Cmd().GetItem(CommandId::ProgramPause)->ticked; }
    std::string Ask(const std::string& query) const
    {
        PipeClient client(dir);
        return client.Ask(query);
    }

    struct Walk
    {
        int dwellMs = 0, pauseAfterMs = 0, holdMs = 0;
    };
    struct Measured
    {
        int64_t dwellToMove = -1, resumeToMove = -1, remainingAtResume = -1;
        bool movedInHold = false;
    };

    /// Runs "G1 X5, G4 P<dwell>, G1 X10" (from X0, then from X10: X5 is
    /// only reached where the move ends) and, `pauseAfterMs` into the dwell,
    /// holds it for `holdMs` with the toolbar's Pause, then resumes with it.
    Measured HoldInADwell(const Walk& w)
    {
        Measured m;
        const std::string text = "G21 G90\nG1 X5 F600\nG4 P" + std::to_string(w.dwellMs / 1000.0) + "\nG1 X10\nM30\n";
        Open(Program("dwellhold.nc", text.c_str()));
        ClickToolbar(CommandId::ProgramStart);
        EXPECT_TRUE(PumpUntil([this] { return std::abs(x() - 5.0) < 1e-6; }, 10000)) << "the move to X5 did not end";
        const uint32_t dwellFrom = Now();
        PumpUntil([&] { return Now() - dwellFrom >= (uint32_t) w.pauseAfterMs - 250; }, w.pauseAfterMs + 1000);
        ClickToolbar(CommandId::ProgramPause);
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 300))
            << "the pause waits for the dwell";
        const uint32_t held = Now();
        EXPECT_TRUE(PumpUntil(PauseTicked, 1000)) << "the window does not show the hold";
        EXPECT_EQ(Ask("ispause"), "1\n");
        Shot("held-in-dwell.png");
        while (Now() - held < (uint32_t) w.holdMs - 250)
        {
            Pump(10);
            m.movedInHold = m.movedInHold || std::abs(x() - 5.0) > 1e-6;
        }
        ClickToolbar(CommandId::ProgramPause);
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() != MotionCmd::CtrlPause; }, 1000))
            << "the resume was not taken";
        const uint32_t resumed = Now();
        m.remainingAtResume = std::max<int64_t>(0, (int64_t) w.dwellMs - (int64_t) (resumed - dwellFrom));
        if (PumpUntil([this] { return x() > 5.0 + 1e-6; }, w.dwellMs + 5000))
        {
            m.resumeToMove = Now() - resumed;
            m.dwellToMove = Now() - dwellFrom;
        }
        EXPECT_TRUE(PumpUntil(AtRest, 10000)) << "the run did not end";
        EXPECT_NEAR(x(), 10.0, 1e-6) << "the run did not reach its end";
        EXPECT_EQ(OpenAlert(), nullptr);
        return m;
    }

    /// Both walks of the issue: a resume before the dwell's end, and a hold
    /// that outlasts the dwell.
    void HoldsInADwell()
    {
        // Pause 1.3 s into a 6 s dwell, held 4.3 s: 0.4 s of it remain.
        const Measured within = HoldInADwell({ 6000, 1300, 4300 });
        EXPECT_FALSE(within.movedInHold);
        EXPECT_GE(within.dwellToMove, 6000 - 50) << "the tool did not stand the whole dwell";
        EXPECT_GE(within.resumeToMove, within.remainingAtResume - 100) << "the rest of the dwell was skipped";
        EXPECT_LE(within.resumeToMove, within.remainingAtResume + 800) << "the hold held the dwell: its 4.7 s were made again";
        // Pause 0.5 s into a 2 s dwell, held 3 s: the dwell ended in the hold.
        const Measured outlasting = HoldInADwell({ 2000, 500, 3000 });
        EXPECT_FALSE(outlasting.movedInHold) << "the run went on without the resume";
        EXPECT_GE(outlasting.resumeToMove, 0) << "no move after the resume";
        EXPECT_LE(outlasting.resumeToMove, 800) << "the move after the resume waited";
    }

    /// Stop 1 s into an 8 s dwell: nothing moves afterwards, and the next
    /// Start runs the program whole, dwell included. The simulator ends the
    /// dwell at once, so the run ends at once; a controller on the network
    /// has no request that ends a dwell it has begun, so the run ends when
    /// the dwell does (`untilDwellEnds`).
    void StopInADwellThenTheNextRun(bool untilDwellEnds)
    {
        Open(Program("stopdwell.nc", "G21 G90\nG0 X0\nG1 X5 F600\nG4 P8\nG1 X10\nM30\n"));
        ClickToolbar(CommandId::ProgramStart);
        ASSERT_TRUE(PumpUntil([this] { return std::abs(x() - 5.0) < 1e-6; }, 10000));
        Pump(1000);
        ClickToolbar(CommandId::ProgramStop);
        const uint32_t stopped = Now();
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        if (untilDwellEnds)
        {
            EXPECT_GE(Now() - stopped, 6500u) << "the run ended before the controller's dwell";
            EXPECT_LT(Now() - stopped, 8500u) << "the run did not end with the dwell";
        }
        else
            EXPECT_LT(Now() - stopped, 1500u) << "the stop waited for the dwell";
        Shot("stopped-in-dwell.png");
        const uint32_t watched = Now();
        while (Now() - watched < 1500) { Pump(10); ASSERT_NEAR(x(), 5.0, 1e-6) << "moved after the stop"; }

        ClickToolbar(CommandId::ProgramStart);
        ASSERT_TRUE(PumpUntil([this] { return std::abs(x()) < 1e-6; }, 10000)) << "the next run did not start";
        ASSERT_TRUE(PumpUntil([this] { return std::abs(x() - 5.0) < 1e-6; }, 10000));
        const uint32_t dwellFrom = Now();
        ASSERT_TRUE(PumpUntil([this] { return x() > 5.0 + 1e-6; }, 15000)) << "the next run stayed in its dwell";
        EXPECT_GE(Now() - dwellFrom, 8000u - 50) << "the next run's dwell was cut short";
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        EXPECT_NEAR(x(), 10.0, 1e-6);
        EXPECT_EQ(OpenAlert(), nullptr);
    }
};
}

TEST_F(DwellHoldApp, OnTheSimulatorAHoldInADwellLetsItsTimeRunOn) { HoldsInADwell(); }

TEST_F(DwellHoldApp, OnTheNetworkControllerAHoldInADwellLetsItsTimeRunOn)
{
    FakeUdpController fake;
    UseStandIn(fake);
    HoldsInADwell();
}

TEST_F(DwellHoldApp, OnTheSimulatorAStopInADwellEndsTheRunAndTheNextRunIsWhole) { StopInADwellThenTheNextRun(false); }

TEST_F(DwellHoldApp, OnTheNetworkControllerAStopInADwellEndsTheRunWithTheDwellAndTheNextRunIsWhole)
{
    FakeUdpController fake;
    UseStandIn(fake);
    StopInADwellThenTheNextRun(true);
}
