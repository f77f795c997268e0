// "vtrun run --controller udp=..." against the fake controller on loopback:
// a program ends at its end position in steps; a controller that goes silent
// or reports an emergency stop ends the run with an error.
#include <gtest/gtest.h>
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

TEST(VtRunUdp, AnEmergencyStopMidRunStopsTheMachineAndEndsTheRun)
{
    FakeUdpController fake;
    Program p("G21 G90\nG1 X200 F600\nM2\n");
    std::thread estop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        fake.SetEStop(true);
    });
    const auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + p.Path() + Target(fake), status);
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    estop.join();
    EXPECT_LT(s, 10) << "the 20-second program did not run on: " << out;
    int32_t pos[9];
    fake.Position(pos);
    EXPECT_GT(pos[0], 0);
    EXPECT_LT(pos[0], 20000) << "the machine stopped short of the end";
}

TEST(VtRunUdp, AControllerThatStopsAnsweringEndsTheRunWithinItsBound)
{
    FakeUdpController fake;
    Program p("G21 G90\nG1 X200 F600\nM2\n");
    std::thread silence([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        fake.SetSilent(true);
    });
    const auto t0 = std::chrono::steady_clock::now();
    int status = 0;
    const std::string out = VtRunGolden::Run("run " + p.Path() + Target(fake), status);
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
    silence.join();
    EXPECT_EQ(status, 1);
    // A controller closed under a run is reported as a disconnection.
    EXPECT_TRUE(std::regex_match(out, std::regex("error: (Controller disconnected!|Connection with controller failed\\.)\n"))) << out;
    EXPECT_LT(s, 25);
}
