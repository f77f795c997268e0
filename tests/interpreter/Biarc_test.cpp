/*
 * Checks fits of two arcs or lines between two points with given directions, and their conversion
 * into machine moves. The geometry tests call Fit or FromTangent; CheckFit then follows the
 * direction of travel through CheckPiece from the start, over the joint, to the end. The emitter
 * tests use RecordingEmitter, which stores the moves that FitBiarc and ArcFromTangent ask for. NaN
 * has two roles: bad input to Fit, and in emitted words the mark of an axis that is not given.
 */
#include "interpreter/geometry/Biarc.h"
#include "interpreter/geometry/BiarcEmitter.h"
#include "interpreter/geometry/NurbsCurve.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
const double qnan = std::numeric_limits<double>::quiet_NaN();

// Drops z and scales to length 1. The vector must not be zero, as the division would give NaN.
Point3 Unit(double x, double y)
{
    const double l = std::hypot(x, y);
    return Point3{ x / l, y / l, 0 };
}

// The direction of travel of an arc at point p (p on the arc).
Point3 TangentAt(const BiarcArc& arc, const Point3& p)
{
    // The radius from the centre to p, turned by 90 degrees, is the direction of travel. With the
    // centre at (0, 1) and p at (0, 0) the radius is (0, -1), which gives (1, 0) counterclockwise
    // and (-1, 0) clockwise.
    const double rx = p.x - arc.centre.x, ry = p.y - arc.centre.y, r = std::hypot(rx, ry);
    return arc.clockwise ? Point3{ ry / r, -rx / r, 0 } : Point3{ -ry / r, rx / r, 0 };
}

// Checks that the piece leaves its start along `t` and returns its direction
// at the end.
Point3 CheckPiece(const BiarcArc& arc, const Point3& t, const std::string& name)
{
    // A line has one direction throughout, so t is also its direction at the end, and the centre
    // is not looked at.
    if (arc.isLine)
    {
        const double dx = arc.end.x - arc.start.x, dy = arc.end.y - arc.start.y;
        // As t has length 1, the cross product is the distance of the end from the tangent line;
        // 1e-6 matches the limit below which FromTangent makes a line.
        EXPECT_NEAR(dx * t.y - dy * t.x, 0.0, 1e-6) << name;
        // The cross product is also 0 for a move straight backwards; the positive dot product
        // rules that out.
        EXPECT_GT(dx * t.x + dy * t.y, 0.0) << name;
        return t;
    }
    const double r0 = arc.start.Distance(arc.centre), r1 = arc.end.Distance(arc.centre);
    // The tolerance grows with the radius, because nearly straight arcs have very large radii and
    // lose absolute precision.
    EXPECT_NEAR(r0, r1, 1e-9 * (1 + r0)) << name;
    const Point3 ts = TangentAt(arc, arc.start);
    EXPECT_NEAR(ts.x, t.x, 1e-9) << name;
    EXPECT_NEAR(ts.y, t.y, 1e-9) << name;
    EXPECT_NEAR(arc.centreOffset.x, arc.centre.x - arc.start.x, 1e-12) << name;
    EXPECT_NEAR(arc.centreOffset.y, arc.centre.y - arc.start.y, 1e-12) << name;
    return TangentAt(arc, arc.end);
}

// The direction in which the first piece ends must equal jointTangent, which is then the entry
// direction of the second, so a kink at the joint fails. A failed ASSERT returns from this
// function only; the calling loop goes on with its next case.
void CheckFit(const BiarcFit& fit, const Point3& p0, const Point3& t0, const Point3& p1, const Point3& t1,
              const std::string& name)
{
    ASSERT_EQ(fit.error, nullptr) << name;
    ASSERT_EQ(fit.count, 2) << name;
    // The fit lies in the plane, so the expected points have z 0 whatever z the input has.
    EXPECT_TRUE(fit.arcs[0].start.EqualsWithin(Point3{ p0.x, p0.y, 0 }, 1e-12)) << name;
    EXPECT_TRUE(fit.arcs[0].end.EqualsWithin(fit.joint, 1e-12)) << name;
    EXPECT_TRUE(fit.arcs[1].start.EqualsWithin(fit.joint, 1e-12)) << name;
    EXPECT_TRUE(fit.arcs[1].end.EqualsWithin(Point3{ p1.x, p1.y, 0 }, 1e-12)) << name;
    const Point3 atJoint = CheckPiece(fit.arcs[0], Unit(t0.x, t0.y), name + " first");
    EXPECT_NEAR(atJoint.x, fit.jointTangent.x, 1e-9) << name;
    EXPECT_NEAR(atJoint.y, fit.jointTangent.y, 1e-9) << name;
    const Point3 atEnd = CheckPiece(fit.arcs[1], fit.jointTangent, name + " second");
    const Point3 u1 = Unit(t1.x, t1.y);
    EXPECT_NEAR(atEnd.x, u1.x, 1e-9) << name;
    EXPECT_NEAR(atEnd.y, u1.y, 1e-9) << name;
}

