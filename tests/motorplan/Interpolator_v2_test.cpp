// The motor-space planner driven as the engine drives it: records from a ring,
// one step per call, motor positions out through the output callback. The
// checks are made on what the controller would receive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "MotorSpaceRun.h"
#include "TempFolderTest.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_HBot.h"
#include "kinematics/Kinematics_RotaryC.h"
#include "kinematics/Kinematics_Trivial.h"
#include "kinematics/Kinematics_Tripod.h"
#include "motion/motorplan/Interpolator_v2.h"

namespace
{
using namespace motorspacetest;

// Distance of p from the polyline `path` and how far along it p lies.
void Project(const std::vector<Pos>& path, const Pos& p, double& along, double& dist)
{
    // The huge start value lets the first segment win. A path with fewer than two points leaves
    // dist at 1e300 and along as the caller set it.
    dist = 1e300;
    double walked = 0;
    for (size_t k = 1; k < path.size(); ++k)
    {
        double len2 = 0, t = 0;
        for (int i = 0; i < 9; ++i) len2 += (path[k][i] - path[k - 1][i]) * (path[k][i] - path[k - 1][i]);
        for (int i = 0; i < 9; ++i) t += (p[i] - path[k - 1][i]) * (path[k][i] - path[k - 1][i]);
        // t is the foot of the perpendicular as a fraction of the segment, held to its ends: on a
        // segment from 0 to 10, a point at 12 gives 1.2, clamped to 1, and so a distance of 2 from
        // the end corner. A segment of no length has no direction, so t stays 0 and the distance
        // is measured to the corner itself.
        t = len2 > 0 ? std::clamp(t / len2, 0.0, 1.0) : 0.0;
        double d2 = 0;
        for (int i = 0; i < 9; ++i)
        {
            const double q = path[k - 1][i] + t * (path[k][i] - path[k - 1][i]) - p[i];
            d2 += q * q;
        }
        // The small margin makes a tie go to the earlier segment, so rounding cannot move a point
        // to a later stretch of the path that is just as near.
        if (std::sqrt(d2) < dist - 1e-12)
        {
            dist = std::sqrt(d2);
            along = walked + t * std::sqrt(len2);
        }
        walked += std::sqrt(len2);
    }
}

// Fixture for motor-space runs on an H-bot. The limits are set anew before each test, because
// tests overwrite single entries of the shared settings; a test that needs other kinematics
// replaces the instance itself after SetUp. The last two arguments of Limits are the motors' speed
// and acceleration, from which the stopping times below are worked out.
class MotorSpacePlanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Limits(60, 1000, 40, 400);
        KinematicsInstanceReplace(new Kinematics_HBot());
    }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

struct KinCase
{
    const char* name;
    // A function rather than an object, so the kinematics is built when the test runs and not when
    // the parameter list is set up.
    KinematicsBase* (*make)();
    std::vector<Pos> corners;
    /// The corners blended within this distance; 0 sharp.
    double blend = 0.0;
    /// Instead of lines through the corners (its first and last position
    /// are the first and last corner).
    std::vector<MotionCmd::Data> (*program)() = nullptr;
};

// Line, a quarter arc tangent to it and to the next line, then a sharp turn home.
std::vector<MotionCmd::Data> LineArcLine()
{
    const Pos a = At(0, 0), b = At(20, 0), e = At(30, 25), home = At(0, 0);
    // With the centre at (20, 10) and the start at (20, 0) the radius is 10. A quarter turn ends
    // at (30, 10) heading along +Y, which is the direction of the line to (30, 25).
    const double centre[3] = { 20, 10, 0 };
    Pos d(9);
    std::vector<MotionCmd::Data> r{ Begin(a.data()), Line(a.data(), b.data(), 50) };
    // Arc writes its end position into d, so it has to be called before the line that starts from
    // d.
    r.push_back(Arc(b.data(), 0, centre, M_PI / 2, 0.0, 50, d.data()));
    r.push_back(Line(d.data(), e.data(), 50));
    r.push_back(Line(e.data(), home.data(), 50));
    r.push_back(Simple(MotionCmd::End));
    return r;
}

class MotorSpacePrograms : public MotorSpacePlanner, public ::testing::WithParamInterface<KinCase>
{
};

