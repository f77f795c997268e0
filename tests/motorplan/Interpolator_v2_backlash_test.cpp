// Backlash taken up in motor space, through the motor-space planner: the
// motors of an H-bot reverse where the axes do not, and the backlash moves
// (type 2) or the reports to the controller (type 1) come where a motor
// reverses.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "MotorSpaceRun.h"
#include "kinematics/Kinematics_HBot.h"

namespace
{
using namespace motorspacetest;
constexpr double kPlay = 0.1;
constexpr int kMotorB = 1;   // X - Y on an H-bot

class MotorBacklash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Limits(60, 1000, 40, 400);
        Settings().motorBacklash[kMotorB] = kPlay;
        KinematicsInstanceReplace(new Kinematics_HBot());
    }
    void TearDown() override { KinematicsInstanceReplace(nullptr); }
};

struct BacklashCase
{
    const char* name;
    int type;
    std::vector<Pos> corners;
    int reversals;      ///< of motor B
    double endOffset;   ///< what type 2 leaves on motor B at the end
};

class MotorBacklashPrograms : public MotorBacklash, public ::testing::WithParamInterface<BacklashCase>
{
};

// Points sent while motor B moves alone (the other motors stand): a backlash
// move; returns the way B travelled in them.
double BacklashMoves(const std::vector<Pos>& pts, int& moves)
{
    double way = 0;
    moves = 0;
    for (size_t k = 1; k < pts.size(); ++k)
    {
        bool othersStand = true;
        for (int i = 0; i < 9; ++i)
            if (i != kMotorB && std::fabs(pts[k][i] - pts[k - 1][i]) > 1e-12) othersStand = false;
        const double d = pts[k][kMotorB] - pts[k - 1][kMotorB];
        if (othersStand && std::fabs(d) > 1e-12)
        {
            way += d;
            ++moves;
        }
    }
    return way;
}

TEST_P(MotorBacklashPrograms, ComeWhereAMotorReversesAndLandExactly)
{
    const BacklashCase& c = GetParam();
    Settings().motorBacklashType = c.type;
    V2Run run;
    run.ring.program = Lines(c.corners, 30);
    ASSERT_EQ(run.Go(), MotionCmd::StateFinish);
    const std::vector<Pos> pts = run.Moves();
    ASSERT_GT(pts.size(), 300u);

    Pos end = Motors(c.corners.back().data());
    if (c.type == 2) end[kMotorB] += c.endOffset;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(pts.back()[i], end[i], 1e-12) << c.name << " motor " << i;
    ExpectMotorsWithinLimits(Motors(c.corners.front().data()), pts, c.name);

    std::vector<size_t> reports;
    for (size_t k = 0; k < run.ring.sent.size(); ++k)
        if (run.ring.sent[k].backlashOnly) reports.push_back(k);
    int moves = 0;
    const double way = BacklashMoves(pts, moves);
    if (c.type == 1)
    {
        // One report per reversal, naming the corner the motors rest on, in
        // order, before any point past it.
        ASSERT_EQ(reports.size(), static_cast<size_t>(c.reversals)) << c.name;
        for (size_t j = 0; j < reports.size(); ++j)
        {
            const SentPoint& r = run.ring.sent[reports[j]];
            const Pos corner = Motors(c.corners[j + 1].data());
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.pos[i], corner[i], 1e-12) << c.name << " report " << j;
            double before = 0, after = 0;
            for (int i = 0; i < 9; ++i)
            {
                before += std::fabs(run.ring.sent[reports[j] - 1].pos[i] - corner[i]);
                after += std::fabs(run.ring.sent[reports[j] + 1].pos[i] - corner[i]);
            }
            // Within a cycle of the corner on both sides: the motion rests there.
            EXPECT_LT(before, 0.05) << c.name;
            EXPECT_LT(after, 0.05) << c.name;
        }
        EXPECT_EQ(moves, 0) << c.name << " type 1 inserts no backlash move";
    }
    else
    {
        EXPECT_TRUE(reports.empty()) << c.name;
        // Every reversal takes the play up in a move of its own (the cycle that
        // ends it may already carry the other motors on).
        EXPECT_NEAR(way, c.reversals == 1 ? -kPlay : 0.0, 0.01 * kPlay) << c.name;
        EXPECT_GE(moves, 2 * c.reversals) << c.name;
    }
    const double side = c.endOffset < 0 ? kPlay : 0.0;
    EXPECT_NEAR(run.planner.backlashNow(kMotorB), side, 1e-12) << c.name;
    if (c.type == 2)
    {
        EXPECT_NEAR(run.planner.backlashPlay(kMotorB), side, 1e-9) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HBot, MotorBacklashPrograms,
    ::testing::Values(
        // X then Y: motor B (X - Y) turns from positive to negative.
        BacklashCase{ "shift_one_reversal", 2, { At(0, 0), At(10, 0), At(10, 10) }, 1, -kPlay },
        BacklashCase{ "shift_there_and_back", 2, { At(0, 0), At(10, 0), At(10, 10), At(25, 5) }, 2, 0.0 },
        BacklashCase{ "report_one_reversal", 1, { At(0, 0), At(10, 0), At(10, 10) }, 1, -kPlay },
        BacklashCase{ "report_there_and_back", 1, { At(0, 0), At(10, 0), At(10, 10), At(25, 5) }, 2, 0.0 },
        // Motor A (X + Y) reverses, B never does: nothing for B.
        BacklashCase{ "none_other_motor", 0, { At(0, 0), At(10, 0), At(12, -10) }, 0, 0.0 },
        BacklashCase{ "shift_other_motor", 2, { At(0, 0), At(10, 0), At(12, -10) }, 0, 0.0 }),
    [](const ::testing::TestParamInfo<BacklashCase>& i) { return std::string(i.param.name); });