// One recorded move. For a line, centre holds NaN and clockwise is false, as MoveLine is given
// neither.
struct Call
{
    char kind;   // 'L' line, 'A' arc
    AxisVec target;
    Point3 centre;
    bool clockwise;
};

class RecordingEmitter : public BiarcEmitter
{
public:
    int MoveLine(const AxisVec& target) override
    {
        calls.push_back(Call{ 'L', target, Point3{ qnan, qnan, qnan }, false });
        // A non-zero moveResult plays a machine that refuses the move. The call is recorded first,
        // so refused moves count too.
        return moveResult;
    }
    int MoveArc(const AxisVec& target, const Point3& centre, bool clockwise) override
    {
        calls.push_back(Call{ 'A', target, centre, clockwise });
        return moveResult;
    }
    // Returns 1 regardless of moveResult, so a test that sets moveResult to 2 can tell a refused
    // move from a failed fit.
    int Fail(const char* message) override
    {
        failure = message;
        return 1;
    }
    std::vector<Call> calls;
    std::string failure;
    int moveResult = 0;
};

// xyz holds the expected first three axes, with NaN for one that must be left out. NaN is unequal
// to itself, so it needs isnan instead of a comparison.
void ExpectAxes(const AxisVec& v, std::initializer_list<double> xyz, const char* name)
{
    int i = 0;
    for (double e : xyz)
    {
        if (std::isnan(e)) EXPECT_TRUE(std::isnan(v.axis[i])) << name << " axis " << i;
        else EXPECT_NEAR(v.axis[i], e, 1e-12) << name << " axis " << i;
        ++i;
    }
    // A biarc moves in one plane, so the axes beyond Z must be left out as well.
    for (int a = 3; a < 9; ++a) EXPECT_TRUE(std::isnan(v.axis[a])) << name << " axis " << a;
}
}

TEST(Biarc, FromTangentCentreAndDirection)
{
    // The centre lies on the normal to the tangent at the start, equally far from both points: (0,
    // 1) is 1 away from (0, 0) and from (1, 1). An end to the left of the tangent makes the arc
    // counterclockwise.
    const BiarcArc left = Biarc::FromTangent(Point3{ 0, 0, 0 }, Point3{ 1, 1, 0 }, Point3{ 1, 0, 0 });
    EXPECT_FALSE(left.isLine);
    EXPECT_FALSE(left.clockwise);
    EXPECT_NEAR(left.centre.x, 0, 1e-15);
    EXPECT_NEAR(left.centre.y, 1, 1e-15);
    const BiarcArc right = Biarc::FromTangent(Point3{ 2, 2, 0 }, Point3{ 3, 1, 0 }, Point3{ 1, 0, 0 });
    EXPECT_TRUE(right.clockwise);
    EXPECT_NEAR(right.centre.x, 2, 1e-15);
    EXPECT_NEAR(right.centre.y, 1, 1e-15);
    // The offset is centre minus start: 1 - 2.
    EXPECT_NEAR(right.centreOffset.y, -1, 1e-15);
    // An end on the tangent line (within 1e-6) is a straight move.
    EXPECT_TRUE(Biarc::FromTangent(Point3{ 0, 0, 0 }, Point3{ 10, 4e-7, 0 }, Point3{ 1, 0, 0 }).isLine);
    // The limit itself already counts as an arc, with a radius of about 100 / (2 * 1e-6) = 5e7.
    EXPECT_FALSE(Biarc::FromTangent(Point3{ 0, 0, 0 }, Point3{ 10, 1e-6, 0 }, Point3{ 1, 0, 0 }).isLine);
}

