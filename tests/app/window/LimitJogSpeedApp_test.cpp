// What the window and the pipe say while and after the machine moves, on the
// simulator: the line list and the travel-limit alert name the same line; a
// jog key pressed during a hold is told about the hold, and the word about
// keys held through a stop goes once they are let go; the pipe's "speed" is
// never 0 while the axes move. Set VT_SHOT_DIR to keep screenshots.
#include "WindowDriving.h"
#include "../../command/PipeClient.h"
#include "command/dispatch/Command.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "record/MotionCmd.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* heldText = "Jog keys held through a stop or a pause do nothing";
constexpr const char* holdText = "Can not jog during a hold (Pause).";
constexpr int homeId = 1004, leftToolbar = 1;

class LimitJogSpeedApp : public WindowDriving
{
protected:
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }
    static void Mdi(const juce::String& text)
    {
        ASSERT_TRUE(PumpUntil(AtRest));
        Pump(100);
        TypeLine(CompGCodeInstance->GetMDI(), text);
        ASSERT_TRUE(PumpUntil(AtRest, 30000)) << text;
    }
    static void Keys(const char* what)
    {
        std::system(("xdotool " + std::string(what) + " > /dev/null 2>&1").c_str());
    }
    static juce::String Status() { return MainFormInstance->GetStatusText(); }

    /// The pipe's answers to "speed", asked again and again on a thread of
    /// its own (each question waits for the program's next read of its pipe)
    /// while the window goes on; each with the time it came back.
    class SpeedSampler
    {
    public:
        struct Sample
        {
            double ms;
            double speed;
            double x, y;
        };
        explicit SpeedSampler(const juce::File& folder) : client(folder)
        {
            start = std::chrono::steady_clock::now();
            thread = std::thread([this] { Run(); });
        }
        ~SpeedSampler() { Stop(); }
        void Stop()
        {
            done = true;
            if (thread.joinable()) thread.join();
        }
        std::vector<Sample> Taken()
        {
            std::lock_guard<std::mutex> g(lock);
            return samples;
        }
        double Now() const
        {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }

    private:
        void Run()
        {
            while (!done)
            {
                // One read of the pipe answers all three at the same moment.
                const juce::StringArray lines =
                    juce::StringArray::fromLines(juce::String(client.Ask("speed\nposmachinex\nposmachiney", 3)).trim());
                if (lines.size() != 3) continue;
                std::lock_guard<std::mutex> g(lock);
                samples.push_back({ Now(), lines[0].getDoubleValue(), lines[1].getDoubleValue(), lines[2].getDoubleValue() });
            }
        }
        PipeClient client;
        std::chrono::steady_clock::time_point start;
        std::atomic<bool> done { false };
        std::mutex lock;
        std::vector<Sample> samples;
        std::thread thread;
    };

    /// The answers given while the axes moved: the positions answered just
    /// before and just after differ from the one answered with them (each
    /// read of the pipe answers speed and position at the same moment), with
    /// `margin` ms left out after the first move for speeding up. They must
    /// all be more than 0.
    static void ExpectMovingSpeeds(const std::vector<SpeedSampler::Sample>& s, double margin, const char* what)
    {
        auto moved = [&s](size_t a, size_t b) { return s[a].x != s[b].x || s[a].y != s[b].y; };
        double firstMove = -1;
        int counted = 0, zero = 0;
        std::string zeros;
        for (size_t i = 1; i + 1 < s.size(); ++i)
        {
            if (!moved(i - 1, i) || !moved(i, i + 1)) continue;
            if (firstMove < 0) firstMove = s[i].ms;
            if (s[i].ms < firstMove + margin) continue;
            ++counted;
            if (s[i].speed <= 0.0)
            {
                ++zero;
                zeros += " @" + std::to_string((int) s[i].ms) + "ms";
            }
        }
        EXPECT_GE(counted, 100) << what << ": too few answers while moving to tell";
        EXPECT_EQ(zero, 0) << what << ": " << zero << " of " << counted << " answers were 0 while moving:" << zeros;
    }
};
}