TEST_P(MotorSpacePrograms, KeepEveryMotorWithinItsLimitsAndLandExactly)
{
    const KinCase& c = GetParam();
    // This takes the place of the H-bot from SetUp. It must come before the calls of Motors below,
    // so that the expected positions belong to the same kinematics as the run.
    KinematicsInstanceReplace(c.make());
    // A turn of the table is slow in degrees but fast at the work's edge.
    Settings().motorMaxSpeed[5] = 90;
    Settings().motorMaxAcceleration[5] = Settings().motorMaxDeceleration[5] = 900;
    for (double& t : Settings().motionBlendTolerance) t = c.blend;
    V2Run run;
    run.ring.program = c.program != nullptr ? c.program() : Lines(c.corners, 50);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<Pos> pts = run.Moves();
    // A run that sent almost nothing would pass the limit check without testing it.
    ASSERT_GT(pts.size(), 500u);
    ExpectMotorsWithinLimits(Motors(c.corners.front().data()), pts, c.name);
    // The comparison is exact: the last point must be the motor position of the last corner
    // itself, not a sum of steps that ends close to it.
    EXPECT_EQ(pts.back(), Motors(c.corners.back().data())) << c.name;
}

// The arc programs start and end at the origin, so their two corners are equal and serve only as
// the expected start and end. The names become part of the test names and must therefore be unique
// and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Kinematics, MotorSpacePrograms,
    ::testing::Values(KinCase{ "hbot", [] { return static_cast<KinematicsBase*>(new Kinematics_HBot()); },
                               { At(0, 0), At(20, 0), At(30, 10), At(30, 25), At(0, 0) } },
                      KinCase{ "rotary_table", [] { return static_cast<KinematicsBase*>(new Kinematics_RotaryC()); },
                               { At(60, 0, 0), At(60, 0, 45), At(40, 10, 90), At(40, 10, 0) } },
                      KinCase{ "hbot_blended", [] { return static_cast<KinematicsBase*>(new Kinematics_HBot()); },
                               { At(0, 0), At(20, 0), At(30, 10), At(30, 25), At(0, 0) }, 0.5 },
                      KinCase{ "hbot_arc", [] { return static_cast<KinematicsBase*>(new Kinematics_HBot()); },
                               { At(0, 0), At(0, 0) }, 0.0, LineArcLine },
                      KinCase{ "rotary_table_arc", [] { return static_cast<KinematicsBase*>(new Kinematics_RotaryC()); },
                               { At(0, 0), At(0, 0) }, 0.5, LineArcLine }),
    [](const ::testing::TestParamInfo<KinCase>& i) { return std::string(i.param.name); });

// A pause, a soft stop or a feed override change that arrives while a motor
// window is being stepped: the motion slows along the same path; a pause
// brakes at once (within the motors' own stopping time, not a window later)
// and the resumed run ends where the uninterrupted run ends.
enum class Request { Pause, StopSoft, LowerFeed, HigherFeed };

struct Interruption
{
    const char* name;
    size_t atPoint;   ///< points sent before the request
    Request request;
};

class MotorWindowInterruption : public MotorSpacePlanner, public ::testing::WithParamInterface<Interruption>
{
};

