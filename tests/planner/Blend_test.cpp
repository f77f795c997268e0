// Corner blending: which corners are rounded, the radius, and the arc written
// into the two records, checked from the points the planner would produce.
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <string>
#include "PlannerFixture.h"
#include "motion/planner/Blend.h"

using namespace PlannerTest;

namespace
{
/// Two lines in XY meeting at (10, 0) with the given corner angle (the turn
/// between the directions), the second one `outLength` long.
struct Corner
{
    MotionCmd::Data a, b;
};

// The incoming line runs along +X and its start moves with inLength, so the corner stays at (10,
// 0). With turn pi/2 and outLength 2 the second line ends at (10, 2).
Corner MakeCorner(double turn, double inLength = 10.0, double outLength = 10.0, double speed = 100.0)
{
    Corner c{ Line(XYZ(10.0 - inLength, 0), XYZ(10, 0), speed),
              Line(XYZ(10, 0), XYZ(10 + outLength * std::cos(turn), outLength * std::sin(turn)), speed) };
    for (int g = 0; g < 3; ++g) c.a.move.angleToNext[g] = CornerAngle(c.a, c.b, g);
    return c;
}

// The blend keeps a pointer to Record(), not a copy, so limits a test sets there before
// AnalyzePoints still count. One tolerance goes to each group.
Blend MakeBlend(double tol)
{
    Blend b;
    b.settings = &Record();
    for (double& t : b.blendTolerance) t = tol;
    return b;
}

double DistanceToSegment(const double* p, const double* s0, const double* s1)
{
    double d[3], w[3];
    double dd = 0, wd = 0;
    for (int k = 0; k < 3; ++k)
    {
        d[k] = s1[k] - s0[k];
        w[k] = p[k] - s0[k];
        dd += d[k] * d[k];
        wd += w[k] * d[k];
    }
    // The clamp makes a point beyond an end measure to that end: for (0,0)-(10,0) and p = (12,0),
    // t is 1.2, cut to 1, and the distance is 2. A segment of zero length takes t = 0 and measures
    // to its start.
    const double t = dd > 0 ? std::max(0.0, std::min(1.0, wd / dd)) : 0.0;
    double r = 0;
    for (int k = 0; k < 3; ++k) r += (w[k] - t * d[k]) * (w[k] - t * d[k]);
    return std::sqrt(r);
}

/// Points of a blend half-arc of group 0 the way the planner produces them:
/// centre + R * (inverse rotation) * (cos, sin, 0).
std::vector<std::array<double, 3>> HalfArc(const double* centre, const double* normal, double R,
                                           double from, double sweep, int steps = 50)
{
    double rot[9][3], inv[9][3];
    // CalcRotation takes three normals at once and stacks three 3x3 blocks. Only group 0 is read
    // below, so the other two get +Z, whose rotation is the identity.
    double n[9] = { normal[0], normal[1], normal[2], 0, 0, 1, 0, 0, 1 };
    Blend::CalcRotation(n, rot);
    Blend::CalcInvRotation(rot, inv);
    std::vector<std::array<double, 3>> pts;
    for (int i = 0; i <= steps; ++i)
    {
        // Both ends are included (steps + 1 points), so front() and back() can be compared with
        // the points stored in the records.
        const double t = from + sweep * i / steps;
        const double local[3] = { std::cos(t), std::sin(t), 0.0 };
        std::array<double, 3> p{};
        for (int r = 0; r < 3; ++r)
            p[r] = centre[r] + R * (inv[r][0] * local[0] + inv[r][1] * local[1] + inv[r][2] * local[2]);
        pts.push_back(p);
    }
    return pts;
}

double Dist(const double* p, const double* q) { return Blend::GetDistance(p, q); }
}