// A run that ends at a travel limit: the alert names the line whose move
// would cross it, and the list shows that line selected, at rest and after.
// The line counts blank and comment lines; a subroutine's move is its call's
// line, the one the list shows while the machine runs it; a move that cannot go at all (the axis already stands on its limit)
// names its own line, not the one the machine finished before it; on the
// simulator and on a network controller.
TEST_F(LimitJogSpeedApp, TheLimitAlertAndTheListNameTheSameLine)
{
    const double limitY = SettingsDataInstance.motionLimitPos[1];
    ASSERT_GT(limitY, 10.0);
    ASSERT_EQ(SettingsDataInstance.motionLimitPosAct[1], 1);
    const juce::String onLimit = "G21 G90 G53 G1 X0 Y" + juce::String(limitY, 3) + " F3000";
    struct Case
    {
        const char* name;
        juce::String before;   ///< an MDI line that places the machine first
        juce::String program;
        int line;              ///< 1-based, as the alert says it
    };
    juce::String approach = "G21 G90 G64\n";
    for (int i = 1; i <= 15; ++i) approach << "G1 Y" << juce::String(limitY - 16 + i, 3) << " F3000\n";
    approach << "G1 Y" << juce::String(limitY + 50, 3) << "\nM30\n";
    const Case cases[] = {
        { "after blank and comment lines", "G21 G90 G53 G0 X0 Y0",
          "G21 G90\nG0 X5 Y5\n\n(comment line)\n; another\n\nG1 Y" + juce::String(limitY + 100, 3) + " F3000\nM30\n", 7 },
        { "on the first line", "G21 G90 G53 G0 X0 Y0", "G21 G90 G1 Y" + juce::String(limitY + 100, 3) + " F3000\nM30\n", 1 },
        { "in a subroutine", "G21 G90 G53 G0 X0 Y0",
          "o100 sub\nG1 Y" + juce::String(limitY + 100, 3) + " F3000\no100 endsub\nG21 G90\nG0 X5 Y5\no100 call\nM30\n", 6 },
        { "blended short moves up to it", "G21 G90 G53 G0 X0 Y0", approach, 17 },
        { "standing on the limit", onLimit,
          "G21 G90\nG1 X5 F3000\nG1 Y" + juce::String(limitY + 100, 3) + "\nM30\n", 3 },
    };
    auto run = [this, limitY](const Case& c) {
        SCOPED_TRACE(c.name);
        Mdi(c.before);
        OpenProgram("limit.nc", c.program.toRawUTF8());
        ClickToolbar(Command::IdProgramStart);
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 30000)) << "no alert";
        const juce::String said = alert->getDescription();
        EXPECT_TRUE(said.startsWith("Error. Machine limit reached. Axis Y, positive limit.")) << said;
        EXPECT_TRUE(said.endsWith(" Program line " + juce::String(c.line) + ".")) << said;
        // Under the alert, and after it, the list shows the same line.
        EXPECT_TRUE(PumpUntil([&c] { return CompGCodeInstance->GetSelectedRow() == c.line - 1; }, 3000))
            << "row " << CompGCodeInstance->GetSelectedRow() + 1 << " selected";
        Shot("limit-line-agrees.png");
        Answer("OK");
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        Pump(500);
        EXPECT_EQ(CompGCodeInstance->GetSelectedRow(), c.line - 1) << "row " << CompGCodeInstance->GetSelectedRow() + 1;
        EXPECT_LE(At(1), limitY + 1e-6);
    };
    for (const Case& c : cases) run(c);
    // A network controller goes on naming the slot it executed last after
    // the run: the list still shows the line the alert names.
    FakeUdpController fake;
    ConnectStandIn(fake);
    run(cases[4]);
    run(cases[3]);
}

