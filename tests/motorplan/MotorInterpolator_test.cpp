// The motor-space interpolator driven as the planner drives it: axis points in,
// one motor position per cycle out; per-motor limits checked from the output.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>
#include "motion/planner/PlannerSettings.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Bipod.h"
#include "kinematics/Kinematics_HBot.h"
#include "kinematics/Kinematics_RotaryC.h"
#include "kinematics/Kinematics_Trivial.h"
#include "motion/motorplan/MotorInterpolator.h"

namespace {

using Vec9 = MotorInterpolator::Vec9;
constexpr double kCycle = 0.001;

class MotorPlan : public ::testing::Test
{
public:
    struct Peaks { Vec9 speed {}; Vec9 accel {}; };

protected:
    MotorInterpolator* m = new MotorInterpolator();
    /// The motor planner's input record.
    PlannerSettings settings;

    void SetUp() override
    {
        m->settings = &settings;
        PlannerSettings& s = settings;
        s.cycleTime = kCycle;
        for (int i = 0; i < 9; ++i)
        {
            s.motorMaxSpeed[i] = 40;
            s.motorMaxAcceleration[i] = 400;
            s.motorMaxDeceleration[i] = 400;
        }
        Use(new Kinematics_Trivial());
    }
    void TearDown() override
    {
        KinematicsInstanceReplace(nullptr);
        delete m;
    }
    static void Use(KinematicsBase* k) { KinematicsInstanceReplace(k); }

    static Vec9 Motors(const Vec9& axes)
    {
        Vec9 out {};
        EXPECT_TRUE(KinematicsInstance->Inverse(axes.data(), out.data()));
        return out;
    }

    void Start(const Vec9& axes)
    {
        m->Init();
        // Every record counts as planned: points are released as they come.
        m->stopRef = { INT_MAX, INT_MAX, 0 };
        const Vec9 motors = Motors(axes), values {};
        const int ref[2] = { 0, 0 };
        m->addInitialPoint(motors.data(), values.data(), ref, 0);
    }

    // Ends the window and steps it, collecting one motor position per cycle
    // and the final one.
    void StepWindow(int planMode, std::vector<Vec9>& out)
    {
        m->index -= 1;
        m->firstInterval = false;
        m->planMode = planMode;
        m->CalcEndVelocity();
        m->index = 0;
        m->timeTotal = 0;
        int guard = 0;
        while (m->IncreaseInterpolationInterval() && ++guard < 10000000)
            if (m->Interpolate()) out.push_back(m->baseMotor);
        out.push_back(m->baseMotor);
    }

    // Feeds the axis points (the first is the start), ending a window in
    // motion whenever the window is full; returns the motor positions sent.
    std::vector<Vec9> Run(const std::vector<Vec9>& axes, int* windows = nullptr)
    {
        std::vector<Vec9> out;
        Start(axes[0]);
        int count = 1;
        const Vec9 values {};
        for (size_t k = 1; k < axes.size(); ++k)
        {
            if (m->WindowFull())
            {
                StepWindow(3, out);
                m->ReSet();
                ++count;
            }
            const int ref[2] = { static_cast<int>(k), 0 };
            if (m->AnalyzeNewPoint(axes[k].data(), values.data(), ref, 0)) break;
        }
        StepWindow(2, out);
        if (windows != nullptr) *windows = count;
        return out;
    }

