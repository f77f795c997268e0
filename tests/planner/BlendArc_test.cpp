// Corner blending next to arcs: the blend circle touches the line and the arc
// (or both arcs), the arcs are shortened to it, and the path stays within the
// tolerance of the programmed corner.
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include "PlannerFixture.h"

using namespace PlannerTest;

namespace
{
using P3 = std::array<double, 3>;

// Shortest distance from a point to a programmed move. An arc is measured in X and Y alone, so
// this suits arcs in the XY plane; a line is measured in all three axes as a bounded segment, not
// as an endless line.
double DistanceToMove(const P3& p, const MotionCmd::Data& r)
{
    const MotionCmd::Data::MovePayload& m = r.move;
    if (r.type == MotionCmd::MoveArc)
    {
        const double dx = p[0] - m.center[0], dy = p[1] - m.center[1];
        const double d = Blend::DeltaAngle(m.angleStart, std::atan2(dy, dx));
        // Turns the angle from the arc's start into the angle travelled in the arc's own
        // direction, so its sign matches the sweep. For a clockwise arc from pi sweeping -pi/2, a
        // point 0.1 past the start on the wrong side gives 0.1 - 2 pi, about -6.18, which exceeds
        // the sweep and counts as off the arc.
        double along = m.angle >= 0 ? (d < 0 ? d + 2 * kPi : d) : (d > 0 ? d - 2 * kPi : d);
        if (std::fabs(along) <= std::fabs(m.angle) + 1e-12)
            return std::fabs(std::hypot(dx, dy) - m.radius);
        // Beyond the sweep the nearest point is one of the two ends. A point that rounding puts
        // just before the start also lands here, with practically the same result.
        double best = 1e300;
        for (double a : { m.angleStart, m.angleStart + m.angle })
            best = std::min(best, std::hypot(p[0] - m.center[0] - m.radius * std::cos(a),
                                             p[1] - m.center[1] - m.radius * std::sin(a)));
        return best;
    }
    double d[3], w[3], dd = 0, wd = 0;
    for (int k = 0; k < 3; ++k)
    {
        d[k] = m.position[k] - m.startPosition[k];
        w[k] = p[k] - m.startPosition[k];
        dd += d[k] * d[k];
        wd += w[k] * d[k];
    }
    // Clamping holds the foot of the perpendicular between the ends; a line of zero length gives
    // the distance to its start instead of dividing by zero.
    const double t = dd > 0 ? std::clamp(wd / dd, 0.0, 1.0) : 0.0;
    return std::hypot(w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]);
}

// Samples half of a blend arc at 65 evenly spaced points. Both ends are included, so front() lies
// at angle `from` and back() at `from + sweep`, which the joining checks rely on.
std::vector<P3> HalfArc(const double* centre, const double* normal, double R, double from, double sweep)
{
    double rot[9][3], inv[9][3];
    // The rotation takes one normal for each of three groups. Only the first is under test; the
    // others are filled with the Z axis, and only the first three rows of the result are read.
    double n[9] = { normal[0], normal[1], normal[2], 0, 0, 1, 0, 0, 1 };
    Blend::CalcRotation(n, rot);
    Blend::CalcInvRotation(rot, inv);
    std::vector<P3> pts;
    for (int i = 0; i <= 64; ++i)
    {
        const double t = from + sweep * i / 64;
        P3 q{};
        // The first two columns of the inverse rotation span the plane of the blend circle, so
        // angles are measured in that plane's own axes, as the start angle and sweep of the record
        // are.
        for (int r = 0; r < 3; ++r) q[r] = centre[r] + R * (inv[r][0] * std::cos(t) + inv[r][1] * std::sin(t));
        pts.push_back(q);
    }
    return pts;
}

P3 ArcPoint(const MotionCmd::Data& r, double angle)
{
    return { r.move.center[0] + r.move.radius * std::cos(angle), r.move.center[1] + r.move.radius * std::sin(angle),
             r.move.center[2] };
}

double Dist(const P3& p, const double* q) { return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]); }

