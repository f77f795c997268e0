// A network controller that stops answering, met through the window: while
// the machine stands, or under a move typed into the MDI line. The window
// says the loss as it does under a run (status line, log and the
// "Controller disconnected!" box, once), shows no position and refuses what
// needs the controller meanwhile; once the controller answers again it is
// connected on its own, the status line says so, and a move typed into the
// MDI line moves it. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "fakes/FakeUdpController.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

const char* const unknownPosition = "X: ---\nY: ---\nZ: ---\nA: ---\nB: ---\nC: ---\nU: ---\nV: ---\nW: ---\n";

class ControllerLossApp : public AppWindowTest
{
protected:
    static juce::String Status() { return MainFormInstance->GetStatusText(); }
    /// The line typed into the MDI line brings up a box: its text, the box closed.
    static juce::String AlertAfterMdi(const juce::String& line)
    {
        TypeLine(CompGCodeInstance->GetMDI(), line);
        juce::AlertWindow* alert = nullptr;
        if (!PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 3000)) return {};
        const juce::String text = alert->getDescription();
        ClickAlertButton("OK");
        PumpUntil([] { return OpenAlert() == nullptr; }, 3000);
        return text;
    }
};
}

// Before, an idle controller that fell silent was dropped after some 25 s
// with nothing said (the status line still read "Connected to the
// controller at ..."), and it never came back: 20 to 40 s after it answered
// again the positions still showed "---" and MDI was refused.
TEST_F(ControllerLossApp, AControllerThatStopsAnsweringIsSaidLostAndComesBackOnItsOwn)
{
    for (const bool underAMove : { false, true })
    {
        SCOPED_TRACE(underAMove ? "under a move" : "idle");
        FakeUdpController fake;
        ConnectStandIn(fake);
        if (HasFatalFailure()) return;
        const std::string where = "at 127.0.0.1:" + std::to_string(fake.Port());
        const juce::String lost = "The controller " + where + " stopped answering; the connection is lost. It is "
                                  "connected again as soon as it answers.";
        const juce::String back = "The controller " + where + " answers again and is connected.";
        const int lostBefore = LogCount(lost), boxesBefore = LogCount("Controller disconnected!");
        if (underAMove)
        {
            TypeLine(CompGCodeInstance->GetMDI(), "G21 G91 G1 X100 F600");
            ASSERT_TRUE(PumpUntil([&fake] { return FakeX(fake) >= 300; }, 15000)) << "the move did not start";
        }

        const Clock::time_point silentFrom = Clock::now();
        fake.SetSilent(true);
        ASSERT_TRUE(PumpUntil([&] { return Status() == lost; }, 25000)) << Status();
        const auto saidAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - silentFrom).count();
        std::printf("[ measured ] %s: the loss said %lld ms after the controller fell silent\n",
                    underAMove ? "under a move" : "idle", (long long) saidAfter);
        EXPECT_GE(saidAfter, 14000) << "given up before the bound";
        EXPECT_LT(saidAfter, 17000);
        EXPECT_EQ(LogCount(lost), lostBefore + 1);
        EXPECT_FALSE(ControllerStateInstance->IsConnected());
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 3000)) << "no message box";
        EXPECT_TRUE(alert->getDescription().contains("Controller disconnected!")) << alert->getDescription();
        EXPECT_EQ(PipeClient(dir).Ask("pos", 9), unknownPosition);
        Shot(underAMove ? "controller-lost-under-a-move.png" : "controller-lost-idle.png");
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));

        // What needs the controller is refused meanwhile, with its reason.
        EXPECT_TRUE(AlertAfterMdi("G21 G91 G1 X1 F600").contains("not connected"));
        EXPECT_TRUE(PumpUntil(AtRest, 3000));

        const int32_t x = FakeX(fake);
        const Clock::time_point answers = Clock::now();
        fake.SetSilent(false);
        ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); }, 5000)) << "not connected again";
        const auto backAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - answers).count();
        std::printf("[ measured ] connected again %lld ms after the controller answered\n", (long long) backAfter);
        EXPECT_TRUE(PumpUntil([&] { return Status() == back; }, 2000)) << Status();
        EXPECT_TRUE(PumpUntil([&] { return PipeClient(dir).Ask("pos", 9) != unknownPosition; }, 2000));
        EXPECT_EQ(LogCount("Controller disconnected!"), boxesBefore + 1) << "the loss was said more than once";
        Shot(underAMove ? "controller-back-after-a-move.png" : "controller-back-idle.png");

        ASSERT_TRUE(PumpUntil(AtRest, 5000));
        TypeLine(CompGCodeInstance->GetMDI(), "G21 G91 G1 X1 F600");
        EXPECT_TRUE(PumpUntil([&] { return FakeX(fake) == x + 100 && AtRest(); }, 10000))
            << "X moved " << (FakeX(fake) - x) / 100.0 << " mm";
        EXPECT_EQ(OpenAlert(), nullptr);
        ControllerStateInstance->Close();
    }
}