TEST_F(MotorBacklash, APauseAnywhereNearAReversalResumesToTheSameEndWithinTheMotorsLimits)
{
    Settings().motorBacklashType = 2;
    const std::vector<Pos> corners{ At(0, 0), At(10, 0), At(10, 10) };
    V2Run plain;
    plain.ring.program = Lines(corners, 30);
    ASSERT_EQ(plain.Go(), MotionCmd::StateFinish);
    const Pos end = plain.Moves().back();
    // Where motor B stops before its reversal, give or take a window.
    size_t corner = 0;
    const Pos cornerMotors = Motors(corners[1].data());
    for (size_t k = 0; k < plain.ring.sent.size(); ++k)
        if (Pos(plain.ring.sent[k].pos, plain.ring.sent[k].pos + 9) == cornerMotors)
        {
            corner = k;
            break;
        }
    ASSERT_GT(corner, 100u);
    for (size_t at = corner - 90; at < corner + 30; at += 3)
    {
        V2Run run;
        run.ring.program = Lines(corners, 30);
        run.Go([&] { return run.ring.sent.size() >= at; });
        run.ring.ctrl = MotionCmd::CtrlPauseBegin;
        ASSERT_EQ(run.Go(), MotionCmd::StatePaused) << "pause at " << at;
        // Never at rest with the play half taken up.
        const double play = run.planner.backlashPlay(kMotorB);
        EXPECT_TRUE(std::fabs(play) < 1e-9 || std::fabs(play - kPlay) < 1e-9) << "pause at " << at << ": " << play;
        run.ring.ctrl = MotionCmd::CtrlPauseEnd;
        ASSERT_EQ(run.Go(), MotionCmd::StateFinish) << "pause at " << at;
        const std::vector<Pos> pts = run.Moves();
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(pts.back()[i], end[i], 1e-12) << "pause at " << at;
        ExpectMotorsWithinLimits(Motors(corners[0].data()), pts, "paused near a reversal");
        EXPECT_NEAR(run.planner.backlashPlay(kMotorB), kPlay, 1e-9) << "pause at " << at;
    }
}

}  // namespace