// Two arcs that leave P0 along T0, meet with one tangent and arrive at P1
// along T1, including tangents that are parallel, where the textbook root
// divides by zero.
TEST(Biarc, FitJoinsTangentContinuously)
{
    struct Case
    {
        const char* name;
        Point3 p0, t0, p1, t1;
        // Has to be above 0; FailuresCarryAMessage covers zero, negative and NaN.
        double ratio;
    };
    // In the S-curve both tangent lengths are 2.6: the corner points (2.6, 0) and (7.4, 2) are 5.2
    // apart, twice that length, and the joint is their midpoint (5, 1). Equal tangents turn the
    // quadratic equation for this length into a linear one, with the solution 104 / (4 * 10) =
    // 2.6.
    const Case cases[] = {
        { "quarter circle", { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, 1 },
        { "tangents not normalised", { 0, 0, 0 }, { 3, 0, 0 }, { 1, 1, 0 }, { 0, 0.5, 0 }, 1 },
        { "S-curve with equal tangents", { 0, 0, 0 }, { 1, 0, 0 }, { 10, 2, 0 }, { 1, 0, 0 }, 1 },
        { "nearly equal tangents", { 0, 0, 0 }, { 1, 0, 0 }, { 10, 2, 0 }, { 1, 1e-9, 0 }, 1 },
        { "equal tangents, ratio 3", { 1, 1, 0 }, { 0, 1, 0 }, { -2, 9, 0 }, { 0, 1, 0 }, 3 },
        { "U-turn", { 0, 0, 0 }, { 1, 0, 0 }, { 0, 10, 0 }, { -1, 0, 0 }, 1 },
        { "general", { 0, 0, 0 }, { 1, 1, 0 }, { 5, -1, 0 }, { 0, -1, 0 }, 1 },
        { "general, ratio 0.25", { 0, 0, 0 }, { 1, 1, 0 }, { 5, -1, 0 }, { 0, -1, 0 }, 0.25 },
        { "far apart", { -500, 200, 0 }, { -1, 2, 0 }, { 800, -300, 0 }, { 1, -3, 0 }, 1 },
        { "z ignored", { 0, 0, 5 }, { 1, 0, 2 }, { 1, 1, -3 }, { 0, 1, 7 }, 1 },
    };
    for (const Case& c : cases)
    {
        const BiarcFit fit = Biarc::Fit(c.p0, c.t0, c.p1, c.t1, c.ratio);
        CheckFit(fit, c.p0, c.t0, c.p1, c.t1, c.name);
    }
    // A true circle is fitted by two arcs of that circle.
    const BiarcFit circle = Biarc::Fit(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 1, 1, 0 }, Point3{ 0, 1, 0 }, 1);
    // Tangent continuity alone does not say where the centres are; here both must be the circle's
    // own, (0, 1).
    for (const BiarcArc& arc : circle.arcs)
    {
        EXPECT_NEAR(arc.centre.x, 0, 1e-12);
        EXPECT_NEAR(arc.centre.y, 1, 1e-12);
    }
}

TEST(Biarc, CollinearPointsWithTheirOwnTangentAreLines)
{
    const BiarcFit fit = Biarc::Fit(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 10, 0, 0 }, Point3{ 1, 0, 0 }, 1);
    ASSERT_EQ(fit.error, nullptr);
    ASSERT_EQ(fit.count, 2);
    EXPECT_TRUE(fit.arcs[0].isLine);
    EXPECT_TRUE(fit.arcs[1].isLine);
    // Ratio 1 puts the joint halfway along the line.
    EXPECT_NEAR(fit.joint.x, 5, 1e-12);
    EXPECT_NEAR(fit.joint.y, 0, 1e-12);
}

