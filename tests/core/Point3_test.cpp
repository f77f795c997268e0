/*
 * Checks Point3's geometry, comparisons and unit conversions against values worked out by hand.
 * The tests build their own points and share only the NaN constant and ExpectNear, which compares
 * component by component. Degenerate input gets as much attention as ordinary input: zero lengths,
 * NaN components, null pointers and indices beyond the three axes.
 */
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <gtest/gtest.h>

namespace
{
const double NaN = Point3::Nan();

// With a tolerance of 0 the components must be equal, though -0 still matches 0. A NaN on either
// side fails, because its difference is not within any tolerance.
void ExpectNear(const Point3& got, const Point3& want, double tol = 1e-12)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
}

TEST(Point3, IntersectZ)
{
    // In the first row the height 2.5 is a quarter of the way from 0 to 10, so x is 2.5 as well.
    // In the last one 15 lies at 1.5 times the segment, giving 15 and 30.
    struct { Point3 p, q; double h; Point3 want; } cases[] = {
        { { 0, 0, 0 }, { 10, 0, 10 }, 2.5, { 2.5, 0, 2.5 } },
        { { 0, 0, 0 }, { 10, 0, 10 }, 0, { 0, 0, 0 } },
        { { 0, 0, 5 }, { 10, 4, 9 }, 9, { 10, 4, 0 } },          // at the second end: z written as 0
        { { 2, 4, 3 }, { 6, 8, 3 }, 1, { 4, 6, 0 } },            // level segment: XY midpoint
        { { 0, 0, 0 }, { 10, 20, 10 }, 15, { 15, 30, 15 } },     // beyond the segment: extended line
    };
    for (const auto& c : cases)
    {
        Point3 r;
        Point3::IntersectZ(c.p, c.q, c.h, r);
        ExpectNear(r, c.want);
    }
    Point3 p{ 0, 0, 0 }, q{ 10, 0, 10 };
    // p is input and output at once, so its old coordinates must be used up before they are
    // overwritten; half way along gives x = 5.
    Point3::IntersectZ(p, q, 5, p);   // result aliasing an end
    ExpectNear(p, { 5, 0, 5 });
}

TEST(Point3, AngleTo)
{
    const Point3 u{ 0.6, 0.8, 0.0 };
    EXPECT_EQ(u.AngleTo(u), 0.0);   // even when rounding puts the cosine above 1
    Point3 w{ 1.0 / 3, 1.0 / 3, 1.0 / 3 };
    w.Normalize();
    EXPECT_EQ(w.AngleTo(w), 0.0);
    EXPECT_NEAR((Point3{ 1, 0, 0 }).AngleTo({ 0, 2, 0 }), M_PI / 2, 1e-15);
    // The lengths 2 and 3 must not matter: only the direction counts, and opposite directions give
    // exactly half a turn.
    EXPECT_NEAR((Point3{ 1, 0, 0 }).AngleTo({ -3, 0, 0 }), M_PI, 1e-15);
    // A zero vector has no direction, so the angle is NaN rather than some plausible number.
    EXPECT_TRUE(std::isnan((Point3{ 0, 0, 0 }).AngleTo({ 1, 0, 0 })));
}

TEST(Point3, DirectionsOfZeroLength)
{
    Point3 zero{ 0, 0, 0 };
    zero.Normalize();
    ExpectNear(zero, { 0, 0, 0 }, 0);
    AxisVec a;
    a.SetXYZ(0, 0, 0);
    // Starts away from zero so that a component left unwritten would show.
    Point3 d{ 9, 9, 9 };
    ExpectNear(d.DirectionOf(a), { 0, 0, 0 }, 0);
    a.SetXYZ(0, 3, 4);
    ExpectNear(d.DirectionOf(a), { 0, 0.6, 0.8 });
    Point3 s{ 3, 0, 4 };
    ExpectNear(s.SetLength(10), { 6, 0, 8 });
    // A negative length is ignored: the vector keeps the 6, 0, 8 of the call before.
    ExpectNear(s.SetLength(-1), { 6, 0, 8 }, 0);
    Point3 n;
    ExpectNear(n.Normalized(zero), { 0, 0, 0 }, 0);
}

TEST(Point3, Rotations)
{
    const double q = M_PI / 2;
    Point3 r;
    ExpectNear(r.RotatedX({ 1, 1, 0 }, q), { 1, 0, 1 });
    // Positive angles turn y towards z, z towards x and x towards y, which is why x ends on
    // negative z here.
    ExpectNear(r.RotatedY({ 1, 0, 0 }, q), { 0, 0, -1 });
    ExpectNear(r.RotatedZ({ 1, 0, 7 }, q), { 0, 1, 7 });
    Point3 p{ 1, 0, 3 };
    ExpectNear(p.RotateXY(q), { 0, 1, 3 });
}

TEST(Point3, RotationMatrixAgreesWithAxisRotations)
{
    // The matrix about each unit axis turns points like the per-axis rotations.
    const double angle = 0.7;
    const Point3 src{ 0.3, -1.2, 2.5 };
    struct { Point3 axis; int which; } cases[] = { { { 1, 0, 0 }, 0 }, { { 0, 1, 0 }, 1 }, { { 0, 0, 1 }, 2 } };
    for (const auto& c : cases)
    {
        // The matrix and the direct rotation start from the same point, so a swapped sign or a
        // transposed matrix shows up as a difference.
        Matrix4 m;
        c.axis.RotationMatrix(m, angle);
        Point3 viaMatrix, direct;
        Point3::Transform(src, m, viaMatrix);
        if (c.which == 0) direct.RotatedX(src, angle);
        if (c.which == 1) direct.RotatedY(src, angle);
        if (c.which == 2) direct.RotatedZ(src, angle);
        ExpectNear(viaMatrix, direct, 1e-14);
        EXPECT_EQ(m.At(3, 3), 1.0);
        EXPECT_EQ(m.At(0, 3), 0.0);
        EXPECT_EQ(m.At(3, 0), 0.0);
    }
}