    // Largest per-motor speed and acceleration seen in the output cycles.
    static Peaks Measure(const std::vector<Vec9>& out)
    {
        Peaks p;
        for (size_t k = 1; k + 1 < out.size(); ++k)
            for (int i = 0; i < 9; ++i)
            {
                const double v = (out[k][i] - out[k - 1][i]) / kCycle;
                p.speed[i] = std::max(p.speed[i], std::fabs(v));
                if (k >= 2)
                {
                    const double before = (out[k - 1][i] - out[k - 2][i]) / kCycle;
                    p.accel[i] = std::max(p.accel[i], std::fabs(v - before) / kCycle);
                }
            }
        return p;
    }
};

// A path of axis points at `speed` (units per second) through the corners.
std::vector<Vec9> Path(const std::vector<Vec9>& corners, double speed)
{
    std::vector<Vec9> pts { corners[0] };
    for (size_t c = 1; c < corners.size(); ++c)
    {
        double len = 0;
        for (int i = 0; i < 9; ++i) len += (corners[c][i] - corners[c - 1][i]) * (corners[c][i] - corners[c - 1][i]);
        len = std::sqrt(len);
        const int steps = std::max(1, static_cast<int>(std::ceil(len / (speed * kCycle))));
        for (int s = 1; s <= steps; ++s)
        {
            Vec9 p {};
            for (int i = 0; i < 9; ++i) p[i] = corners[c - 1][i] + (corners[c][i] - corners[c - 1][i]) * s / steps;
            pts.push_back(p);
        }
    }
    return pts;
}

Vec9 XY(double x, double y, double c = 0) { Vec9 v {}; v[0] = x; v[1] = y; v[5] = c; return v; }

void ExpectWithinLimits(const PlannerSettings& settings, const MotorPlan::Peaks& p, const char* what)
{
    const PlannerSettings& s = settings;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_LE(p.speed[i], s.motorMaxSpeed[i] * (1 + 1e-6)) << what << " motor " << i;
        // One cycle of the output may hold the end of one interval and the
        // start of the next: a corner's change of direction and the speed
        // change beside it can share it, hence twice the limit.
        EXPECT_LE(p.accel[i], 2 * s.motorMaxAcceleration[i] * (1 + 1e-6)) << what << " motor " << i;
    }
}

TEST_F(MotorPlan, HBotProgramKeepsEveryMotorWithinItsLimitsAndLandsExactly)
{
    Use(new Kinematics_HBot());
    // The axis planner asks for 50/s; on a diagonal one H-bot motor would need 100/s.
    const std::vector<Vec9> axes = Path({ XY(0, 0), XY(20, 0), XY(30, 10), XY(30, 25), XY(0, 0) }, 50);
    const std::vector<Vec9> out = Run(axes);
    ASSERT_GT(out.size(), 100u);
    ExpectWithinLimits(settings, Measure(out), "H-bot");
    const Vec9 end = Motors(axes.back());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out.back()[i], end[i]) << i;
    // The motion really was slowed where a motor needed it, not only at the ends.
    EXPECT_GT(Measure(out).speed[0], 30.0);
}

TEST_F(MotorPlan, RotaryTableProgramKeepsEveryMotorWithinItsLimitsAndLandsExactly)
{
    Use(new Kinematics_RotaryC());
    settings.motorMaxSpeed[5] = 90;        // degrees per second
    settings.motorMaxAcceleration[5] = 900;
    settings.motorMaxDeceleration[5] = 900;
    // Far from the table's centre a turn of C sweeps X and Y fast.
    const std::vector<Vec9> axes = Path({ XY(60, 0, 0), XY(60, 0, 45), XY(40, 10, 90), XY(40, 10, 0) }, 30);
    const std::vector<Vec9> out = Run(axes);
    ASSERT_GT(out.size(), 100u);
    ExpectWithinLimits(settings, Measure(out), "rotary table");
    const Vec9 end = Motors(axes.back());
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(out.back()[i], end[i], 1e-12) << i;
}

TEST_F(MotorPlan, AProgramLongerThanTheWindowRunsInSeveralWindowsAndLandsExactly)
{
    settings.motorMaxSpeed[0] = 100;
    const std::vector<Vec9> axes = Path({ XY(0, 0), XY(260, 0), XY(255, 3) }, 1.0);
    ASSERT_GT(axes.size(), static_cast<size_t>(2 * MotorInterpolator::kWindowSize));
    int windows = 0;
    const std::vector<Vec9> out = Run(axes, &windows);
    EXPECT_GE(windows, 3);
    EXPECT_FALSE(m->WindowOverflow());
    EXPECT_EQ(out.back()[0], 255);
    EXPECT_EQ(out.back()[1], 3);
    ExpectWithinLimits(settings, Measure(out), "long program");
    // Windows join in motion: no rest between them on the straight part.
    int rests = 0;
    for (size_t k = 1; k < out.size() / 2; ++k) rests += out[k][0] == out[k - 1][0] ? 1 : 0;
    EXPECT_LE(rests, 2);
}