TEST(Biarc, FailuresCarryAMessage)
{
    struct Case
    {
        const char* name;
        Point3 p0, t0, p1, t1;
        double ratio;
        const char* message;
    };
    // With equal tangents and the end at (-10, 2), the tangent length of the S-curve calculation
    // would be 104 / (4 * -10) = -2.6. A negative length would run against the tangent, so there
    // is no biarc.
    const Case cases[] = {
        { "equal tangents, end behind", { 0, 0, 0 }, { 1, 0, 0 }, { -10, 2, 0 }, { 1, 0, 0 }, 1, Biarc::noBiarcMessage },
        { "equal tangents, end straight behind", { 0, 0, 0 }, { 1, 0, 0 }, { -10, 0, 0 }, { 1, 0, 0 }, 1, Biarc::noBiarcMessage },
        { "NaN point", { 0, 0, 0 }, { 1, 0, 0 }, { qnan, 1, 0 }, { 0, 1, 0 }, 1, Biarc::invalidInputMessage },
        { "infinite tangent", { 0, 0, 0 }, { 1, HUGE_VAL, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, 1, Biarc::invalidInputMessage },
        { "ratio 0", { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, 0, Biarc::invalidRatioMessage },
        { "negative ratio", { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, -1, Biarc::invalidRatioMessage },
        { "NaN ratio", { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 }, qnan, Biarc::invalidRatioMessage },
    };
    for (const Case& c : cases)
    {
        const BiarcFit fit = Biarc::Fit(c.p0, c.t0, c.p1, c.t1, c.ratio);
        // A null error means success, so it has to stop the test before the text is compared.
        ASSERT_NE(fit.error, nullptr) << c.name;
        EXPECT_STREQ(fit.error, c.message) << c.name;
    }
}

TEST(Biarc, SamePointNeedsNoMove)
{
    // No arcs and no error is a valid result, even when the tangents differ, so a caller must look
    // at count before it reads arcs.
    const BiarcFit fit = Biarc::Fit(Point3{ 3, 4, 0 }, Point3{ 1, 0, 0 }, Point3{ 3, 4, 0 }, Point3{ 0, 1, 0 }, 1);
    EXPECT_EQ(fit.error, nullptr);
    EXPECT_EQ(fit.count, 0);
}

// The spline segmenter's use: a curve sampled at 4n steps, each step joined
// by a biarc. Straight stretches (collinear control points) have equal
// tangents at both ends of a step.
TEST(Biarc, SampledSplinesFitEveryStep)
{
    const std::vector<std::vector<Point3>> curves = {
        { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 3, 0, 1 } },
        { { 0, 0, 1 }, { 3, 4, 1 }, { 8, -2, 1 }, { 10, 5, 1 } },
        { { 0, 0, 1 }, { 5, 0, 2 }, { 5, 5, 0.5 }, { 0, 5, 1 }, { 0, 10, 1 }, { 10, 10, 1 } },
    };
    for (size_t ci = 0; ci < curves.size(); ++ci)
    {
        NurbsCurve curve;
        curve.Reset();
        for (const Point3& p : curves[ci]) curve.AddPoint() = p;
        curve.SetOrder(curves[ci].size() == 4 ? 4 : 3);
        const std::vector<int> knots = curve.BuildKnots();
        const int n = curve.GetCount(), k = curve.GetOrder();
        Point3 p = curve.Point(knots, 0), t = curve.Tangent(knots, 0);
        for (int i = 1; i <= 4 * n; ++i)
        {
            // The parameter runs from 0 to n - k + 1: four points of order 4 give 16 steps of 1/16
            // up to 1, six points of order 3 give 24 steps of 1/6 up to 4.
            const double u = i * (double)(n - k + 1) / (4.0 * n);
            const Point3 q = curve.Point(knots, u), tq = curve.Tangent(knots, u);
            const BiarcFit fit = Biarc::Fit(p, t, q, tq, 1);
            CheckFit(fit, p, t, q, tq, "curve " + std::to_string(ci) + " step " + std::to_string(i));
            // The joint stays close to the curve between the two samples.
            const double previous = (i - 1) * (double)(n - k + 1) / (4.0 * n);
            double nearest = 1e300;
            // Takes the nearest of 201 samples between the two parameters, so the distance found
            // can be slightly too large but not too small.
            for (int j = 0; j <= 200; ++j)
                nearest = std::min(nearest, fit.joint.Distance(curve.Point(knots, previous + (u - previous) * j / 200)));
            EXPECT_LT(nearest, 0.01) << ci << " " << i;
            // The end of this step starts the next with the same tangent, so the chain of biarcs
            // has no kink between steps.
            p = q;
            t = tq;
        }
    }
}

TEST(Biarc, EmitterConvertsWordsForPlaneUnitsAndCentreMode)
{
    struct Case
    {
        const char* name;
        // 0 is XY, -1 is YZ and -2 is ZX.
        int plane;
        bool inches, incremental;
        std::initializer_list<double> target;   // X, Y, Z of the second arc's target
        std::initializer_list<double> centre;   // I, J, K of the second arc
    };
    // Second arc of the quarter circle from (0, 0) to (1, 1) in plane
    // coordinates: centre (0, 1); it starts at the joint.
    const BiarcFit fit = Biarc::Fit(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 1, 1, 0 }, Point3{ 0, 1, 0 }, 1);
    // The joint sits 45 degrees along the circle, at about (0.7071, 0.2929). An incremental centre
    // is measured from there, the start of the second arc, and so is (-0.7071, 0.7071).
    const double jx = fit.joint.x, jy = fit.joint.y;
    // In ZX the plane's first coordinate goes to Z and its second to X, so the centre (0, 1)
    // becomes I 1 and K 0. The inch cases divide target and centre alike by 25.4, as the fit
    // itself is in millimetres.
    const Case cases[] = {
        { "XY absolute", 0, false, false, { 1, 1, qnan }, { 0, 1, qnan } },
        { "XY incremental", 0, false, true, { 1, 1, qnan }, { -jx, 1 - jy, qnan } },
        { "YZ absolute", -1, false, false, { qnan, 1, 1 }, { qnan, 0, 1 } },
        { "ZX absolute", -2, false, false, { 1, qnan, 1 }, { 1, qnan, 0 } },
        { "XY inches", 0, true, false, { 1 / 25.4, 1 / 25.4, qnan }, { 0, 1 / 25.4, qnan } },
        { "XY inches incremental", 0, true, true, { 1 / 25.4, 1 / 25.4, qnan }, { -jx / 25.4, (1 - jy) / 25.4, qnan } },
    };
    for (const Case& c : cases)
    {
        RecordingEmitter e;
        e.plane = c.plane;
        e.inches = c.inches;
        e.incrementalCentre = c.incremental;
        ASSERT_EQ(e.FitBiarc(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 1, 1, 0 }, Point3{ 0, 1, 0 }, 1), 0) << c.name;
        // Ends the test before calls[1] is read from a list that is too short.
        ASSERT_EQ(e.calls.size(), 2u) << c.name;
        EXPECT_EQ(e.calls[1].kind, 'A') << c.name;
        EXPECT_FALSE(e.calls[1].clockwise) << c.name;
        ExpectAxes(e.calls[1].target, c.target, c.name);
        int i = 0;
        for (double v : c.centre)
        {
            const double got = e.calls[1].centre.Get(i++);
            if (std::isnan(v)) EXPECT_TRUE(std::isnan(got)) << c.name;
            else EXPECT_NEAR(got, v, 1e-12) << c.name;
        }
    }
}