/// The same arc drawn in another plane: its plane coordinates (i1, i2, n)
/// become the axes of that plane (YZ: Y, Z, X).
MotionCmd::Data InPlane(const MotionCmd::Data& xy, int plane)
{
    MotionCmd::Data r = xy;
    r.move.plane = plane;
    // C++ keeps the sign of a remainder, so 3 is added to keep the index in 0..2. Plane -1 gives
    // i1 = 1, i2 = 2, n = 0, and plane 0 leaves the axes as they are.
    const int i1 = (((-plane) % 3) + 3) % 3, i2 = (i1 + 1) % 3, n = (i1 + 2) % 3;
    // Only vectors are permuted. Radius, angles and lengths are relative to the arc's plane and
    // hold in any of them. The source must be an XY arc, since its components are read as plane
    // coordinates.
    for (double* v : { r.move.position, r.move.startPosition, r.move.delta, r.move.dirStart, r.move.dirEnd,
                       r.move.ratio, r.move.center })
    {
        const double x = v[0], y = v[1], z = v[2];
        v[i1] = x;
        v[i2] = y;
        v[n] = z;
    }
    return r;
}

/// A line ending where `arc` starts, arriving along `dir`.
MotionCmd::Data LineInto(const MotionCmd::Data& arc, double dx, double dy, double len)
{
    // The direction need not have unit length but must not be zero. For an arc starting at (0,10),
    // direction (-1,-1) and length 20 put the line's start at about (14.14, 24.14).
    const double* s = arc.move.startPosition;
    const double l = std::hypot(dx, dy);
    return Line(XYZ(s[0] - len * dx / l, s[1] - len * dy / l), XYZ(s[0], s[1]));
}

/// A line leaving where `arc` ends, along `dir`.
MotionCmd::Data LineFrom(const MotionCmd::Data& arc, double dx, double dy, double len)
{
    const double* e = arc.move.position;
    const double l = std::hypot(dx, dy);
    return Line(XYZ(e[0], e[1]), XYZ(e[0] + len * dx / l, e[1] + len * dy / l));
}
}