// An uninterrupted run supplies the expected end and duration. The second run is stopped from
// outside after atPoint points, gets its request and goes on; its whole output is then projected
// onto the corner path in motor space to show that it neither left the path nor went back on it.
TEST_P(MotorWindowInterruption, KeepsThePathAndTheEnd)
{
    const Interruption& c = GetParam();
    const std::vector<Pos> corners{ At(0, 0), At(25, 5), At(25, 30), At(0, 10) };
    V2Run plain;
    plain.ring.program = Lines(corners, 50);
    ASSERT_EQ(plain.Go(), MotionCmd::StateFinish);
    const std::vector<Pos> plainPts = plain.Moves();

    V2Run run;
    run.ring.program = Lines(corners, 50);
    // Go returns as soon as the predicate is true and leaves the planner in the middle of its
    // motion, so a later Go carries on from there.
    run.Go([&] { return run.ring.sent.size() >= c.atPoint; });
    ASSERT_EQ(run.planner.GetState(), MotionCmd::StateInterpolate) << "the request must come while moving";
    // Counted in motion points, not in everything sent, because the bounds below are compared with
    // Moves as well.
    const size_t before = run.Moves().size();
    // Every motor stops within 40 / 400 s from its top speed: 100 cycles.
    const size_t stopCycles = 102;
    if (c.request == Request::Pause)
    {
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
        EXPECT_LE(run.Moves().size(), before + stopCycles) << "the pause took effect a window late";
        const Pos restAt = run.Moves().back();
        // Go would return at once in the paused state, so the planner is stepped by hand to show
        // that further calls keep the motors where they are.
        for (int n = 0; n < 20; ++n) run.planner.SwitchState();
        EXPECT_EQ(run.Moves().back(), restAt) << "a held pause sends no motion";
        run.ring.ctrl = MotionCmd::CtrlPauseEnd;
    }
    else if (c.request == Request::StopSoft)
    {
        run.ring.ctrl = MotionCmd::CtrlStopSoftBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StateStopSoft);
        EXPECT_LE(run.Moves().size(), before + stopCycles);
    }
    else
    {
        Settings().speedFeedOverride = c.request == Request::LowerFeed ? 0.5 : 2.0;
        // Length of the motor-space step that ends at motion point k, running on until that point
        // has been sent. It reads point k - 1 too, so k must be at least 1.
        const auto stepAt = [&](size_t k) {
            run.Go([&] { return run.Moves().size() > k; });
            const std::vector<Pos> sent = run.Moves();
            double d = 0;
            for (int i = 0; i < 9; ++i) d += (sent[k][i] - sent[k - 1][i]) * (sent[k][i] - sent[k - 1][i]);
            return std::sqrt(d);
        };
        // Point before - 1 had already gone out when the override changed, so this step still
        // shows the old speed.
        const double cruise = stepAt(before - 1);
        if (c.request == Request::LowerFeed)
        {
            // The override was halved, so once the longest possible braking time has passed the
            // step may be at most half the earlier one.
            EXPECT_LE(stepAt(before + stopCycles), 0.5 * cruise * (1 + 1e-6)) << "the lower feed took effect a window late";
        }
    }
    if (c.request != Request::StopSoft)
    {
        ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    }
    // Put back only now that the run is over; any earlier it would change the motion being
    // checked.
    Settings().speedFeedOverride = 1.0;

    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), before);
    // A soft stop ends somewhere along the path, so its last point has no fixed value to compare
    // with. It still goes through the path and limit checks below.
    if (c.request != Request::StopSoft)
    {
        EXPECT_EQ(pts.back(), plainPts.back());
        // A higher feed has no reason to take longer, so only a pause and a lower feed are held to
        // the longer run.
        if (c.request != Request::HigherFeed)
        {
            EXPECT_GT(pts.size(), plainPts.size() + 20) << "the interruption took time";
        }
    }
    // The H-bot's motors are sums and differences of X and Y, so a straight line between corners
    // stays straight in motor space and mapping the corners alone gives the whole path.
    std::vector<Pos> motorPath;
    for (const Pos& p : corners) motorPath.push_back(Motors(p.data()));
    double last = 0, worst = 0;
    for (size_t k = 0; k < pts.size(); ++k)
    {
        double along = 0, dist = 0;
        Project(motorPath, pts[k], along, dist);
        worst = std::max(worst, dist);
        // The path does not cross itself, so the distance along it tells the order of the points.
        // The allowance covers rounding only; standing still passes, as a held pause needs.
        ASSERT_GE(along, last - 1e-9) << "went back at point " << k;
        last = along;
    }
    EXPECT_LT(worst, 1e-9);
    ExpectMotorsWithinLimits(Motors(corners[0].data()), pts, c.name);
}

INSTANTIATE_TEST_SUITE_P(Planner, MotorWindowInterruption,
                         ::testing::Values(Interruption{ "pause_early", 20, Request::Pause },
                                           Interruption{ "pause_at_cruise", 300, Request::Pause },
                                           Interruption{ "pause_before_a_corner", 560, Request::Pause },
                                           Interruption{ "stop_soft_at_cruise", 300, Request::StopSoft },
                                           Interruption{ "lower_feed_at_cruise", 300, Request::LowerFeed },
                                           Interruption{ "higher_feed_at_cruise", 300, Request::HigherFeed }),
                         [](const ::testing::TestParamInfo<Interruption>& i) { return std::string(i.param.name); });

// The control word given while the pause is held, and the state the run must then end in.
struct StopWhilePaused
{
    int word;
    int endState;
};