TEST(Biarc, EmitterLinesFailuresAndRefusedMoves)
{
    RecordingEmitter lines;
    EXPECT_EQ(lines.FitBiarc(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 10, 0, 0 }, Point3{ 1, 0, 0 }, 1), 0);
    ASSERT_EQ(lines.calls.size(), 2u);
    EXPECT_EQ(lines.calls[0].kind, 'L');
    ExpectAxes(lines.calls[0].target, { 5, 0, qnan }, "first line");
    ExpectAxes(lines.calls[1].target, { 10, 0, qnan }, "second line");

    RecordingEmitter failing;
    // The end lies behind the start, so there is no biarc: Fail gets the message and its 1 is
    // returned, with no move sent before.
    EXPECT_EQ(failing.FitBiarc(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ -10, 2, 0 }, Point3{ 1, 0, 0 }, 1), 1);
    EXPECT_EQ(failing.failure, Biarc::noBiarcMessage);
    EXPECT_TRUE(failing.calls.empty());

    RecordingEmitter refused;
    // 2 has to come back unchanged, turned neither into 0 nor into the 1 of Fail.
    refused.moveResult = 2;
    EXPECT_EQ(refused.FitBiarc(Point3{ 0, 0, 0 }, Point3{ 1, 0, 0 }, Point3{ 1, 1, 0 }, Point3{ 0, 1, 0 }, 1), 2);
    EXPECT_EQ(refused.calls.size(), 1u);   // the second arc is not attempted

    RecordingEmitter single;
    single.plane = -1;
    // The clockwise arc of FromTangentCentreAndDirection, now in the YZ plane: the plane
    // coordinates (3, 1) become Y 3 and Z 1.
    EXPECT_EQ(single.ArcFromTangent(Point3{ 2, 2, 0 }, Point3{ 3, 1, 0 }, Point3{ 1, 0, 0 }), 0);
    ASSERT_EQ(single.calls.size(), 1u);
    EXPECT_TRUE(single.calls[0].clockwise);
    ExpectAxes(single.calls[0].target, { qnan, 3, 1 }, "single arc");
}
