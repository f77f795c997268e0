// "vtrun run --interpolator v2": the motor-space planner on the headless road.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include <vector>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"

namespace {

using VtRunGolden::Dir;

// One row of the points file. pos keeps the axis columns in file order, X Y Z A B C U V W, so
// pos[2] is Z.
struct Point { int slot; double pos[9]; };

std::vector<Point> Points(const std::string& csv)
{
    std::vector<Point> out;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line))
    {
        Point p {};
        long cycle = 0, l = 0;
        // Twelve conversions are the cycle, slot, line and nine axes; a row cut short converts
        // fewer and is left out. The cycle and line are read only to step over them.
        if (std::sscanf(line.c_str(), "%ld,%d,%ld,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &cycle, &p.slot, &l, &p.pos[0],
                        &p.pos[1], &p.pos[2], &p.pos[3], &p.pos[4], &p.pos[5], &p.pos[6], &p.pos[7], &p.pos[8]) == 12)
            out.push_back(p);
    }
    return out;
}

// The calls file without the cycle numbers: which records reached the
// controller, in which order.
std::vector<std::string> CallKinds(const std::string& calls)
{
    std::vector<std::string> out;
    std::istringstream in(calls);
    std::string line;
    // The spaces around each kind are part of the match, so a "SpindleCmd" record does not count
    // as " Spindle ".
    while (std::getline(in, line))
        for (const char* kind : { " Spindle ", " Delay ", " Output ", " End " })
            if (line.find(kind) != std::string::npos) out.push_back(kind);
    return out;
}

// The arc is a half circle of radius 10 about X20 Y20. The last moves leave the machine at X0 Y0
// Z5, the end point the pause test expects.
const char* kProgram = "G21 G90\nG0 X0 Y0 Z0\nG1 X20 Y5 F3000\nG1 X30 Y20\nG2 X10 Y20 I-10 J0\n"
                       "M3 S1000\nG4 P0.1\nG1 X0 Y0 F6000\nG0 Z5\nM5\nM30\n";

// The run without --interpolator is the reference for the end position and the record order. F6000
// asks for 100 mm/s, mostly along Y on the way back to X0 Y0, so the planner has to slow down to
// keep each axis within 0.040 a cycle.
TEST(VtRunMotorSpace, RunsAProgramToItsEndWithTheRecordsInOrderAndTheMotorsWithinTheirSpeed)
{
    Dir d;
    const std::string program = d.Write("p.nc", kProgram);
    int s1 = 0, s2 = 0;
    const std::string out1 = VtRunGolden::Run("run " + program + " --controller record --points " + d.Path("v1.csv") +
                                              " --calls " + d.Path("v1.txt"), s1);
    const std::string out2 = VtRunGolden::Run("run " + program + " --controller record --interpolator v2 --points " +
                                              d.Path("v2.csv") + " --calls " + d.Path("v2.txt"), s2);
    ASSERT_EQ(s1, 0) << out1;
    ASSERT_EQ(s2, 0) << out2;

    const std::vector<Point> v1 = Points(d.Read("v1.csv")), v2 = Points(d.Read("v2.csv"));
    // Keeps the loops below from passing on an empty or very short trace.
    ASSERT_GT(v2.size(), 1000u);
    // Exact equality holds because both files print positions to the same six decimals.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(v2.back().pos[i], v1.back().pos[i]) << "axis " << i;
    EXPECT_EQ(CallKinds(d.Read("v2.txt")), CallKinds(d.Read("v1.txt")));

    // Slots never go back: every point goes out in program order.
    for (size_t k = 1; k < v2.size(); ++k) ASSERT_GE(v2[k].slot, v2[k - 1].slot) << "point " << k;
    // The default profile's motors run at most 40 units/s; the points are
    // printed to 1e-6, one cycle (1 ms) apart.
    for (size_t k = 1; k < v2.size(); ++k)
        for (int i = 0; i < 9; ++i)
            ASSERT_LE(std::fabs(v2[k].pos[i] - v2[k - 1].pos[i]), 0.040 + 2e-6) << "point " << k << " axis " << i;
}

TEST(VtRunMotorSpace, APauseAndResumeStillEndsOnTheProgramsLastPoint)
{
    Dir d;
    const std::string program = d.Write("p.nc", kProgram);
    int status = 0;
    // At no more than 40 units/s the first cut's 20 mm in X take at least 500 cycles, so the pause
    // at 300 comes before that cut is done.
    const std::string out = VtRunGolden::Run("run " + program + " --controller record --interpolator v2 --points " +
                                             d.Path("p.csv") + " --events pause@300,resume@900", status);
    ASSERT_EQ(status, 0) << out;
    const std::vector<Point> pts = Points(d.Read("p.csv"));
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back().pos[0], 0.0);
    EXPECT_EQ(pts.back().pos[1], 0.0);
    EXPECT_EQ(pts.back().pos[2], 5.0);
}

TEST(VtRunMotorSpace, AnUnknownInterpolatorIsAUsageError)
{
    Dir d;
    int status = 0;
    // The program itself is valid, so only the interpolator's name can be refused; status 2 sets
    // this apart from a failed run, which gives 1.
    VtRunGolden::Run("run " + d.Write("p.nc", "M2\n") + " --controller record --interpolator v3", status);
    EXPECT_EQ(status, 2);
}

}  // namespace
