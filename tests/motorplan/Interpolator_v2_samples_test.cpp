// Every sample program the application ships runs to its end on a new
// profile's machine, with the motor-space planner as with the axis planner: a
// program that never ends would leave the machine busy for good, and a sample
// that runs into the default travel limits greets a new user with an error.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "ProcessOutput.h"

namespace
{
namespace fs = std::filesystem;

// Seconds a sample may take; the samples finish in well under one.
constexpr int kBoundSeconds = 60;
// The exit status of `timeout` when the bound ran out.
constexpr int kTimedOut = 124;

struct Outcome
{
    int status = -1;
    /// "ok", or the error line.
    std::string result;
};

Outcome RunSample(const fs::path& program, const char* interpolator)
{
    const std::string command = "timeout " + std::to_string(kBoundSeconds) + " '" + std::string(VT_BIN_DIR) +
                                "/vtrun' run '" + program.string() + "' --controller record --interpolator " +
                                interpolator + " 2>&1";
    Outcome o;
    std::string out = TestProcess::Output(command, o.status);
    while (! out.empty() && out.back() == '\n') out.pop_back();
    const std::string last = out.substr(out.find_last_of('\n') == std::string::npos ? 0 : out.find_last_of('\n') + 1);
    o.result = last.size() >= 3 && last.compare(last.size() - 3, 3, " ok") == 0 ? "ok" : last;
    return o;
}

TEST(MotorSpaceSamples, EveryShippedSampleEndsWithinBoundsAsUnderTheAxisPlanner)
{
    const fs::path samples = fs::path(VT_TEST_DATA_DIR) / ".." / ".." / "resources" / "Samples";
    std::vector<fs::path> programs;
    for (const fs::directory_entry& e : fs::directory_iterator(samples))
        if (e.path().extension() == ".nc") programs.push_back(e.path());
    ASSERT_FALSE(programs.empty()) << samples;
    for (const fs::path& p : programs)
    {
        const Outcome v1 = RunSample(p, "v1");
        const Outcome v2 = RunSample(p, "v2");
        ASSERT_NE(v1.status, kTimedOut) << p.filename() << " v1";
        ASSERT_NE(v2.status, kTimedOut) << p.filename() << " v2 did not end";
        EXPECT_TRUE(v2.result == "ok" || v2.result.rfind("error: ", 0) == 0) << p.filename() << ": " << v2.result;
        EXPECT_EQ(v2.status, v1.status) << p.filename();
        EXPECT_EQ(v2.result, v1.result) << p.filename();
        EXPECT_EQ(v1.result, "ok") << p.filename();
    }
}

}  // namespace
