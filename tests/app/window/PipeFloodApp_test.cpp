// A client floods the command pipe during a run, as a shell loop would, and
// then the run is stopped: with "stop" from the pipe, with the emergency-stop
// key (the display server's own Escape) and with the toolbar's e-stop (a
// click of the display server's pointer). Whatever the flood left behind,
// the machine stands still within 0.2 s of the stop, a query is answered
// within a second of the flood's end, the log holds only a few lines of it,
// and the flood costs little memory.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

class PipeFloodApp : public AppWindowTest
{
protected:
    void SetUp() override
    {
        if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool for the display's own input";
        AppWindowTest::SetUp();
    }

    static double X() { return ControllerStateInstance->Snapshot().machinePos[0]; }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    /// The process's resident memory, in kB.
    static long ResidentKb()
    {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word)
            if (word == "VmRSS:")
            {
                long kb = 0;
                status >> kb;
                return kb;
            }
        return -1;
    }

    static int PipeLogLines()
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line.startsWith("Pipe:") ? 1 : 0;
        return n;
    }

    /// One client writes `line` into the pipe as fast as the FIFO takes it,
    /// for a second, while the window runs.
    void Flood(const std::string& line)
    {
        std::atomic<bool> flooding { true };
        const std::string fifo = dir.getChildFile("Vantrello_in").getFullPathName().toStdString();
        // Timed by its own clock: a window held up by the flood does not
        // make it longer.
        std::thread writer([&] {
            std::string chunk;
            while (chunk.size() < 4000) chunk += line + "\n";
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
            while (fd >= 0 && Clock::now() < end)
                for (size_t done = 0; done < chunk.size();)
                {
                    const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
                    if (n <= 0) break;
                    done += (size_t) n;
                }
            if (fd >= 0) ::close(fd);
            flooding = false;
        });
        while (flooding) Pump(10);
        writer.join();
    }

    /// The seconds from `from` until another client's "isestop" is answered.
    void AskFrom(Clock::time_point from, std::string& answer, double& seconds) const
    {
        PipeClient client(dir);
        client.Listen();
        // The FIFO may still be full of the flood: the line goes in once there is room.
        while (!client.Send("isestop\n") && Clock::now() - from < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        answer = client.Receive(1, 5000);
        seconds = std::chrono::duration<double>(Clock::now() - from).count();
    }
};
}

// Before, the flood's actions filled the window's message queue: the machine
// ran on for 18 s after "stop", Escape and the e-stop button acted seconds
// late, the log took 150 000 refusals and the memory 100 MB.
TEST_F(PipeFloodApp, AfterAFloodOfActionsEveryStopActsWithinAFifthOfASecond)
{
    struct Case
    {
        const char* how;
        const char* flood;
        std::function<void()> stop;
        bool emergency;
        bool pause = false;
    };
    const Case cases[] = {
        { "\"stop\" from the pipe after \"start\"", "start",
          [this] { ASSERT_TRUE(PipeClient(dir).Send("stop\n")); }, false },
        { "\"stop\" from the pipe after \"close\"", "close",
          [this] { ASSERT_TRUE(PipeClient(dir).Send("stop\n")); }, false },
        { "\"pause\" from the pipe after \"start\"", "start",
          [this] { ASSERT_TRUE(PipeClient(dir).Send("pause\n")); }, false, true },
        { "Escape", "start", [] { std::system("xdotool key Escape > /dev/null 2>&1"); }, true },
        { "the toolbar's e-stop", "start",
          [] {
              juce::Component* estop = ToolbarButton(0, Command::IdEmergencyStop);
              ASSERT_NE(estop, nullptr);
              const juce::Point<int> at = estop->localPointToGlobal(estop->getLocalBounds().getCentre());
              std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y)
                           + " click 1 > /dev/null 2>&1").toRawUTF8());
          },
          true },
    };
    Open(Program("long.nc", "G21 G90\nG1 X150 F300\nM2\n"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(PumpUntil(AtRest));
        FocusWindowOf(*MainWindowInstance);
        const double from = X();
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil([from] { return X() > from + 1.0; }, 10000)) << "the run did not begin";
        const long memory = ResidentKb();
        const int logged = PipeLogLines();

        Flood(c.flood);
        const Clock::time_point ended = Clock::now();
        std::string answer;
        double answeredAfter = 0;
        std::thread asker([&] { AskFrom(ended, answer, answeredAfter); });
        c.stop();
        Pump(200);
        const double at = X();
        Pump(500);
        // Moving on at the feed would add 2.5 mm; the last braking points of
        // a soft stop a few hundredths.
        EXPECT_NEAR(X(), at, 0.05) << "still moving 0.2 s after the stop";
        asker.join();
        EXPECT_TRUE(answer == "0\n" || answer == "1\n") << answer;
        EXPECT_LT(answeredAfter, 1.0) << "the query waited behind the flood";
        if (c.pause)
        {
            EXPECT_TRUE(MotionCtrl::IsPaused(MotionEngineInstance->GetCtrl()));
            ASSERT_TRUE(PipeClient(dir).Send("stop\n"));
        }
        EXPECT_TRUE(PumpUntil(AtRest, 5000)) << "the run goes on";
        EXPECT_LT(X(), 150.0 - 1.0) << "the run went to its end";

        // The refusals counted in the last second are summed up in the log.
        Pump(1500);
        EXPECT_LT(PipeLogLines() - logged, 200) << "the log took the flood";
        EXPECT_LT(ResidentKb() - memory, 10 * 1024) << "the flood took memory";
        if (c.emergency)
        {
            ReleaseEmergencyStop();
            ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == 0; }, 3000));
        }
    }
}