// Calls the blend directly on pairs of moves, then rebuilds the blend arc from the fields written
// to both records and compares it with the shortened and the original moves.
TEST(BlendArc, CornersWithArcsStayWithinTheToleranceAndJoinSmoothly)
{
    SettingsScope settings;
    const double tol = 0.5;
    struct Case
    {
        const char* name;
        MotionCmd::Data a, b;
        // Expected side of the blend relative to each arc: 0 for a line, -1 inside the circle, 1
        // outside. A corner that turns the same way as the arc puts the blend inside; in the
        // arc-arc case the path turns right, against the first arc and with the second, hence 1
        // and -1.
        int sideIn, sideOut;
    };
    const MotionCmd::Data ccwTop = ArcXY(0, 0, 10, kPi / 2, kPi / 2);          // (0,10) -> (-10,0)
    const MotionCmd::Data ccwBottom = ArcXY(10, 10, 10, -kPi / 2, kPi / 2);    // (10,0) -> (20,10)
    const MotionCmd::Data ccwQuarter = ArcXY(0, 0, 10, 0, kPi / 2);            // (10,0) -> (0,10)
    const MotionCmd::Data cwKink = ArcXY(10, 10, 10, kPi, -kPi / 2);           // (0,10) -> (10,20), heading up
    Case cases[] = {
        { "line then arc, blend outside the circle", LineInto(ccwTop, -1, -1, 20), ccwTop, 0, 1 },
        { "line then arc, blend inside the circle", LineInto(ccwBottom, 1, -1, 20), ccwBottom, 0, -1 },
        { "arc then line turning with the arc: inside", ccwQuarter, LineFrom(ccwQuarter, -1, -1, 20), -1, 0 },
        { "arc then line turning against it: outside", ccwQuarter, LineFrom(ccwQuarter, -1, 1, 20), 1, 0 },
        { "arc then arc", ccwQuarter, cwKink, 1, -1 },
    };
    for (Case& c : cases)
    {
        // AnalyzePoints is called without a planner run, so the corner angle has to be filled in
        // first. The check after it makes sure the case really has a corner.
        c.a.move.angleToNext[0] = CornerAngle(c.a, c.b, 0);
        ASSERT_GT(c.a.move.angleToNext[0], 0.01) << c.name;
        // The blend shortens both moves in place, so the programmed shapes are kept for the
        // tolerance and length comparisons.
        const MotionCmd::Data a0 = c.a, b0 = c.b;
        Blend blend;
        blend.settings = &Record();
        for (double& t : blend.blendTolerance) t = tol;
        blend.AnalyzePoints(&c.a, &c.b);
        ASSERT_EQ(blend.groupBlend[0], 1) << c.name;
        EXPECT_EQ(blend.sideTypeIn, c.sideIn) << c.name;
        EXPECT_EQ(blend.sideTypeOut, c.sideOut) << c.name;
        const MotionCmd::Data::MovePayload& ma = c.a.move;
        const MotionCmd::Data::MovePayload& mb = c.b.move;
        const double R = ma.exitRadius[0];
        ASSERT_GT(R, 0.0) << c.name;
        // Each record holds half of the blend: the exit half on the first move, the entry half on
        // the second. Both use the one radius, and exitPoint is where the second half takes over.
        const auto first = HalfArc(ma.exitCenter, ma.exitNormal, R, ma.exitStartAngle[0], ma.exitSweep[0]);
        const auto second = HalfArc(mb.entryCenter, mb.entryNormal, R, mb.entryStartAngle[0], mb.entrySweep[0]);
        // The shortened moves end and start on the blend arc.
        EXPECT_NEAR(Dist(first.front(), ma.position), 0.0, 1e-9) << c.name;
        EXPECT_NEAR(Dist(second.back(), mb.entryPoint), 0.0, 1e-9) << c.name;
        EXPECT_NEAR(Dist(second.front(), ma.exitPoint), 0.0, 1e-9) << c.name;
        if (c.a.type == MotionCmd::MoveArc)
        {
            EXPECT_NEAR(Dist(ArcPoint(c.a, ma.angleStart + ma.angle), ma.position), 0.0, 1e-9) << c.name;
            EXPECT_NEAR(ma.length[0], ma.radius * std::fabs(ma.angle), 1e-9) << c.name;
            EXPECT_LT(std::fabs(ma.angle), std::fabs(a0.move.angle)) << c.name;
        }
        if (c.b.type == MotionCmd::MoveArc)
        {
            EXPECT_NEAR(Dist(ArcPoint(c.b, mb.angleStart), mb.entryPoint), 0.0, 1e-9) << c.name;
            EXPECT_NEAR(mb.length[0], mb.radius * std::fabs(mb.angle), 1e-9) << c.name;
            EXPECT_LT(std::fabs(mb.angle), std::fabs(b0.move.angle)) << c.name;
            // The second move is trimmed at its start only, so its start angle and sweep change
            // together while their sum stays put.
            EXPECT_NEAR(mb.angleStart + mb.angle, b0.move.angleEnd, 1e-12) << c.name << ": the end stays";
        }
        // Tangent where the blend leaves a and where it joins b.
        double ca[3], cb[3];
        for (int k = 0; k < 3; ++k)
        {
            ca[k] = ma.position[k] - ma.exitCenter[k];
            cb[k] = mb.entryPoint[k] - mb.entryCenter[k];
        }
        // On a tangent joint the radius is at right angles to the direction of travel. Dividing by
        // R leaves the cosine of the angle between them, so the allowance does not depend on the
        // size of the blend.
        EXPECT_NEAR((ca[0] * ma.dirEnd[0] + ca[1] * ma.dirEnd[1]) / R, 0.0, 1e-9) << c.name;
        EXPECT_NEAR((cb[0] * mb.dirStart[0] + cb[1] * mb.dirStart[1]) / R, 0.0, 1e-9) << c.name;
        // Each sample counts by its distance to the nearer of the two original moves, because a
        // point close to one may be far from the other; the largest such distance must stay within
        // the tolerance.
        double worst = 0.0;
        for (const auto* half : { &first, &second })
            for (const P3& p : *half) worst = std::max(worst, std::min(DistanceToMove(p, a0), DistanceToMove(p, b0)));
        EXPECT_LE(worst, tol + 1e-9) << c.name;
        // A blended corner no longer counts as a turn, so its angle is cleared.
        EXPECT_EQ(ma.angleToNext[0], 0.0) << c.name;
    }
}