TEST_F(MotorSpacePlanner, AStopWhileAPauseIsHeldEndsTheRunWhereTheMotorsStand)
{
    for (const StopWhilePaused& c : { StopWhilePaused{ MotionCmd::CtrlStopSoftBegin, MotionCmd::StateStopSoft },
                                      StopWhilePaused{ MotionCmd::CtrlStopHardBegin, MotionCmd::StateStopHard } })
    {
        V2Run run;
        run.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
        run.Go([&] { return run.ring.sent.size() >= 200; });
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StatePaused);
        const size_t atRest = run.ring.sent.size();
        run.ring.ctrl = c.word;
        EXPECT_EQ(run.Go(), c.endState) << c.word;
        // The count covers everything sent, not just motion, so not even a closing record may
        // follow.
        EXPECT_EQ(run.ring.sent.size(), atRest) << "nothing moves after the pause came to rest";
    }
}

TEST_F(MotorSpacePlanner, EveryStepSendsAtMostOnePointSoTheEngineFeedsTheControllerSteadily)
{
    // Corners that need rest and stretches in motion: windows of both kinds.
    V2Run run;
    run.ring.program = Lines({ At(0, 0), At(30, 0), At(30, 30), At(0, 5), At(-20, 5) }, 50);
    // The ring needs records before the first step; after that it is refilled after each step, as
    // the loop below does.
    run.ring.Feed();
    size_t most = 0, steps = 0;
    int s = MotionCmd::StateIdle;
    // Stepped by hand rather than through Go, because the growth of the output has to be measured
    // around each single SwitchState. The step bound turns a planner that never ends into a failed
    // state check instead of a hang.
    while (Running(s) && steps < 1000000)
    {
        const size_t before = run.ring.sent.size();
        s = run.planner.SwitchState();
        run.ring.Feed();
        most = std::max(most, run.ring.sent.size() - before);
        ++steps;
    }
    ASSERT_EQ(s, MotionCmd::StateFinish);
    // Steps that send nothing are allowed, since reading and planning take calls of their own;
    // what must not happen is two points from one call.
    EXPECT_EQ(most, 1u);
    EXPECT_GT(run.Moves().size(), 1000u);
}

TEST_F(MotorSpacePlanner, AHardStopInTheMiddleOfAWindowSendsNothingMore)
{
    V2Run run;
    run.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
    run.Go([&] { return run.ring.sent.size() >= 300; });
    ASSERT_EQ(run.planner.motorActive, 1) << "the stop must come while a window is stepped";
    const size_t sent = run.ring.sent.size();
    run.ring.ctrl = MotionCmd::CtrlStopHardBegin;
    // A single step instead of Go: the stop has to take effect in the very call that sees the
    // control word.
    EXPECT_EQ(run.planner.SwitchState(), MotionCmd::StateStopHard);
    EXPECT_EQ(run.ring.sent.size(), sent);
}

TEST_F(MotorSpacePlanner, AMotorTravelLimitNoAxisReachesEndsTheRunAtRestOnTheLimit)
{
    // Motor A of an H-bot is X + Y: 30 at the end, its limit 25.
    Settings().motorLimitPosAct[0] = 1;
    // Motor A reaches 25 after 25 / 30 of the move, near X 16.67 and Y 8.33, well before the
    // programmed end.
    Settings().motorLimitPos[0] = 25;
    V2Run run;
    run.ring.program = Lines({ At(0, 0), At(20, 10) }, 50);
    ASSERT_EQ(run.Go(), MotionCmd::StateErrorMachineLimit);
    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), 100u);
    EXPECT_NEAR(pts.back()[0], 25.0, 1e-9);
    for (const Pos& p : pts) ASSERT_LE(p[0], 25.0 + 1e-9);
    ExpectMotorsWithinLimits(Motors(At(0, 0).data()), pts, "limit");
}

TEST_F(MotorSpacePlanner, RapidsRunAtTheirProgrammedSpeedWhateverTheTraverseOverride)
{
    // The number of points stands for the duration. The move is about 10.8 long at 20 per second,
    // so some 540 cycles; if the override of 0.25 were applied it would take about four times as
    // many.
    const auto pointsWith = [](double traverseOverride, MotionCmd::Type type) {
        Settings().speedTraverseOverride = traverseOverride;
        V2Run run;
        const Pos a = At(0, 0), b = At(10, 4);
        run.ring.program = { Begin(a.data()), Line(a.data(), b.data(), 20, type), Simple(MotionCmd::End) };
        EXPECT_EQ(run.Go(), MotionCmd::StateFinish);
        Settings().speedTraverseOverride = 1.0;
        return run.ring.sent.size();
    };
    EXPECT_EQ(pointsWith(0.25, MotionCmd::MoveTraverse), pointsWith(1.0, MotionCmd::MoveTraverse));
}