TEST(BlendMath, DeltaAngleSgnAndRotation)
{
    // The result is a2 - a1 brought to the short way round: from 3 to -3 is -6 + 2 pi = 0.283. An
    // exact half turn comes back with its sign reversed.
    struct { double a1, a2, want; } cases[] = {
        { 0.0, 3 * kPi / 2, -kPi / 2 }, { 0.0, kPi, -kPi }, { 0.0, -kPi, kPi },
        { 3.0, -3.0, 2 * kPi - 6.0 }, { 0.0, 1e9, std::remainder(1e9, 2 * kPi) },
    };
    for (auto& c : cases) EXPECT_NEAR(Blend::DeltaAngle(c.a1, c.a2), c.want, 1e-6) << c.a1 << " " << c.a2;
    EXPECT_TRUE(std::isnan(Blend::DeltaAngle(0.0, NAN)));
    EXPECT_TRUE(std::isinf(Blend::DeltaAngle(0.0, INFINITY)));   // returns instead of looping
    EXPECT_EQ(Blend::Sgn(0.0), 1.0);
    EXPECT_EQ(Blend::Sgn(-0.0), 1.0);
    EXPECT_EQ(Blend::Sgn(NAN), -1.0);

    // Each normal is turned into +Z; for +Z the rotation is the identity.
    const double normals[][3] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 0.6, 0.8 }, { -0.48, 0.6, 0.64 } };
    for (auto& nn : normals)
    {
        double n[9] = { nn[0], nn[1], nn[2], 0, 0, 1, 0, 0, 1 };
        double R[9][3], inv[9][3], out[9], back[9];
        Blend::CalcRotation(n, R);
        // Turning the normal to +Z and back through the inverse must give the same vector, which
        // checks both matrices as a pair. The normals are of unit length; otherwise out[2] could
        // not be 1.
        Blend::Rotate(n, R, out);
        EXPECT_NEAR(out[0], 0.0, 1e-12);
        EXPECT_NEAR(out[1], 0.0, 1e-12);
        EXPECT_NEAR(out[2], 1.0, 1e-12);
        Blend::CalcInvRotation(R, inv);
        Blend::Rotate(out, inv, back);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], nn[k], 1e-12);
    }
    double n[9], u[9] = { 1, 0, 0, 0, 1, 0, 1, 0, 0 }, v[9] = { 0, 1, 0, 1, 0, 0, 2, 0, 0 };
    Blend::CalcNorm(u, v, n);
    EXPECT_DOUBLE_EQ(n[2], 1.0);      // x cross y
    EXPECT_DOUBLE_EQ(n[5], 1.0);      // y cross x = -z, turned to +z
    EXPECT_EQ(n[6] * n[6] + n[7] * n[7] + n[8] * n[8], 0.0);   // parallel: zero vector
}

TEST(BlendMath, ReversalAngleSearchStaysInsideItsList)
{
    SettingsScope settings;
    Blend b;
    b.settings = &Record();
    ASSERT_TRUE(b.CalcBacklashAngleArray(nullptr));
    // The reversals lie a quarter turn apart. An angle already on one moves on to the next, so 0
    // forwards gives pi/2. Angles outside one turn are reduced first: 7.0 is 0.717 past a full
    // turn and also gives pi/2.
    struct { double angle, dir, want; } cases[] = {
        { 0.1, 1, kPi / 2 }, { 0.1, -1, 0.0 }, { 0.0, 1, kPi / 2 }, { 0.0, -1, -kPi / 2 },
        { kPi / 2, -1, 0.0 }, { kPi, 1, 3 * kPi / 2 }, { kPi, -1, kPi / 2 }, { -2.0, -1, -kPi },
        { -2.0, 1, -kPi / 2 }, { 3 * kPi / 2, 1, 0.0 }, { 7.0, 1, kPi / 2 },
        // From just above -pi searching backwards the next reversal is a
        // quarter turn on, at pi/2 (= -3pi/2): the search wraps round the list.
        { -kPi + 1e-11, -1, kPi / 2 },
    };
    for (auto& c : cases)
    {
        const double got = b.FindBacklashAngle(c.angle, c.dir);
        // Comparing through DeltaAngle lets answers a full turn apart count as equal, such as 2 pi
        // and 0.
        EXPECT_NEAR(Blend::DeltaAngle(got, c.want), 0.0, 1e-12) << c.angle << " dir " << c.dir << " got " << got;
    }
    EXPECT_EQ(b.FindBacklashAngle(NAN, 1), 0.0);
    Record().motionKinematicsId = 2;
    // A fresh object is needed because the first one already holds a filled list. With no list the
    // search must still return, and gives 0.
    Blend other;
    other.settings = &Record();
    EXPECT_FALSE(other.CalcBacklashAngleArray(nullptr));
    EXPECT_EQ(other.FindBacklashAngle(1.0, 1), 0.0);
}