// A corner qualifies only if both moves lie in one plane and meet at an angle. The cases break one
// condition at a time: a line or helix leaving the plane, arcs in different planes, or a tangent
// joint.
TEST(BlendArc, WhichCornersWithArcsCanBeBlended)
{
    SettingsScope settings;
    const MotionCmd::Data flat = ArcXY(0, 0, 10, kPi / 2, kPi / 2);
    const MotionCmd::Data helix = ArcXY(0, 0, 10, kPi / 2, kPi / 2, 5.0);
    MotionCmd::Data yz = InPlane(flat, -1);
    MotionCmd::Data yz2 = InPlane(ArcXY(0, 20, 10, -kPi / 2, kPi / 4), -1);
    MotionCmd::Data inXY = LineInto(flat, -1, -1, 20);
    MotionCmd::Data rising = Line(XYZ(10, 20, -5), XYZ(0, 10, 0));
    // Arrives along -X, exactly the heading of the arc at (0,10), so there is no corner to round.
    MotionCmd::Data tangent = LineInto(flat, -1, 0, 20);
    struct { const char* name; MotionCmd::Data* a; const MotionCmd::Data* b; bool ok; } cases[] = {
        { "line in XY then XY arc", &inXY, &flat, true },
        { "line leaving the plane then XY arc", &rising, &flat, false },
        { "line tangent to the arc", &tangent, &flat, false },
        { "line then helix", &inXY, &helix, false },
        { "line then YZ arc", &inXY, &yz, false },
        { "two YZ arcs", &yz2, &yz, true },
        { "YZ arc then XY arc", &yz2, &flat, false },
    };
    Backlash b;
    b.settings = &Record();
    for (auto& c : cases)
    {
        // Several cases share the same arc and AnalyzePlane takes a non-const pointer, so the
        // second move is passed as a copy.
        MotionCmd::Data next = *c.b;
        EXPECT_EQ(b.AnalyzePlane(c.a, &next), c.ok) << c.name;
    }
}

TEST(BlendArc, WithBacklashTheBlendStopsShortOfTheArcsNextReversal)
{
    SettingsScope settings;
    // A counter-clockwise arc starting just before the top of its circle,
    // where X reverses; the line arrives turned 45 degrees against it.
    const double a0 = 1.4;
    // The run without compensation is the control: it shows that this corner would carry the blend
    // past the top, so the limit seen in the other run comes from the backlash settings and not
    // from the geometry.
    for (bool compensated : { false, true })
    {
        PlannerSettings& s = Record();
        s.motorBacklash[0] = compensated ? 0.05 : 0.0;
        s.motorBacklashType = compensated ? 1 : 0;
        MotionCmd::Data arc = ArcXY(0, 0, 10, a0, 1.5);
        // The line heads 45 degrees counter-clockwise of the arc's start direction, so the corner
        // turns clockwise, against the arc.
        const double h = std::atan2(arc.move.dirStart[1], arc.move.dirStart[0]) + kPi / 4;
        MotionCmd::Data line = LineInto(arc, std::cos(h), std::sin(h), 30);
        line.move.angleToNext[0] = CornerAngle(line, arc, 0);
        Blend blend;
        blend.settings = &Record();
        // A wide tolerance lets the blend grow long enough to reach the reversal; a small one
        // would stop it earlier and the two runs would not differ.
        for (double& t : blend.blendTolerance) t = 5.0;
        blend.AnalyzePoints(&line, &arc);
        ASSERT_EQ(blend.groupBlend[0], 1) << compensated;
        if (compensated)
            EXPECT_LE(arc.move.angleStart, kPi / 2 + 1e-12);
        else
            EXPECT_GT(arc.move.angleStart, kPi / 2) << "the case must reach past the reversal uncompensated";
    }
}
