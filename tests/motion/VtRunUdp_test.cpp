// "vtrun run --controller udp=..." against the fake controller on loopback:
// a program ends at its end position in steps; a controller that goes silent
// or raises its emergency stop ends the run with an error.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <regex>
#include <thread>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"
#include "fakes/FakeUdpController.h"

namespace {

struct Program
{
    juce::TemporaryFile temp { ".nc" };
    explicit Program(const std::string& text) { temp.getFile().replaceWithText(text); }
    std::string Path() const { return VtRunGolden::Quoted(temp.getFile()); }
};

std::string Target(const FakeUdpController& f) { return " --controller udp=127.0.0.1:" + std::to_string(f.Port()); }

using Clock = std::chrono::steady_clock;

// Acts on the fake once the run has moved the machine, not after a fixed
// time: a slow start-up on a loaded machine must not turn a mid-run event
// into one before the run. Gives up (acting anyway) after a minute.
class WhenMoving
{
public:
    WhenMoving(FakeUdpController& f, std::function<void()> act)
        : thread([this, &f, act] {
              const auto until = Clock::now() + std::chrono::seconds(60);
              for (int32_t pos[9] = {}; Clock::now() < until && !done; std::this_thread::sleep_for(std::chrono::milliseconds(2)))
              {
                  f.Position(pos);
                  if (pos[0] > 0) break;
              }
              act();
              at = Clock::now();
          }) {}
    ~WhenMoving() { Join(); }
    /// The moment it acted; call after the run has ended.
    Clock::time_point At()
    {
        Join();
        return at;
    }
    std::atomic<bool> done { false };

private:
    void Join() { done = true; if (thread.joinable()) thread.join(); }
    Clock::time_point at;
    std::thread thread;
};

}

TEST(VtRunUdp, AProgramEndsAtItsEndPositionInSteps)
{
    FakeUdpController fake;
    ASSERT_TRUE(fake.Ok());
    Program p("G21 G90\nG1 X10 Y-5 F3000\nG0 Z2\nG1 X10.5 Y-4.99 F600\nM2\n");
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + p.Path() + Target(fake), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(std::regex_match(out, std::regex("points=[0-9]+ cycles=[0-9]+ motion_s=[0-9]+\\.[0-9]{3} ok\n"))) << out;
    int32_t pos[9];
    fake.Position(pos);
    // 100 steps per millimetre by default.
    EXPECT_EQ(pos[0], 1050);
    EXPECT_EQ(pos[1], -499);
    EXPECT_EQ(pos[2], 200);
    for (const auto& r : fake.Requests())
        if (r.code == 32) { EXPECT_LE(r.batchEntries, 5); }
}

// The controller's own emergency stop (its input, not the program's command)
// cuts the run short: that is an error with its reason, never "ok".
TEST(VtRunUdp, AnEmergencyStopTheControllerRaisesMidRunEndsTheRunAsAnError)
{
    FakeUdpController fake;
    Program p("G21 G90\nG1 X200 F600\nM2\n");
    WhenMoving estop(fake, [&] { fake.SetEStop(true); });
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + p.Path() + Target(fake), status);
    const auto ended = Clock::now();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(ended - estop.At()).count();
    EXPECT_LT(s, 10) << "the 20-second program did not run on: " << out;
    int32_t pos[9];
    fake.Position(pos);
    EXPECT_GT(pos[0], 0);
    EXPECT_LT(pos[0], 20000) << "the machine stopped short of the end";
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out, "error: Emergency stop raised by the controller (its emergency-stop input): the run was ended "
                   "before its end.\n");
}

TEST(VtRunUdp, AControllerThatStopsAnsweringEndsTheRunWithinItsBound)
{
    FakeUdpController fake;
    Program p("G21 G90\nG1 X200 F600\nM2\n");
    WhenMoving silence(fake, [&] { fake.SetSilent(true); });
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + p.Path() + Target(fake), status);
    const auto ended = Clock::now();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(ended - silence.At()).count();
    EXPECT_EQ(status, 1);
    // A controller closed under a run is reported as a disconnection, after
    // the status line's word of why it was given up.
    EXPECT_TRUE(std::regex_match(out, std::regex("The controller at [0-9.:]+ stopped answering; the connection is lost\\..*\n"
                                                 "error: (Controller disconnected!|Connection with controller failed\\.)\n"))) << out;
    EXPECT_LT(s, 25);
}