TEST(BlendDecision, JoinAndBreakThresholds)
{
    SettingsScope settings;
    PlannerSettings& s = Record();
    const double join = 0.2, brk = 2.0;
    for (int g = 0; g < 3; ++g)
    {
        s.motionJoinAngle[g] = join;
        s.motionBreakAngle[g] = brk;
    }
    // Turns 0.0005 from a threshold are refused and those 0.0015 away are blended, so the margin
    // has to lie between the two. With join 0.2, a turn of 0.2005 stays sharp and 0.2015 is
    // rounded.
    struct { double turn; double tol; bool blended; } cases[] = {
        { join + 0.0005, 1.5, false },   // within the join margin: a straight-through joint
        { join + 0.0015, 1.5, true },
        { 1.0, 1.5, true },
        { brk - 0.0015, 1.5, true },
        { brk - 0.0005, 1.5, false },    // too sharp: the machine stops
        { 1.0, 0.0, false },             // tolerance 0 never blends
        { 1.0, 5e-11, false },
        { 1.0, NAN, false },             // a tolerance that is not a number blends nothing
    };
    for (auto& c : cases)
    {
        Corner k = MakeCorner(c.turn);
        Blend b = MakeBlend(c.tol);
        b.AnalyzePoints(&k.a, &k.b);
        EXPECT_EQ(b.groupBlend[0] != 0, c.blended) << "turn " << c.turn << " tol " << c.tol;
        EXPECT_EQ(k.a.move.exitRadius[0] > 0, c.blended);
        EXPECT_TRUE(std::isfinite(k.a.move.position[0]) && std::isfinite(k.b.move.length[0]));
        // Exact equality is meant: a refused corner must leave the programmed end point untouched,
        // while a blended one pulls it back along the line.
        if (!c.blended) { EXPECT_EQ(k.a.move.position[0], 10.0); }
    }
}

TEST(BlendDecision, OneGroupTooSharpKeepsTheWholeCornerSharp)
{
    SettingsScope settings;
    // XYZ turns 90 degrees, the rotary group reverses.
    MotionCmd::Data a = Line(Vec9{ 0, 0, 0, 0, 0, 0, 0, 0, 0 }, Vec9{ 10, 0, 0, 10, 0, 0, 0, 0, 0 });
    MotionCmd::Data b = Line(Vec9{ 10, 0, 0, 10, 0, 0, 0, 0, 0 }, Vec9{ 10, 10, 0, 0, 0, 0, 0, 0, 0 });
    for (int g = 0; g < 3; ++g) a.move.angleToNext[g] = CornerAngle(a, b, g);
    Blend blend = MakeBlend(1.5);
    blend.AnalyzePoints(&a, &b);
    for (int g = 0; g < 3; ++g) EXPECT_EQ(blend.groupBlend[g], 0);
    EXPECT_EQ(a.move.exitLength[0], 0.0);
    EXPECT_EQ(a.move.position[0], 10.0);
}