TEST_F(MotorSpacePlanner, APositionTheKinematicsCannotReachEndsTheRunAtTheLastOneItCould)
{
    KinematicsInstanceReplace(new Kinematics_Tripod());
    struct Case
    {
        const char* what;
        Pos from, to;
        bool moves;
    };
    for (const Case& c : { Case{ "unreachable start", At(0, 0, 0), At(0, 0, 0), false },
                           Case{ "unreachable end", At(0, 0, 0), At(0, 0, 0), true } })
    {
        Pos from = c.from, to = c.to;
        // Both cases end at the unreachable height -400 and differ only in the start: -130 can be
        // reached and lets the machine move, -400 cannot and must yield no motion point at all.
        from[2] = c.moves ? -130 : -400;
        to[2] = -400;
        V2Run run;
        run.ring.program = Lines({ from, to }, 20);
        EXPECT_EQ(run.Go(), MotionCmd::StateErrorMachineLimit) << c.what;
        const std::vector<Pos> pts = run.Moves();
        EXPECT_EQ(pts.empty(), ! c.moves) << c.what;
        for (const Pos& p : pts)
            for (double v : p) ASSERT_TRUE(std::isfinite(v)) << c.what;
        if (c.moves)
        {
            // At rest means that the last step of motor 0 is below 0.001; at the motor limit of 40
            // per second one cycle would cover 0.04.
            EXPECT_NEAR(std::fabs(pts.back()[0] - pts[pts.size() - 2][0]), 0.0, 1e-3) << c.what << ": not at rest";
        }
    }
}

TEST_F(MotorSpacePlanner, AMotionOverMoreRecordsThanTheRingHoldsGoesOutInRingOrderAndLandsExactly)
{
    // Forty short collinear moves through a ring of eight slots: the ring
    // wraps five times while the machine moves.
    std::vector<Pos> corners;
    for (int k = 0; k <= 40; ++k) corners.push_back(At(0.5 * k, 0.25 * k));
    V2Run run(8);
    run.ring.program = Lines(corners, 30);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), 600u);
    EXPECT_EQ(pts.back(), Motors(corners.back().data()));
    int wraps = 0;
    for (size_t k = 1; k < run.ring.sent.size(); ++k)
    {
        const int from = run.ring.sent[k - 1].slot, to = run.ring.sent[k].slot;
        // The step is taken modulo the ring size: from slot 7 to slot 0 is (0 - 7 + 8) % 8 = 1 and
        // passes, while from 3 back to 2 gives 7 and fails. Staying in a slot gives 0.
        ASSERT_LE((to - from + 8) % 8, 1) << "point " << k << " went from slot " << from << " to " << to;
        // After the check above a smaller slot number can only mean the step from 7 to 0.
        wraps += to < from ? 1 : 0;
    }
    EXPECT_GE(wraps, 5);
    ExpectMotorsWithinLimits(Motors(corners[0].data()), pts, "wrapping ring");
}

TEST_F(MotorSpacePlanner, AMotionLongerThanTheMotorWindowCruisesThroughEveryWindowAndLandsExactly)
{
    // 110 mm at 1 mm/s: more points than a motor window can hold.
    const std::vector<Pos> corners{ At(0, 0), At(110, 0) };
    V2Run run;
    run.ring.program = Lines(corners, 1.0);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), static_cast<size_t>(MotorInterpolator::kWindowSize));
    EXPECT_EQ(pts.back(), Motors(corners.back().data()));
    // No slowing down where one window hands over to the next.
    double slowest = 1e300, fastest = 0;
    // The first and last 1000 points are left out because the ramps lie there. At 400 per second
    // squared a speed of 1 takes only a few cycles, so this leaves ample room. Adding to k instead
    // of subtracting from the size avoids an unsigned underflow on a short run.
    for (size_t k = 1000; k + 1000 < pts.size(); ++k)
    {
        double d = 0;
        for (int i = 0; i < 9; ++i) d += (pts[k][i] - pts[k - 1][i]) * (pts[k][i] - pts[k - 1][i]);
        slowest = std::min(slowest, std::sqrt(d));
        fastest = std::max(fastest, std::sqrt(d));
    }
    EXPECT_NEAR(fastest, 0.001 * std::sqrt(2.0), 1e-9) << "an H-bot's motors run at sqrt(2) times an X move";
    EXPECT_GT(slowest, (1 - 1e-9) * fastest);
}

