// "vtrun run" on the recording controller with the default travel limits
// (X -20..200): what the controller is sent for huge targets, offsets and
// scales, and for a homing move whose switch lies beyond the limit.
#include <gtest/gtest.h>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <juce_core/juce_core.h>
#include "../interpreter/VtRunGolden.h"

namespace
{
using VtRunGolden::Dir;

// The largest |X| among the recorded points; 0 without points.
double LargestX(const std::string& points)
{
    std::istringstream in(points);
    std::string row;
    std::getline(in, row);   // header
    double largest = 0.0;
    while (std::getline(in, row))
    {
        // cycle,slot,line,X,...
        size_t at = 0;
        for (int comma = 0; comma < 3; ++comma) at = row.find(',', at) + 1;
        largest = std::max(largest, std::fabs(std::atof(row.c_str() + at)));
    }
    return largest;
}

struct Result
{
    int status = 0;
    std::string out, points, calls;
};

// `planner`: extra options, such as the motor-space planner's.
Result RunProgram(Dir& d, const std::string& program, const std::string& planner = "")
{
    Result r;
    r.out = VtRunGolden::Run("run " + d.Write("p.nc", program) + " --controller record --points " + d.Path("p.csv")
                                 + " --calls " + d.Path("c.txt") + planner,
                             r.status);
    r.points = d.Read("p.csv");
    r.calls = d.Read("c.txt");
    return r;
}
}

// Squared, a target of 1e200 overflows; the travel-limit check used to pass it
// and the controller got a one-cycle jump to the end of its step count.
TEST(VtRunTravelLimits, HugeTargetsOffsetsAndScalesStopTheRunWithoutAJump)
{
    const struct { const char* lines; const char* error; } rows[] = {
        { "G0 X[10**200]", "Position out of range on axis X" },
        { "G0 X[10**154]", "Position out of range on axis X" },
        { "G10 L2 P1 X[10**200]\nG0 X0", "Offset out of range on axis X" },
        { "G92 X[0-10**200]\nG0 X0", "Offset out of range on axis X" },
        { "G51 X0 Y0 Z0 P[10**200]\nG0 X1", "Scale factor is not valid" },
        { "G43.1 Z[10**200]\nG0 Z0", "Offset out of range on axis Z" },
        { "G10 L9 X[10**200]", "Position out of range on axis X" },
        // Within the interpreter's range, but past what the controller
        // counts at 100 steps per millimetre.
        { "G10 L9 X[10**8]", "Position out of the controller's range." },
    };
    for (const auto& row : rows)
    {
        Dir d;
        const Result r = RunProgram(d, std::string("G21 G90\nG0 X10\n") + row.lines + "\nM2\n");
        EXPECT_EQ(r.status, 1) << row.lines << ": " << r.out;
        EXPECT_EQ(r.out.rfind("error: ", 0), 0u) << row.lines << ": " << r.out;
        EXPECT_NE(r.out.find(row.error), std::string::npos) << row.lines << ": " << r.out;
        EXPECT_LE(LargestX(r.points), 10.0 + 1e-6) << row.lines << ": the machine went no further than X10";
        EXPECT_EQ(r.calls.find("2147483647"), std::string::npos) << row.lines << ": " << r.calls;
        EXPECT_EQ(r.calls.find("-2147483648"), std::string::npos) << row.lines << ": " << r.calls;
    }
}

// Both planners: the built-in one and the motor-space one.
const char* const kPlanners[] = { "", " --interpolator v2" };

// The message names the axis, the limit and the program line that asked for
// the move past it, after the fixed text; the motor-space planner said only
// the fixed text.
TEST(VtRunTravelLimits, AFarButFiniteTargetStopsOnTheLimit)
{
    const struct { const char* lines; const char* message; double largestX; } rows[] = {
        { "G0 X[10**8]", "Machine limit reached. Axis X, positive limit. Program line 2.", 200 },
        { "G0 X10\nG1 X5 Y1 F3000\nG1 X300 Y2", "Machine limit reached. Axis X, positive limit. Program line 4.", 200 },
        { "G0 X10\nG1 Y-30 F3000", "Machine limit reached. Axis Y, negative limit. Program line 3.", 10 },
    };
    for (const char* planner : kPlanners)
    for (const auto& row : rows)
    {
        SCOPED_TRACE(planner);
        Dir d;
        const Result r = RunProgram(d, std::string("G21 G90\n") + row.lines + "\nM2\n", planner);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(row.message), std::string::npos) << r.out;
        EXPECT_NEAR(LargestX(r.points), row.largestX, 1e-6);
    }
}

// The home script puts the switch at the limit plus the hysteresis (2 mm): a
// homing move (G38.1) must pass the limit to reach it, but a switch that never
// trips stops it after the span between the switches (220 + 2 x 2 mm), not
// 100000 mm later. Any other probing move still stops on the limit. The
// motor-space planner stopped the homing move on the soft limit, where its
// switch can never be, with "Machine limit reached.".
TEST(VtRunTravelLimits, AHomingMovePassesTheLimitAndAProbeDoesNot)
{
    const struct { const char* probe; double end; const char* error; } rows[] = {
        // The search names the switch it did not find.
        { "G38.1 X1 F6000", 150.0 + 224.0, "Home switch X+ not found" },
        { "G38.2 X[10**4] F6000", 200.0, "Probe was expected to trip." },
    };
    for (const char* planner : kPlanners)
    for (const auto& row : rows)
    {
        SCOPED_TRACE(planner);
        Dir d;
        const Result r = RunProgram(d, std::string("G21 G90\nG10 L9 X150\n") + row.probe + "\nM2\n", planner);
        EXPECT_EQ(r.status, 1) << row.probe << ": " << r.out;
        EXPECT_NE(r.out.find(row.error), std::string::npos) << row.probe << ": " << r.out;
        EXPECT_NEAR(LargestX(r.points), row.end, 1e-6) << row.probe;
    }
}