// A jog key pressed while the program is held is told of the hold, never of
// keys held through a stop; it moves nothing. A key held down through a
// stop is told so when another jog key is pressed, and once the keys are
// let go the status line no longer says it; the next press jogs.
TEST_F(LimitJogSpeedApp, AJogKeyDuringAHoldIsToldOfTheHoldAndTheHeldKeyWordGoesOnRelease)
{
    if (!HaveXdotool()) GTEST_SKIP() << "needs xdotool for the display's own keys";
    const int64_t key = Cmd().GetKeyForCommand(1147);
    ASSERT_EQ((int) (key & 0xffffffff), juce::KeyPress::upKey) << "the default key of Y+ changed";
    ASSERT_EQ((int) ((key >> 32) & 7), 2) << "the default key of Y+ changed";
    Mdi("G21 G90 G53 G0 X0 Y0 Z0");

    // A hold inside a long move, then a press and a release of Y+.
    OpenProgram("long.nc", "G21 G90\nG1 X150 F600\nM30\n");
    ClickToolbar(Command::IdProgramStart);
    ASSERT_TRUE(PumpUntil([] { return At(0) > 3.0; }, 20000));
    ClickToolbar(Command::IdProgramPause);
    ASSERT_TRUE(PumpUntil([] { return MotionEngineInstance->GetCtrl() == MotionCmd::CtrlPause; }, 10000)) << "no hold";
    // Standing: the last points before the hold have run.
    double last = At(0);
    ASSERT_TRUE(PumpUntil([&last] {
        Pump(200);
        const bool still = At(0) == last;
        last = At(0);
        return still;
    }, 10000));
    const double x = At(0), y = At(1);
    FocusWindowOf(*MainWindowInstance);
    for (int press = 0; press < 2; ++press)
    {
        Keys("keydown ctrl+Up");
        Pump(600);
        EXPECT_FALSE(Status().contains(heldText)) << Status();
        EXPECT_TRUE(Status().contains(holdText)) << Status();
        Keys("keyup ctrl+Up");
        Pump(300);
        EXPECT_FALSE(Status().contains(heldText)) << Status();
    }
    Shot("jog-key-during-hold.png");
    EXPECT_EQ(At(1), y) << "the key jogged during the hold";
    EXPECT_EQ(At(0), x);
    // The hold goes on to the program's end.
    ClickToolbar(Command::IdProgramPause);
    ASSERT_TRUE(PumpUntil(AtRest, 60000));
    EXPECT_NEAR(At(0), 150.0, 1e-6);
    EXPECT_NEAR(At(1), y, 1e-6);
    EXPECT_FALSE(Status().contains(heldText)) << Status();

    // Y+ held down while Stop is clicked, then X+ pressed with it.
    FocusWindowOf(*MainWindowInstance);
    const double before = At(1);
    Keys("keydown ctrl+Up");
    ASSERT_TRUE(PumpUntil([before] { return At(1) > before + 1.0; }, 5000)) << "the key did not jog";
    ClickToolbar(Command::IdProgramStop);
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    Pump(300);
    const double stoppedAt = At(1);
    Keys("keydown ctrl+Right");
    Pump(500);
    EXPECT_TRUE(Status().contains(heldText)) << Status();
    EXPECT_EQ(At(1), stoppedAt) << "a key held through the stop jogged";
    Shot("jog-keys-held-through-stop.png");
    Keys("keyup ctrl+Right");
    Keys("keyup ctrl+Up");
    Pump(800);
    EXPECT_FALSE(Status().contains(heldText)) << "still said after the keys were let go: " << Status();
    Shot("jog-keys-let-go.png");
    // Pressed again, the key jogs.
    Keys("keydown ctrl+Up");
    EXPECT_TRUE(PumpUntil([stoppedAt] { return At(1) > stoppedAt + 1.0; }, 5000)) << "the key did not jog again";
    Keys("keyup ctrl+Up");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
}

// The pipe's "speed", asked hundreds of times during Home's search and along
// a chain of arcs: never 0 while the axes move; 0 once they stand.
TEST_F(LimitJogSpeedApp, ThePipeSpeedIsNeverZeroWhileTheAxesMove)
{
    Mdi("G21 G90 G53 G0 X0 Y0 Z0");
    SettingsData& s = SettingsDataInstance;
    // Home takes X towards its minus switch, which the simulator never
    // trips: the search runs on until it is stopped.
    s.homeOrder[0] = 1;
    s.homeDir[0] = -1;
    s.refLimitNegPin[0] = 1;
    s.speedHome = 300.0;
    SettingsHandOut::HandOut();
    {
        SpeedSampler sampler(dir);
        ClickToolbar(homeId, leftToolbar);
        ASSERT_TRUE(PumpUntil([] { return At(0) < -1.0; }, 10000)) << "the search did not begin";
        ASSERT_TRUE(PumpUntil([] { return At(0) < -21.0; }, 30000)) << "the search stopped";
        ClickToolbar(Command::IdProgramStop);
        ASSERT_TRUE(PumpUntil(AtRest, 10000));
        Pump(1500);
        sampler.Stop();
        const std::vector<SpeedSampler::Sample> taken = sampler.Taken();
        ExpectMovingSpeeds(taken, 400.0, "Home");
        EXPECT_EQ(taken.back().speed, 0.0) << "at rest after Home";
    }
    s.homeOrder[0] = 0;
    SettingsHandOut::HandOut();

    Mdi("G21 G90 G53 G0 X0 Y0 Z0");
    juce::String arcs = "G21 G90 G17 G64\nG1 X20 Y0 F1200\n";
    for (int i = 0; i < 2; ++i) arcs << "G3 X0 Y20 I-20 J0\nG3 X-20 Y0 I0 J-20\nG3 X0 Y-20 I20 J0\nG3 X20 Y0 I0 J20\n";
    arcs << "M30\n";
    OpenProgram("arcs.nc", arcs.toRawUTF8());
    {
        SpeedSampler sampler(dir);
        ClickToolbar(Command::IdProgramStart);
        ASSERT_TRUE(PumpUntil(AtRest, 120000)) << "the arcs did not end";
        Pump(1500);
        sampler.Stop();
        const std::vector<SpeedSampler::Sample> taken = sampler.Taken();
        ExpectMovingSpeeds(taken, 400.0, "arcs");
        EXPECT_EQ(taken.back().speed, 0.0) << "at rest after the arcs";
    }
}