TEST_F(MotorSpacePlanner, ANewProgramRunsAsOnAFreshPlannerAfterOneThatWasStoppedHalfWay)
{
    const std::vector<MotionCmd::Data> second = Lines({ At(3, 4), At(13, 4), At(13, 14) }, 40);
    V2Run fresh;
    fresh.ring.program = second;
    ASSERT_EQ(fresh.Go(), MotionCmd::StateFinish);

    V2Run used;
    used.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
    long steps = 0;
    // Counts calls of the predicate, not points sent, so the first run is cut off part way
    // whatever it has put out by then.
    used.Go([&] { return ++steps >= 300; });
    used.ring.ctrl = MotionCmd::CtrlStopSoftBegin;
    ASSERT_EQ(used.Go(), MotionCmd::StateStopSoft);
    // Only the planner is carried over. The new ring drops the old program, the stop word and the
    // recorded points, Current is pointed at it again, and the idle state lets the planner begin
    // anew.
    used.ring = PlannerRing(64);
    PlannerRing::Current() = &used.ring;
    used.planner.SetState(MotionCmd::StateIdle);
    used.ring.program = second;
    ASSERT_EQ(used.Go(), MotionCmd::StateFinish);

    ASSERT_EQ(used.ring.sent.size(), fresh.ring.sent.size());
    // Exact equality over all nine motors, so any leftover of the stopped run, such as a position
    // or a speed, would show. The equal sizes asserted above keep the index valid in both lists.
    for (size_t k = 0; k < used.ring.sent.size(); ++k)
        ASSERT_EQ(Pos(used.ring.sent[k].pos, used.ring.sent[k].pos + 9), Pos(fresh.ring.sent[k].pos, fresh.ring.sent[k].pos + 9))
            << "point " << k;
}

class MotorSpaceTrace : public TempFolderTest
{
protected:
    // The folder is set up first and torn down last, so it exists for as long as the kinematics
    // and the planner are in use.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Limits(60, 1000, 40, 400);
        KinematicsInstanceReplace(new Kinematics_Trivial());
    }
    void TearDown() override
    {
        KinematicsInstanceReplace(nullptr);
        TempFolderTest::TearDown();
    }
    // A file that cannot be opened counts as 0 lines, so a missing trace fails the size checks
    // below without a separate test.
    static long CountLines(const std::string& path)
    {
        std::ifstream in(path);
        long n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
};

TEST_F(MotorSpaceTrace, IsWrittenOnlyWhenAskedForIntoItsFolderAndComplete)
{
    const std::string folder = dir.getFullPathName().toStdString();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The quiet run works inside the temporary folder, so a trace written to a relative path would
    // land where the checks look for it. The working directory belongs to the whole process and is
    // restored before going on.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
        // The inner block destroys the planner before the check, so files written only on closing
        // would be seen as well.
        V2Run quiet;
        quiet.ring.program = Lines({ At(0, 0), At(10, 5) }, 40);
        EXPECT_EQ(quiet.Go(), MotionCmd::StateFinish);
    }
    EXPECT_FALSE(std::ifstream(folder + "/test.txt").good()) << "no trace unless asked for";
    EXPECT_FALSE(std::ifstream(folder + "/test_V.txt").good());
    ASSERT_EQ(chdir(cwd), 0);

    const std::string traces = folder + "/traces";
    V2Run run;
    EXPECT_FALSE(run.planner.OpenTrace(traces)) << "a folder that does not exist is refused";
    ASSERT_EQ(mkdir(traces.c_str(), 0700), 0);
    ASSERT_TRUE(run.planner.OpenTrace(traces));
    run.ring.program = Lines({ At(0, 0), At(10, 5) }, 40);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    // Read while the planner still exists: the end of the run closed the files.
    const long sent = static_cast<long>(run.Moves().size());
    EXPECT_GE(CountLines(traces + "/test.txt"), sent);
    EXPECT_GT(CountLines(traces + "/test_V.txt"), 10);
    std::ifstream in(traces + "/test.txt");
    std::string first;
    std::getline(in, first);
    double v[6];
    int slot = -1;
    // sscanf returns the number of fields converted: six numbers and the slot make 7, and a
    // missing column gives less.
    EXPECT_EQ(std::sscanf(first.c_str(), "%lf %lf %lf %lf %lf %lf %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &slot), 7)
        << first;
}

}  // namespace