TEST(BlendRadius, ToleranceRoomAndSpeed)
{
    SettingsScope settings;
    PlannerSettings& s = Record();
    // A right-angle corner: T = R, and the tolerance whose radius is r is
    // r (1 - sin 45) / sin 45.
    const double s45 = std::sin(kPi / 4);
    // The arc's centre lies r / sin 45 from the corner, and the arc passes r nearer. For r = 5
    // that leaves a tolerance of 7.071 - 5 = 2.071.
    auto tolFor = [&](double r) { return r * (1 - s45) / s45; };
    struct Case
    {
        const char* name;
        // tolRadius is the radius the tolerance alone would give, R the one left after line
        // lengths and speed have had their say. Speed 100 with acceleration 1000 needs 100 * 100 /
        // 1000 = 10, so 20 shrinks to 10, but 5 stays since shrinking it would only slow the arc.
        // An acceleration of 0 sets no limit.
        double tolRadius, inLen, outLen, speed, acc, dec, R;
    } cases[] = {
        { "tolerance radius", 1.5 * s45 / (1 - s45), 100, 100, 100, 0, 0, 1.5 * s45 / (1 - s45) },
        { "short outgoing line gives half of it", 5, 100, 2, 100, 0, 0, 1.0 },
        { "short incoming line gives three quarters", 5, 2, 100, 100, 0, 0, 1.5 },
        { "full speed tightens the radius", 20, 100, 100, 100, 1000, 1000, 10.0 },
        { "a radius too small for full speed is kept", 5, 100, 100, 100, 1000, 1000, 5.0 },
        // The planner drives the arc at most at sqrt(R * min(acc, dec)).
        { "the smaller of acceleration and deceleration", 40, 100, 100, 100, 1000, 500, 20.0 },
        { "per-axis acceleration below the path limit", 40, 100, 100, 100, 1000, 1000, 20.0 },
    };
    for (const Case& c : cases)
    {
        s.motionMaxAcceleration = c.acc;
        s.motionMaxDeceleration = c.dec;
        // The row is recognised by its name, so renaming it changes what is tested. Its 500 on
        // axis 1 raises the radius needed for full speed from 10 to 20.
        const bool perAxis = std::string(c.name).find("per-axis") != std::string::npos;
        for (int k = 0; k < 9; ++k) s.motorMaxAcceleration[k] = perAxis && k == 1 ? 500.0 : 0.0;
        Corner k = MakeCorner(kPi / 2, c.inLen, c.outLen, c.speed);
        Blend b = MakeBlend(tolFor(c.tolRadius));
        b.AnalyzePoints(&k.a, &k.b);
        EXPECT_NEAR(b.blendRadius[0], c.R, 1e-9) << c.name;
        EXPECT_NEAR(b.tangentLength[0], c.R, 1e-9) << c.name;
        const double minAcc = perAxis ? 500.0 : std::min(c.acc, c.dec);
        // Only rows where speed tightened the radius must pass at full speed: sqrt(10 * 1000) =
        // 100. The row that keeps 5 reaches only sqrt(5000) = 70.7 and is left out.
        if (c.acc > 0 && c.R < c.tolRadius)
        {
            EXPECT_GE(std::sqrt(b.blendRadius[0] * minAcc), c.speed - 1e-9)
                << c.name << ": the tightened blend must let the programmed speed pass";
        }
    }
}

