/*
 * Checks a group of kinematics classes through their shared KinematicsBase interface, which
 * converts nine joint values to nine axis values and back. Case tables carry a Make factory
 * instead of an object, so each case gets a new instance and parameters set for one case cannot
 * leak into the next. Seven classes convert positions: grids run through Inverse and then Forward,
 * fixed positions pin the geometry, and refused input is checked for what it leaves in the output
 * array. The classes with ids from 1000 must refuse both directions. The remaining tests hold the
 * parameter rules: counts, defaults and accepted array lengths.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "kinematics/KinematicsItem.h"
#include "kinematics/Kinematics_Bipod.h"
#include "kinematics/Kinematics_HBot.h"
#include "kinematics/Kinematics_HeadBA.h"
#include "kinematics/Kinematics_HeadBTableA.h"
#include "kinematics/Kinematics_HeadBTableC.h"
#include "kinematics/Kinematics_HeadCA.h"
#include "kinematics/Kinematics_HeadCB.h"
#include "kinematics/Kinematics_RotaryA.h"
#include "kinematics/Kinematics_RotaryB.h"
#include "kinematics/Kinematics_RotaryC.h"
#include "kinematics/Kinematics_TableAB.h"
#include "kinematics/Kinematics_TableAC.h"
#include "kinematics/Kinematics_TableBC.h"
#include "kinematics/Kinematics_Tripod.h"
#include "kinematics/Kinematics_TripodLinear.h"

namespace {

using Pose = std::vector<double>;  // nine values
using Make = std::function<std::unique_ptr<KinematicsBase>()>;

// Returns a factory, not an object: each call of the lambda default-constructs another T, which
// the caller owns.
template <typename T> Make Maker() { return [] { return std::unique_ptr<KinematicsBase>(new T()); }; }

// With rest at 0, axes 3 to 8 are 3.5, -4.25, 5, 6.5, -7 and 8, so two swapped axes show up too.
Pose P(double x, double y, double z, double rest = 0.0)
{
    // The untouched axes carry distinct values so a lost copy shows.
    return { x, y, z, rest + 3.5, rest - 4.25, rest + 5.0, rest + 6.5, rest - 7.0, rest + 8.0 };
}

// A grid of axis positions for one kinematics: every combination of the lists.
std::vector<Pose> Grid(const std::vector<double>& xs, const std::vector<double>& ys,
                       const std::vector<double>& zs, bool varyUV = false)
{
    std::vector<Pose> out;
    for (double x : xs)
        for (double y : ys)
            for (double z : zs)
            {
                Pose p = P(x, y, z);
                // HBot combines axes 6 and 7 as it does 0 and 1, and RotaryC turns by axis 5, so
                // these have to vary with x and y instead of staying constant. For x = 200, y =
                // -200 they become p[6] = 137, p[7] = -258 and p[5] = 0.
                if (varyUV) { p[6] = x * 0.7 - 3; p[7] = y * 1.3 + 2; p[5] = x + y; }
                out.push_back(p);
            }
    return out;
}

// Spaces n values evenly with both ends included: Range(0, 200, 9) steps by 25. n must be at least
// 2, because the step divides by n - 1.
std::vector<double> Range(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(from + (to - from) * i / (n - 1));
    return v;
}

// The points are axis positions, not joints, since the test begins with Inverse. Each must be
// reachable with default parameters, as a refusal fails the test.
struct RoundTripCase
{
    const char* name;
    Make make;
    std::vector<Pose> points;
};

std::vector<RoundTripCase> RoundTripCases()
{
    // Keep the ranges inside the reach of each machine. For the linear delta the worst case is the
    // corner (90, 90) seen from the column at about (-95.26, -55): 185.26² + 145² is about 55347,
    // still below 269² = 72361.
    return {
        { "HBot", Maker<Kinematics_HBot>(), Grid(Range(-500, 500, 7), Range(-300, 300, 7), { -20, 0, 15 }, true) },
        { "Bipod", Maker<Kinematics_Bipod>(), Grid(Range(-50, 150, 9), Range(0, 200, 9), { 0, 12 }) },
        { "Tripod", Maker<Kinematics_Tripod>(), Grid(Range(-30, 30, 7), Range(-30, 30, 7), Range(-160, -110, 6)) },
        { "TripodLinear", Maker<Kinematics_TripodLinear>(), Grid(Range(-90, 90, 7), Range(-90, 90, 7), Range(-50, 100, 4)) },
        { "RotaryC", Maker<Kinematics_RotaryC>(), Grid(Range(-200, 200, 5), Range(-200, 200, 5), { 0, 1 }, true) },
        { "RotaryA", Maker<Kinematics_RotaryA>(), Grid(Range(-100, 100, 3), Range(-100, 100, 3), { -5, 5 }) },
        { "RotaryB", Maker<Kinematics_RotaryB>(), Grid(Range(-100, 100, 3), Range(-100, 100, 3), { -5, 5 }) },
    };
}

// An error made the same way in both directions cancels out here; KnownPositions guards against
// that with fixed numbers for five of the classes.
TEST(KinematicsFamily, ForwardOfInverseGivesThePointBackOnAGridOfReachablePoints)
{
    for (const auto& c : RoundTripCases())
    {
        auto k = c.make();
        for (const Pose& p : c.points)
        {
            double joints[9], back[9];
            std::string where = std::string(c.name) + " at " + std::to_string(p[0]) + ", " +
                                std::to_string(p[1]) + ", " + std::to_string(p[2]);
            // ASSERT and not EXPECT: after a refusal the local arrays may still be uninitialised,
            // and the comparison below would mean nothing.
            ASSERT_TRUE(k->Inverse(p.data(), joints)) << where;
            ASSERT_TRUE(k->Forward(joints, back)) << where;
            // The tolerance is relative above 1 and absolute below it: 5e-7 at 500, but 1e-9 at 0,
            // where a purely relative one would demand an exact match.
            for (int i = 0; i < 9; ++i)
                ASSERT_NEAR(back[i], p[i], 1e-9 * std::max(1.0, std::fabs(p[i]))) << where << " axis " << i;
        }
    }
}

// Three spheres meet in up to two points, and an arm can reach one point in two poses. Starting
// from joints therefore also pins which solution each direction picks.
TEST(KinematicsFamily, InverseOfForwardGivesTheMotorsBackForTheDeltaRobots)
{
    // Arm angles and carriage heights the machines really take.
    Kinematics_Tripod tripod;
    for (double a : { -20.0, 0.0, 15.0, 40.0 })
        for (double b : { -10.0, 5.0, 30.0 })
        {
            // The third arm stays at 10, a value the first never takes, so the three angles are
            // never all equal and the platform is always off the centre line.
            const double joints[9] = { a, b, 10.0, 1, 2, 3, 4, 5, 6 };
            double axes[9], back[9];
            ASSERT_TRUE(tripod.Forward(joints, axes));
            ASSERT_TRUE(tripod.Inverse(axes, back));
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], joints[i], 1e-9) << a << " " << b << " joint " << i;
        }
    Kinematics_TripodLinear linear;
    const double heights[9] = { 250, 230, 241, 1, 2, 3, 4, 5, 6 };
    double axes[9], back[9];
    ASSERT_TRUE(linear.Forward(heights, axes));
    ASSERT_TRUE(linear.Inverse(axes, back));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], heights[i], 1e-9);
}

TEST(KinematicsFamily, KnownPositions)
{
    double out[9];
    Kinematics_HBot hbot;
    // The first pair gives X = (10 + 4) / 2 = 7 and Y = (10 - 4) / 2 = 3; axes 6 and 7 follow the
    // same rule, with 20 and 8 giving 14 and 6. The rest is copied.
    const Pose hj = { 10, 4, 1, 2, 3, 4, 20, 8, 9 };
    ASSERT_TRUE(hbot.Forward(hj.data(), out));
    EXPECT_EQ((Pose(out, out + 9)), (Pose{ 7, 3, 1, 2, 3, 4, 14, 6, 9 }));

    Kinematics_Bipod bipod;
    // With the default distance of 100, wires of 60 and 80 form a right triangle: x = (60² - 80² +
    // 100²) / 200 = 36 and y = sqrt(60² - 36²) = 48.
    const Pose bj = P(60, 80, 1);
    ASSERT_TRUE(bipod.Forward(bj.data(), out));
    EXPECT_NEAR(out[0], 36, 1e-12);
    EXPECT_NEAR(out[1], 48, 1e-12);

    Kinematics_Tripod tripod;
    // Equal angles keep the platform centred. From the defaults 150, 70, 170, 40: (170 - 70) / (2
    // * sqrt(3)) = 28.8675, plus 40 is 68.8675, and sqrt(150² - 68.8675²) = 133.2564, negative
    // because the platform hangs below the motors.
    const Pose level = P(0, 0, 0);
    ASSERT_TRUE(tripod.Forward(level.data(), out));
    EXPECT_NEAR(out[0], 0, 1e-9);
    EXPECT_NEAR(out[1], 0, 1e-9);
    EXPECT_NEAR(out[2], -133.25639, 1e-5);

    Kinematics_TripodLinear linear;
    // All columns stand 110 from the centre, so each carriage is at sqrt(269² - 110²) = 245.481.
    // The default 33 does not enter.
    const Pose origin = P(0, 0, 0);
    ASSERT_TRUE(linear.Inverse(origin.data(), out));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], 245.48116017324017, 1e-12);
    // The first column is at (0, 110), so its carriage is at sqrt(269² - 10² - 90²) - 5 = 248.300.
    // Three different results also show which column is which.
    const Pose off = P(10, 20, -5);
    ASSERT_TRUE(linear.Inverse(off.data(), out));
    EXPECT_NEAR(out[0], 248.300, 1e-3);
    EXPECT_NEAR(out[1], 230.914, 1e-3);
    EXPECT_NEAR(out[2], 238.857, 1e-3);

    Kinematics_RotaryC table;
    // A quarter turn has to take (1, 0) to (0, -1), which fixes the sense of rotation; a round
    // trip would pass with either sense.
    Pose tj = P(1, 0, 0);
    tj[5] = 90;
    ASSERT_TRUE(table.Forward(tj.data(), out));
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], -1, 1e-12);
    EXPECT_EQ(out[5], 90);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct RefusalCase
{
    const char* what;
    Make make;
    std::vector<double> params;  // empty: the defaults
    bool inverse;                // which transformation is asked
    // Joints when inverse is false, axis positions when it is true.
    Pose input;
};

// The linear delta appears here with Forward only, because its Inverse does write on refusal; the
// next test covers that.
TEST(KinematicsFamily, UnreachableAndDegeneratePositionsAreRefusedAndWriteNothing)
{
    // The bipod point (36, 48) is reachable at the default distance, so those refusals come from
    // the distance alone. SetParams must therefore store 0 and -5: were they dropped, Inverse
    // would succeed and the case would fail.
    const std::vector<RefusalCase> cases = {
        { "bipod wires that cannot meet", Maker<Kinematics_Bipod>(), {}, false, P(10, 200, 0) },
        { "bipod with zero distance, forward", Maker<Kinematics_Bipod>(), { 0.0 }, false, P(60, 80, 0) },
        { "bipod with zero distance, inverse", Maker<Kinematics_Bipod>(), { 0.0 }, true, P(36, 48, 0) },
        { "bipod with negative distance", Maker<Kinematics_Bipod>(), { -5.0 }, true, P(36, 48, 0) },
        { "bipod point above the motor line", Maker<Kinematics_Bipod>(), {}, true, P(36, -48, 0) },
        { "bipod NaN wire", Maker<Kinematics_Bipod>(), {}, false, P(kNaN, 80, 0) },
        { "tripod point beyond the rods", Maker<Kinematics_Tripod>(), {}, true, P(0, 0, -400) },
        { "tripod point far aside", Maker<Kinematics_Tripod>(), {}, true, P(500, 0, -130) },
        { "tripod point in the motor plane", Maker<Kinematics_Tripod>(), {}, true, P(0, 0, 0) },
        { "tripod point on the motor plane, off centre", Maker<Kinematics_Tripod>(), {}, true, P(10, 5, 0) },
        { "tripod infinite point", Maker<Kinematics_Tripod>(), {}, true, P(kInf, 0, -130) },
        { "tripod arms the short rods cannot join", Maker<Kinematics_Tripod>(), { 10.0, 70.0, 170.0, 40.0 }, false, P(0, 0, 0) },
        { "tripod arms with one NaN angle", Maker<Kinematics_Tripod>(), {}, false, P(kNaN, 0, 0) },
        // All three arm ends on one spot (zero offsets and arm length): the
        // sphere centres coincide and the meeting point is undefined.
        { "tripod degenerate arm ends", Maker<Kinematics_Tripod>(), { 10.0, 5.0, 5.0, 0.0 }, false, P(0, 0, 0) },
        { "linear delta carriages too far apart", Maker<Kinematics_TripodLinear>(), {}, false, P(0, 600, 0) },
        // Columns on one spot (radius 0): the delta forward divides by zero.
        { "linear delta with all columns on one spot", Maker<Kinematics_TripodLinear>(), { 269, 33, 0, 0, 0, 0 }, false, P(100, 100, 100) },
    };
    for (const auto& c : cases)
    {
        auto k = c.make();
        if (! c.params.empty()) k->SetParams(c.params);
        double out[9];
        // A marker in all nine slots exposes partial writes as well, such as axes copied through
        // before the geometry is checked.
        for (double& v : out) v = 123.0;
        bool ok = c.inverse ? k->Inverse(c.input.data(), out) : k->Forward(c.input.data(), out);
        EXPECT_FALSE(ok) << c.what;
        for (double v : out) EXPECT_EQ(v, 123.0) << c.what << ": wrote on refusal";
    }
}

TEST(KinematicsFamily, LinearDeltaInverseWritesNaNWhereAColumnIsOutOfReach)
{
    Kinematics_TripodLinear linear;
    // Squared distances from (300, 0) to the columns are about 102100, 159258 and 44942. Only the
    // last is within 269² = 72361, hence two NaN results.
    const Pose far = P(300, 0, 0);
    double out[9];
    EXPECT_FALSE(linear.Inverse(far.data(), out));
    int unreachable = 0;
    for (int k = 0; k < 3; ++k) unreachable += std::isnan(out[k]) ? 1 : 0;
    EXPECT_EQ(unreachable, 2);
    // The refusal does not stop the copying of this axis, unlike the refusals in the test above.
    EXPECT_EQ(out[3], far[3]);
}

// params is the number of values GetParams delivers for the class.
struct Identity { const char* name; Make make; int id; int params; };

// The ids carry meaning for the tests: below 1000 a class converts positions, from 1000 on it
// refuses. A new entry must fit that split or the refusal test will judge it wrongly.
std::vector<Identity> Family()
{
    return {
        { "HBot", Maker<Kinematics_HBot>(), 100, 0 },
        { "Bipod", Maker<Kinematics_Bipod>(), 200, 1 },
        { "Tripod", Maker<Kinematics_Tripod>(), 300, 4 },
        { "TripodLinear", Maker<Kinematics_TripodLinear>(), 310, 6 },
        { "RotaryC", Maker<Kinematics_RotaryC>(), 500, 0 },
        { "RotaryA", Maker<Kinematics_RotaryA>(), 800, 1 },
        { "RotaryB", Maker<Kinematics_RotaryB>(), 810, 1 },
        { "TableAC", Maker<Kinematics_TableAC>(), 1000, 0 },
        { "TableBC", Maker<Kinematics_TableBC>(), 1010, 0 },
        { "TableAB", Maker<Kinematics_TableAB>(), 1020, 0 },
        { "HeadCA", Maker<Kinematics_HeadCA>(), 1100, 0 },
        { "HeadCB", Maker<Kinematics_HeadCB>(), 1110, 0 },
        { "HeadBA", Maker<Kinematics_HeadBA>(), 1120, 0 },
        { "HeadBTableC", Maker<Kinematics_HeadBTableC>(), 1200, 0 },
        { "HeadBTableA", Maker<Kinematics_HeadBTableA>(), 1210, 0 },
    };
}

TEST(KinematicsFamily, IdsLimitsAndNoRegistration)
{
    for (const auto& f : Family())
    {
        auto k = f.make();
        EXPECT_EQ(k->GetIdx(), f.id) << f.name;
        EXPECT_FALSE(k->Limits(nullptr, nullptr, nullptr, nullptr)) << f.name;
        // None of the family is offered for selection: only the trivial
        // kinematics is registered.
        EXPECT_EQ(KinematicsItem::FindById(f.id), nullptr) << f.name;
        EXPECT_EQ(k->GetName(), "") << f.name;
    }
}

TEST(KinematicsFamily, HeadsAndTablesRefuseBothWaysAndWriteNothing)
{
    const Pose p = P(1, 2, 3);
    for (const auto& f : Family())
    {
        if (f.id < 1000) continue;
        auto k = f.make();
        // One array serves both calls, so a write by either is caught.
        double out[9] = { 7, 7, 7, 7, 7, 7, 7, 7, 7 };
        EXPECT_FALSE(k->Forward(p.data(), out)) << f.name;
        EXPECT_FALSE(k->Inverse(p.data(), out)) << f.name;
        for (double v : out) EXPECT_EQ(v, 7) << f.name;
    }
}

TEST(KinematicsFamily, GetParamsOverwritesThenAppendsAndLeavesTheRest)
{
    for (const auto& f : Family())
    {
        auto k = f.make();
        std::vector<double> empty;
        k->GetParams(empty);
        EXPECT_EQ(empty.size(), static_cast<size_t>(f.params)) << f.name;

        // Eight slots are more than the largest count, six, so every class leaves a tail of -1 to
        // check.
        std::vector<double> longer(8, -1.0);
        k->GetParams(longer);
        ASSERT_EQ(longer.size(), 8u) << f.name;
        for (int i = 0; i < 8; ++i)
            if (i < f.params) EXPECT_EQ(longer[i], empty[i]) << f.name << " " << i;
            else EXPECT_EQ(longer[i], -1.0) << f.name << " " << i;
    }
    std::vector<double> defaults;
    Kinematics_TripodLinear().GetParams(defaults);
    EXPECT_EQ(defaults, (std::vector<double>{ 269, 33, 110, 0, 0, 0 }));
    // Needed because GetParams keeps surplus elements: without it the four tripod values would be
    // followed by two zeros left from the linear delta.
    defaults.clear();
    Kinematics_Tripod().GetParams(defaults);
    EXPECT_EQ(defaults, (std::vector<double>{ 150, 70, 170, 40 }));
}

// expected is what GetParams reports afterwards; for a rejected array that is the defaults.
struct SetParamsCase { const char* what; Make make; std::vector<double> given; std::vector<double> expected; };

TEST(KinematicsFamily, SetParamsTakesOnlyArraysOfTheRightLength)
{
    // The classes differ on surplus values: rotary A ignores { 12, 13 } and stays at 0, while
    // rotary B takes the first and becomes 12.
    const std::vector<SetParamsCase> cases = {
        { "bipod one value", Maker<Kinematics_Bipod>(), { 250 }, { 250 } },
        { "bipod two values", Maker<Kinematics_Bipod>(), { 250, 1 }, { 100 } },
        { "bipod none", Maker<Kinematics_Bipod>(), {}, { 100 } },
        { "rotary A empty", Maker<Kinematics_RotaryA>(), {}, { 0 } },
        { "rotary A one", Maker<Kinematics_RotaryA>(), { 12 }, { 12 } },
        { "rotary A two", Maker<Kinematics_RotaryA>(), { 12, 13 }, { 0 } },
        { "rotary B empty", Maker<Kinematics_RotaryB>(), {}, { 0 } },
        { "rotary B two", Maker<Kinematics_RotaryB>(), { 12, 13 }, { 12 } },
        { "tripod four", Maker<Kinematics_Tripod>(), { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "tripod three", Maker<Kinematics_Tripod>(), { 1, 2, 3 }, { 150, 70, 170, 40 } },
        { "linear delta six", Maker<Kinematics_TripodLinear>(), { 1, 2, 3, 4, 5, 6 }, { 1, 2, 3, 4, 5, 6 } },
        { "linear delta seven", Maker<Kinematics_TripodLinear>(), { 1, 2, 3, 4, 5, 6, 7 }, { 269, 33, 110, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        auto k = c.make();
        k->SetParams(c.given);
        std::vector<double> got;
        k->GetParams(got);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(KinematicsFamily, LinearDeltaPlacesItsColumnsFromTheRadiusAndHonoursOffsets)
{
    Kinematics_TripodLinear k;
    // SetParams has to recompute the column positions as well as store the values. At radius 150
    // the first column is at (0, 150) and the other two have y = -75.
    k.SetParams({ 300, 33, 150, 2, -3, 4 });
    EXPECT_DOUBLE_EQ(k.towerY[0], 150);
    EXPECT_DOUBLE_EQ(k.towerX[1], -0.8660254037844386 * 150);
    EXPECT_DOUBLE_EQ(k.towerY[2], -75);
    const Pose p = P(12, -30, 7);
    double j[9], back[9];
    ASSERT_TRUE(k.Inverse(p.data(), j));
    // The first offset, 2, is added to the carriage height. The column is 12 away in x and -30 -
    // 150 = -180 in y, so the height without it is sqrt(57456) + 7, about 246.70.
    EXPECT_NEAR(j[0] - 2, std::sqrt(300.0 * 300 - 12.0 * 12 - 180.0 * 180) + 7, 1e-9);
    ASSERT_TRUE(k.Forward(j, back));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-9);
}

}  // namespace