// Every window point carries the axis planner's arc angle at that point: from
// it alone the planner can be put back onto the arc where the motors are.
TEST_F(MotorSpacePlanner, EveryWindowPointOnAnArcCarriesTheArcAngleOfItsPosition)
{
    // Centred on the origin and starting at (20, 0), the arc has angle 0 at its start, so a point
    // with angle a must lie at (20 cos a, 20 sin a).
    const double centre[3] = { 0, 0, 0 };
    const Pos start = At(20, 0);
    Pos end(9);
    V2Run run;
    run.ring.program = { Begin(start.data()), Arc(start.data(), 0, centre, M_PI, 0.0, 50, end.data()),
                         Simple(MotionCmd::End) };
    size_t checked = 0;
    double worst = 0;
    // The predicate serves as a probe: it looks into the motor window whenever Go asks and returns
    // false, so the run goes on to its end. A point can be seen many times, so checked counts
    // comparisons and not points.
    const int s = run.Go([&] {
        const MotorInterpolator& m = *run.planner.motor;
        for (int n = 0; n < m.index; ++n)
        {
            const MotionCmd::Data* r = run.ring.Peek(m.pointRef[n].slot);
            // A slot may hold nothing or a record of another kind, for which the second value need
            // not be an angle.
            if (r == nullptr || r->type != MotionCmd::MoveArc) continue;
            double axes[9];
            if (! KinematicsInstance->Forward(m.pointMotor[n].data(), axes)) continue;
            const double a = m.pointValues[n][1];
            worst = std::max({ worst, std::fabs(axes[0] - 20 * std::cos(a)), std::fabs(axes[1] - 20 * std::sin(a)) });
            ++checked;
        }
        return false;
    });
    ASSERT_EQ(s, MotionCmd::StateFinish);
    EXPECT_GT(checked, 1000u);
    EXPECT_LT(worst, 1e-9);
}

// A pause that comes to rest on the program's end point finishes the run:
// there is nothing left to resume. One that rests short of it is held.
TEST_F(MotorSpacePlanner, APauseThatComesToRestOnTheEndPointFinishesTheRun)
{
    V2Run plain;
    plain.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
    ASSERT_EQ(plain.Go(), MotionCmd::StateFinish);
    const size_t total = plain.ring.sent.size();
    const Pos end = Motors(At(30, 20).data());
    int finished = 0, held = 0;
    // Braking from top speed takes up to 100 cycles, so starting 130 points before the end gives
    // pauses that rest short of it as well as pauses that arrive when the motion is already
    // slowing down for the end.
    for (size_t at = total - 130; at < total - 2; at += 4)
    {
        V2Run run;
        run.ring.program = Lines({ At(0, 0), At(30, 20) }, 50);
        run.Go([&] { return run.ring.sent.size() >= at; });
        ASSERT_EQ(run.planner.GetState(), MotionCmd::StateInterpolate) << at;
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        const int s = run.Go();
        const bool atEnd = run.Moves().back() == end;
        EXPECT_EQ(s, atEnd ? MotionCmd::StateFinish : MotionCmd::StatePaused) << at;
        // The End record goes out only with a finished run; a held pause must not have sent it.
        const long ends = std::count_if(run.ring.sent.begin(), run.ring.sent.end(),
                                        [](const SentPoint& p) { return p.type == MotionCmd::End; });
        EXPECT_EQ(ends, atEnd ? 1 : 0) << at;
        (atEnd ? finished : held)++;
    }
    // Without both outcomes the sweep would have tested only one side of the rule.
    EXPECT_GT(finished, 0);
    EXPECT_GT(held, 0);
}