TEST_F(MotorPlan, PointsPastAFullWindowAreRefusedNeverWrittenBeyondIt)
{
    Start(XY(0, 0));
    const Vec9 values {};
    bool refused = false;
    for (int k = 1; k < MotorInterpolator::kWindowSize + 50 && ! refused; ++k)
    {
        const Vec9 p = XY(k * 0.001, 0);
        const int ref[2] = { k, 0 };
        refused = m->AnalyzeNewPoint(p.data(), values.data(), ref, 0);
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(m->WindowOverflow());
    EXPECT_LE(m->index, MotorInterpolator::kWindowSize - MotorInterpolator::kWindowReserve);
    EXPECT_EQ(m->pointVel[m->lastIndex], 0.0) << "the motion ends at rest on the last point kept";
}

TEST_F(MotorPlan, AMotorReversingGetsABacklashPairAndEveryLaterPointTheOffset)
{
    settings.motorBacklashType = 2;
    settings.motorBacklash[0] = 0.1;
    const std::vector<Vec9> axes = Path({ XY(0, 0), XY(2, 1), XY(1, 2), XY(0.5, 2.5) }, 20);
    Start(axes[0]);
    const Vec9 values {};
    for (size_t k = 1; k < axes.size(); ++k)
    {
        const int ref[2] = { static_cast<int>(k), 0 };
        ASSERT_FALSE(m->AnalyzeNewPoint(axes[k].data(), values.data(), ref, 0));
    }
    // The window: the reversal point c, the half and full offset points, then
    // the new point shifted.
    int pairs = 0;
    for (int a = 2; a + 1 <= m->lastIndex; ++a)
    {
        const Vec9& c = m->pointMotor[a - 1];
        const Vec9& half = m->pointMotor[a];
        const Vec9& full = m->pointMotor[a + 1];
        if (std::fabs(half[0] - (c[0] - 0.05)) < 1e-12 && std::fabs(full[0] - (c[0] - 0.1)) < 1e-12 && half[1] == c[1] && full[1] == c[1])
        {
            ++pairs;
            EXPECT_EQ(m->pointVel[a - 1], 0.0) << "the move before the pair ends at rest";
            EXPECT_EQ(m->pointVel[a + 1], 0.0);
            EXPECT_NEAR(m->pointVel[a], 40.0, 1e-9) << "the middle runs as fast as the motor allows";
        }
    }
    EXPECT_EQ(pairs, 1);
    std::vector<Vec9> out;
    StepWindow(2, out);
    ExpectWithinLimits(settings, Measure(out), "backlash");
    EXPECT_NEAR(out.back()[0], 0.5 - 0.1, 1e-12) << "the motor moving negative is commanded the play lower";
    EXPECT_NEAR(out.back()[1], 2.5, 1e-12);
}

TEST_F(MotorPlan, TurningBackRightAfterAPairTakesItOutInsteadOfAddingASecond)
{
    settings.motorBacklashType = 2;
    settings.motorBacklash[0] = 0.1;
    Start(XY(0, 0));
    const Vec9 values {};
    const std::vector<Vec9> pts = { XY(1, 0), XY(2, 0), XY(1.5, 0.5), XY(2.5, 1) };
    for (size_t k = 0; k < pts.size(); ++k)
    {
        const int ref[2] = { static_cast<int>(k + 1), 0 };
        ASSERT_FALSE(m->AnalyzeNewPoint(pts[k].data(), values.data(), ref, 0));
    }
    // start, 1, 2, [pair removed], 1.5 and 2.5 back on the former offset.
    EXPECT_EQ(m->index, 5);
    EXPECT_NEAR(m->pointMotor[3][0], 1.5, 1e-12);
    EXPECT_NEAR(m->pointMotor[4][0], 2.5, 1e-12);
    for (double b : m->backlashShift) EXPECT_NEAR(b, 0.0, 1e-12);
}

TEST_F(MotorPlan, BacklashTypeOneComesToRestAtTheReversalWithoutInsertingPoints)
{
    settings.motorBacklashType = 1;
    settings.motorBacklash[1] = 0.2;
    Start(XY(0, 0));
    const Vec9 values {};
    const std::vector<Vec9> pts = { XY(0, 1), XY(0, 2), XY(1, 1.5) };
    for (size_t k = 0; k < pts.size(); ++k)
    {
        const int ref[2] = { static_cast<int>(k + 1), 0 };
        ASSERT_FALSE(m->AnalyzeNewPoint(pts[k].data(), values.data(), ref, 0));
    }
    EXPECT_EQ(m->pointVel[2], 0.0);
    EXPECT_EQ(m->pointMotor[3][1], 1.5) << "no offset applied with type 1";
    EXPECT_GE(m->index, 4);
}

struct ZeroLimitCase { const char* what; int zeroMotor; };

TEST_F(MotorPlan, AZeroPerMotorLimitMeansNoLimitForEveryMotorAlike)
{
    // A right-angle corner from +X to +Y: both motors change speed there.
    for (const ZeroLimitCase& c : { ZeroLimitCase { "X unlimited", 0 }, ZeroLimitCase { "Y unlimited", 1 } })
    {
        SetUp();
        settings.motorMaxAcceleration[c.zeroMotor] = 0;
        settings.motorMaxDeceleration[c.zeroMotor] = 0;
        Start(XY(0, 0));
        const Vec9 values {};
        const std::vector<Vec9> pts = { XY(0.01, 0), XY(0.02, 0), XY(0.02, 0.01), XY(0.02, 0.02) };
        for (size_t k = 0; k < pts.size(); ++k)
        {
            const int ref[2] = { static_cast<int>(k + 1), 0 };
            m->AnalyzeNewPoint(pts[k].data(), values.data(), ref, 0);
        }
        // The corner is limited by the other motor alone: 400 * 0.001 / 1.
        EXPECT_NEAR(m->pointVel[2], 0.4, 1e-9) << c.what;
    }
}

TEST_F(MotorPlan, APointTheKinematicsCannotReachEndsTheWindowAtRestBeforeIt)
{
    Use(new Kinematics_Bipod());
    Start(XY(50, 50));
    const Vec9 values {};
    const int ref1[2] = { 1, 0 }, ref2[2] = { 2, 0 };
    const Vec9 ok = XY(50, 49.99), above = XY(50, -1);
    EXPECT_FALSE(m->AnalyzeNewPoint(ok.data(), values.data(), ref1, 0));
    EXPECT_TRUE(m->AnalyzeNewPoint(above.data(), values.data(), ref2, 0));
    EXPECT_TRUE(m->UnreachableHit());
    EXPECT_EQ(m->lastIndex, 1);
    EXPECT_EQ(m->pointVel[1], 0.0);
    for (double v : m->pointMotor[1]) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(MotorPlan, AMotorTravelLimitClipsThePointAndStopsThere)
{
    settings.motorLimitPosAct[0] = 1;
    settings.motorLimitPos[0] = 5;
    settings.motorLimitNegAct[0] = 1;
    settings.motorLimitNeg[0] = -5;
    const std::vector<Vec9> out = Run(Path({ XY(0, 0), XY(8, 4) }, 20));
    EXPECT_NEAR(out.back()[0], 5.0, 1e-12);
    EXPECT_NEAR(out.back()[1], 2.5, 1e-12) << "clipped back along the segment";
}

TEST_F(MotorPlan, ANewProgramStartsWithNothingReleased)
{
    m->stopRef = { 40, 2, 0 };
    m->Init();
    EXPECT_EQ(m->stopRef.slot, -1);
    EXPECT_EQ(m->stopRef.exIndex, -1);
}

TEST_F(MotorPlan, PointsAreReleasedInRingOrderAfterTheRingHasWrapped)
{
    // A ring of eight slots whose oldest record sits in slot 6: the records
    // follow as 6, 7, 0, 1, 2, and the planner has finished planning up to slot 1.
    Start(XY(0, 0));
    m->ringSize = 8;
    m->ringOldest = 6;
    m->pointRef[0].slot = 6;
    m->stopRef = { 1, 0, 0 };
    const Vec9 values {};
    const int slots[] = { 6, 7, 0, 1, 2, 2 };
    std::vector<int> lastAfter;
    for (int k = 0; k < 6; ++k)
    {
        const Vec9 p = XY(0.01 * (k + 1), 0);
        const int ref[2] = { slots[k], 0 };
        m->AnalyzeNewPoint(p.data(), values.data(), ref, 0);
        lastAfter.push_back(m->lastIndex);
    }
    EXPECT_EQ(lastAfter, (std::vector<int> { 1, 2, 3, 4, 4, 4 })) << "slot 2 lies after slot 1, slot 6 before it";

    // A release reference past the ring's end releases everything.
    m->stopRef = { INT_MAX, INT_MAX, 0 };
    EXPECT_TRUE(m->Released({ 2, 3, 0 }));
    m->stopRef = {};
    EXPECT_FALSE(m->Released({ 6, 0, 0 }));
}

}  // namespace