TEST(BlendGeometry, ArcStaysWithinToleranceAndJoinsBothMoves)
{
    SettingsScope settings;
    const double tol = 0.5;
    const double turns[] = { 0.05, 0.3, kPi / 4, kPi / 2, 2.0, 2.3 };
    for (double turn : turns)
        for (double outLen : { 100.0, 3.0, 0.4 })
        {
            Corner k = MakeCorner(turn, 10.0, outLen);
            // AnalyzePoints shortens both records in place, so the programmed lines are copied
            // first; the distances below are measured to them.
            const MotionCmd::Data a0 = k.a, b0 = k.b;
            Blend b = MakeBlend(tol);
            b.AnalyzePoints(&k.a, &k.b);
            ASSERT_EQ(b.groupBlend[0], 1) << turn;
            const MotionCmd::Data::MovePayload& ma = k.a.move;
            const MotionCmd::Data::MovePayload& mb = k.b.move;
            const double R = ma.exitRadius[0];
            const auto first = HalfArc(ma.exitCenter, ma.exitNormal, R, ma.exitStartAngle[0], ma.exitSweep[0]);
            const auto second = HalfArc(mb.entryCenter, mb.entryNormal, R, mb.entryStartAngle[0], mb.entrySweep[0]);
            // Continuous: a's main segment end -> exit point -> b's entry point.
            EXPECT_NEAR(Dist(first.front().data(), ma.position), 0.0, 1e-9);
            EXPECT_NEAR(Dist(first.back().data(), ma.exitPoint), 0.0, 1e-9);
            EXPECT_NEAR(Dist(second.front().data(), ma.exitPoint), 0.0, 1e-9);
            EXPECT_NEAR(Dist(second.back().data(), mb.entryPoint), 0.0, 1e-9);
            double worst = 0.0;
            for (const auto* half : { &first, &second })
                for (const auto& p : *half)
                {
                    // The nearer line counts. At a right angle the arc's middle is R (1 - cos 45)
                    // from either line, 0.354 for R = 1.207, although it is 0.5 from the corner
                    // itself.
                    const double d = std::min(DistanceToSegment(p.data(), a0.move.startPosition, a0.move.position),
                                              DistanceToSegment(p.data(), b0.move.startPosition, b0.move.position));
                    worst = std::max(worst, d);
                }
            EXPECT_LE(worst, tol + 1e-9) << "turn " << turn << " out " << outLen;
            // Path lengths: what the main segments lost is what the arc covers.
            EXPECT_NEAR(ma.length[0], 10.0 - b.tangentLength[0], 1e-9);
            EXPECT_NEAR(mb.length[0], outLen - b.tangentLength[0], 1e-9);
            // The two halves together turn through the whole corner angle. At pi/2 that is 1.571
            // R, shorter than the 2 R cut from the lines.
            EXPECT_NEAR(ma.exitLength[0] + mb.entryLength[0], R * turn, 1e-9);
            // The arc is tangent to both lines, so no corner is left at this joint.
            EXPECT_EQ(ma.angleToNext[0], 0.0);
            // An outgoing line of 0.4 gives up at most 0.2, so at least half of it remains after
            // the arc.
            EXPECT_LE(b.tangentLength[0], 0.5 * outLen + 1e-12);
        }
}

TEST(BlendGeometry, RotaryGroupIsBlendedInItsOwnSpace)
{
    SettingsScope settings;
    MotionCmd::Data a = Line(Vec9{ 0, 0, 0, 0, 0, 0, 0, 0, 0 }, Vec9{ 0, 0, 0, 30, 0, 0, 0, 0, 0 });
    // Value 3 stops at 30 and value 4 starts, a right angle within group 1. XYZ stands still, so
    // group 0 has nothing to round.
    MotionCmd::Data b = Line(Vec9{ 0, 0, 0, 30, 0, 0, 0, 0, 0 }, Vec9{ 0, 0, 0, 30, 30, 0, 0, 0, 0 });
    for (int g = 0; g < 3; ++g) a.move.angleToNext[g] = CornerAngle(a, b, g);
    Blend blend = MakeBlend(1.5);
    blend.AnalyzePoints(&a, &b);
    EXPECT_EQ(blend.groupBlend[0], 0);
    ASSERT_EQ(blend.groupBlend[1], 1);
    // The arc midpoint lies exactly the tolerance from the programmed corner.
    const double corner[3] = { 30, 0, 0 };
    EXPECT_NEAR(Dist(a.move.exitPoint + 3, corner), 1.5, 1e-9);
    EXPECT_EQ(a.move.exitLength[0], 0.0);
}