// A program pause (M0) brings the motion to rest on its position and goes to
// the output there like any record; the run goes on without waiting: this
// planner pauses only for the operator.
TEST_F(MotorSpacePlanner, AProgramPauseComesToRestAndGoesOnWithoutWaiting)
{
    MotionCmd::Data pause = Simple(MotionCmd::Pause);
    pause.pause.optional = 0;
    const Pos a = At(0, 0), b = At(20, 10), c = At(5, 25);
    V2Run run;
    run.ring.program = { Begin(a.data()), Line(a.data(), b.data(), 50), pause, Line(b.data(), c.data(), 50),
                         Simple(MotionCmd::End) };
    // Go returns at the first state that is not reading or interpolating:
    // a program pause would be one.
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const auto& sent = run.ring.sent;
    const auto at = std::find_if(sent.begin(), sent.end(), [](const SentPoint& p) { return p.type == MotionCmd::Pause; });
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const SentPoint& p) { return p.type == MotionCmd::Pause; }), 1);
    EXPECT_EQ(Pos(at->pos, at->pos + 9), Motors(b.data()));
    // At rest there: the last two points of the move before it stand on b.
    std::vector<Pos> before;
    for (auto p = sent.begin(); p != at; ++p)
        if (! p->backlashOnly && p->type == MotionCmd::MoveLine) before.emplace_back(p->pos, p->pos + 9);
    // step reads a point and the one before it, so the check of the last step needs two points.
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before.back(), Motors(b.data()));
    const auto step = [&](size_t i) {
        double d = 0.0;
        for (int k = 0; k < 9; ++k) d = std::max(d, std::fabs(before[i][k] - before[i - 1][k]));
        return d;
    };
    double fastest = 0.0;
    for (size_t i = 1; i < before.size(); ++i) fastest = std::max(fastest, step(i));
    // At 40 per second a cycle covers 0.04, so the last step has to be below 0.004 if that speed
    // was reached. Braking at 400 covers only 0.0002 in the final cycle, which leaves a wide
    // margin.
    EXPECT_LT(step(before.size() - 1), 0.1 * fastest) << "the move reaches the pause at rest";
    EXPECT_EQ(run.Moves().back(), Motors(c.data()));
    ExpectMotorsWithinLimits(Motors(a.data()), run.Moves(), "program pause");
}

// An operator pause that comes to rest right before the program's own pause
// is that pause: one resume goes on past it. Resting short of it, the pause
// is the operator's, and after the resume the program's own stops nothing.
TEST_F(MotorSpacePlanner, AnOperatorPauseRestingRightBeforeAProgramPauseIsThatPause)
{
    MotionCmd::Data pause = Simple(MotionCmd::Pause);
    pause.pause.optional = 0;
    const Pos a = At(0, 0), b = At(30, 20), c = At(5, 25);
    const auto program = [&] {
        return std::vector<MotionCmd::Data>{ Begin(a.data()), Line(a.data(), b.data(), 50), pause,
                                             Line(b.data(), c.data(), 50), Simple(MotionCmd::End) };
    };
    V2Run plain;
    plain.ring.program = program();
    ASSERT_EQ(plain.Go(), MotionCmd::StateFinish);
    const auto& plainSent = plain.ring.sent;
    // The number of points sent up to and including the pause record. If there is no such record
    // the result is one more than the size, which the assertion below catches.
    const size_t toPause = 1 + (size_t) (std::find_if(plainSent.begin(), plainSent.end(),
                                                      [](const SentPoint& p) { return p.type == MotionCmd::Pause; }) -
                                         plainSent.begin());
    ASSERT_LE(toPause, plainSent.size());
    int atProgramPause = 0, short_ = 0;
    for (size_t at = toPause - 130; at < toPause - 2; at += 4)
    {
        V2Run run;
        run.ring.program = program();
        run.Go([&] { return run.ring.sent.size() >= at; });
        ASSERT_EQ(run.planner.GetState(), MotionCmd::StateInterpolate) << at;
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        const int s = run.Go();
        const bool atB = run.Moves().back() == Motors(b.data());
        // The resting place alone decides the expected state: exactly on b it is the program's
        // pause, anywhere short of it the operator's.
        EXPECT_EQ(s, atB ? MotionCmd::StateProgramPause : MotionCmd::StatePaused) << at;
        (atB ? atProgramPause : short_)++;
        run.ring.ctrl = MotionCmd::CtrlPauseEnd;
        // Resumed short of it, the program's own pause stops nothing.
        EXPECT_EQ(run.Go(), MotionCmd::StateFinish) << at;
        EXPECT_EQ(run.Moves().back(), Motors(c.data())) << at;
        const long pauses = std::count_if(run.ring.sent.begin(), run.ring.sent.end(),
                                          [](const SentPoint& p) { return p.type == MotionCmd::Pause; });
        // The pause record goes to the output once in both cases: joining the two pauses must not
        // drop it, and resuming must not send it again.
        EXPECT_EQ(pauses, 1) << at;
    }
    EXPECT_GT(atProgramPause, 0);
    EXPECT_GT(short_, 0);
}