TEST(Point3, RotationMatrixOfANonUnitAxisIsStillARotation)
{
    Matrix4 unit, longAxis;
    // The length of 1, 2, 2 is 3, so scaling by a third gives the unit axis.
    Point3{ 1, 2, 2 }.Scaled({ 1, 2, 2 }, 1.0 / 3).RotationMatrix(unit, 1.1);
    Point3{ 1, 2, 2 }.RotationMatrix(longAxis, 1.1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(longAxis.m[i], unit.m[i], 1e-15) << i;
    // A rotation keeps lengths.
    Point3 p{ 4, -1, 0.5 }, r;
    Point3::Transform(p, longAxis, r);
    EXPECT_NEAR(r.Length(), p.Length(), 1e-13);

    // An axis without length turns nothing: the point must come back unchanged, not as NaN.
    Matrix4 none;
    Point3{ 0, 0, 0 }.RotationMatrix(none, 1.0);
    Point3::Transform(p, none, r);
    ExpectNear(r, p, 0);
}

TEST(Point3, PlanesAndScratch)
{
    Point3 p{ 1, 2, 3 };
    ExpectNear(Point3(p).PermuteXYZ(1), { 2, 3, 1 }, 0);
    ExpectNear(Point3(p).PermuteXYZ(2), { 3, 1, 2 }, 0);
    ExpectNear(Point3(p).PermuteXYZ(0), { 1, 2, 3 }, 0);
    EXPECT_EQ(p.GetInPlane(1, 0), 2.0);
    EXPECT_EQ(p.GetInPlane(2, 0), 3.0);
    p.Ref(3) = 11;                    // lands in the scratch slot and is kept
    EXPECT_EQ(p.Get(5), 11.0);
    // Index 7 is no axis either and reads the same slot that Ref(3) wrote.
    EXPECT_EQ(p.GetInPlane(0, 7), 11.0);
    ExpectNear(p, { 1, 2, 3 }, 0);
}

TEST(Point3, EqualityAndTestsWithUnsetComponents)
{
    const Point3 a{ 1, NaN, 3 };
    EXPECT_FALSE(a.Equals(a));        // a NaN component never compares equal
    EXPECT_TRUE(a.NotEquals(a));
    EXPECT_TRUE((Point3{ 1, 2, 3 }).Equals({ 1, 2, 3 }));
    // Doubles near 3 lie about 4.4e-16 apart, so adding 1e-15 really gives another number: Equals
    // has no tolerance.
    EXPECT_FALSE((Point3{ 1, 2, 3 }).Equals({ 1, 2, 3 + 1e-15 }));
    EXPECT_TRUE(a.AnyFinite());
    EXPECT_FALSE(a.IsFinite());
    EXPECT_FALSE(Point3::IsFinite(nullptr));
    EXPECT_FALSE(Point3::HasAnyValue(nullptr));
    EXPECT_TRUE(Point3::HasAnyValue(&a));
    // NaN components are passed over here, and the limit lies between 1e-11 and 2e-11.
    EXPECT_TRUE((Point3{ 1e-11, NaN, -1e-11 }).IsZero());
    EXPECT_FALSE((Point3{ 2e-11, 0, 0 }).IsZero());
    EXPECT_TRUE((Point3{ 1, 1 + 5e-12, NaN }).IsOne());
    EXPECT_FALSE((Point3{ 1, 1 + 2e-11, 1 }).IsOne());
    const double nine[9] = { NaN, 5, std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0, 0 };
    Point3 r;
    ExpectNear(r.CopyFiniteOrZero(nine), { 0, 5, 0 }, 0);
    ExpectNear(r.CopyFiniteOrOne(nine), { 1, 5, 1 }, 0);
    EXPECT_EQ((Point3{ 3, NaN, -1 }).MaxComponent(), 3.0);
    EXPECT_EQ((Point3{ 3, NaN, -1 }).MinComponent(), -1.0);
}

TEST(Point3, MeasuresAndUnits)
{
    const Point3 a{ 1, 2, 2 }, b{ 4, 6, 2 };
    EXPECT_EQ(a.Length(), 3.0);
    EXPECT_EQ(a.Distance(b), 5.0);
    // The z of 100 must not count: 3 and 4 in the plane give 5.
    EXPECT_EQ(a.DistanceXY({ 4, 6, 100 }), 5.0);
    EXPECT_EQ(a.Dot(b), 4 + 12 + 4.0);
    Point3 c;
    ExpectNear(c.Cross({ 1, 0, 0 }, { 0, 1, 0 }), { 0, 0, 1 }, 0);
    ExpectNear(c.CopyToInch({ 25.4, 50.8, -254 }, true), { 1, 2, -10 });
    ExpectNear(c.CopyToMm({ 1, 2, -10 }, true), { 25.4, 50.8, -254 });
    ExpectNear(c.CopyToMm({ 1, 2, -10 }, false), { 1, 2, -10 }, 0);
    Point3 out;
    a.LerpTo(b, 0.5, out);
    ExpectNear(out, { 2.5, 4, 2 }, 0);
}
