// The plane geometry of G2/G3: centres from a signed radius, the radius
// checks and the sweep with full turns.
#include "interpreter/geometry/ArcGeometry.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double pi = 3.141592653589793;

// Builds an arc at Z 0 without a centre. The caller must set the centre or call CentreFromRadius
// before Finish, which derives the sweep from it.
ArcGeometry Arc(double su, double sv, double eu, double ev, bool clockwise)
{
    ArcGeometry g;
    g.start = Point3{ su, sv, 0.0 };
    g.end = Point3{ eu, ev, 0.0 };
    g.clockwise = clockwise;
    return g;
}
}

TEST(ArcGeometry, CentreFromSignedRadius)
{
    struct Case { const char* name; double ex; bool clockwise; double R; double cu, cv, sweep; };
    // Distance of the centre from the chord's midpoint for radius 6 and half chord 5: sqrt(36 -
    // 25), about 3.317.
    const double far = std::sqrt(11.0);
    // Half the angle of the shorter arc, about 0.985 rad. The shorter sweep is thus about 1.970
    // and the longer one 2 pi less that, about 4.313.
    const double half = std::asin(5.0 / 6.0);
    // The sign of R picks the shorter or longer arc, and the direction mirrors the side of the
    // centre: clockwise R6 gives (5, -3.317), clockwise R-6 gives (5, 3.317). The last case is
    // 0.00005 short of the half chord 5 and still gets its centre at the midpoint.
    const Case cases[] = {
        { "half circle, R5", 10, true, 5, 5, 0, -pi },
        { "half circle, R-5", 10, true, -5, 5, 0, -pi },
        // The shorter arc passes over the chord's left side (its centre lies to the right).
        { "R6 shorter", 10, true, 6, 5, -far, -2 * half },
        { "R-6 longer", 10, true, -6, 5, far, -(2 * pi - 2 * half) },
        { "G3 R6 shorter", 10, false, 6, 5, far, 2 * half },
        { "G3 R-6 longer", 10, false, -6, 5, -far, 2 * pi - 2 * half },
        { "R 4.99995 reaches as a half circle", 10, true, 4.99995, 5, 0, -pi },
    };
    for (const Case& c : cases)
    {
        ArcGeometry g = Arc(0, 0, c.ex, 0, c.clockwise);
        // A null result means success; otherwise the method returns the message text.
        ASSERT_EQ(g.CentreFromRadius(c.R), nullptr) << c.name;
        EXPECT_NEAR(g.centre.x, c.cu, 1e-9) << c.name;
        EXPECT_NEAR(g.centre.y, c.cv, 1e-9) << c.name;
        ASSERT_EQ(g.Finish(), nullptr) << c.name;
        EXPECT_NEAR(g.sweep, c.sweep, 1e-9) << c.name;
    }
}

TEST(ArcGeometry, RefusedArcs)
{
    // A NAN in R marks a case in centre form, which uses the centre given here; the other cases
    // leave the centre empty.
    struct Case { const char* name; ArcGeometry g; double R; Point3 centre; const char* message; };
    const Case cases[] = {
        { "R too small for the chord", Arc(0, 0, 10, 0, true), 4, {}, ArcGeometry::radiusTooSmallMessage },
        { "R form, same start and end", Arc(3, 4, 3, 4, true), 5, {}, ArcGeometry::sameStartEndMessage },
        { "radii differ by 0.03 at radius 1", Arc(1, 0, 0, 1.03, false), NAN, { 0, 0, 0 },
          ArcGeometry::radiusMismatchMessage },
        { "radii differ by 3", Arc(10, 0, 0, 13, false), NAN, { 0, 0, 0 }, ArcGeometry::radiusMismatchMessage },
        { "zero radius", Arc(0, 0, 0, 0.00005, false), NAN, { 0, 0, 0 }, ArcGeometry::zeroRadiusMessage },
    };
    // Taken by value because the table is const and both methods change the arc.
    for (Case c : cases)
    {
        const char* message = nullptr;
        if (std::isnan(c.R)) c.g.centre = c.centre;
        else message = c.g.CentreFromRadius(c.R);
        // Finish runs only if the first step raised no message, so the earliest refusal is the one
        // compared.
        if (message == nullptr) message = c.g.Finish();
        EXPECT_STREQ(message, c.message) << c.name;
    }
}

TEST(ArcGeometry, SmallRadiusMismatchIsAccepted)
{
    // The end radius is 10.02 against 10 at the start. This gap of 0.02 is accepted, while 0.03 at
    // radius 1 is refused above.
    ArcGeometry g = Arc(10, 0, 0, 10.02, false);
    g.centre = Point3{ 0, 0, 0 };
    ASSERT_EQ(g.Finish(), nullptr);
    // The start radius stays as measured and isn't averaged with the end radius.
    EXPECT_DOUBLE_EQ(g.startRadius, 10.0);
    EXPECT_NEAR(g.sweep, pi / 2, 1e-12);
}

TEST(ArcGeometry, FullTurns)
{
    struct Case { const char* name; bool clockwise; int turns; double sweep; };
    const Case cases[] = {
        { "G2 start equals end", true, 1, -2 * pi },
        { "G2 P3", true, 3, -6 * pi },
        { "G2 P0 counts as P1", true, 0, -2 * pi },
        { "G3 P2", false, 2, 4 * pi },
    };
    for (const Case& c : cases)
    {
        // Start and end coincide, which in centre form means a full circle; the R form refuses the
        // same points.
        ArcGeometry g = Arc(10, 0, 10, 0, c.clockwise);
        g.centre = Point3{ 0, 0, 0 };
        g.turns = c.turns;
        ASSERT_EQ(g.Finish(), nullptr) << c.name;
        EXPECT_NEAR(g.sweep, c.sweep, 1e-12) << c.name;
        // The end angle covers one turn only, and further turns go into the sweep alone: P3
        // clockwise has a sweep of -6 pi but an angle difference of -2 pi.
        EXPECT_NEAR(g.endAngle - g.startAngle, c.clockwise ? -2 * pi : 2 * pi, 1e-12) << c.name;
    }
}

TEST(ArcGeometry, EndAngleNeverHangsOnValuesThatAreNoNumbers)
{
    // Adding or subtracting 2 pi leaves NaN and infinity as they are, so a loop waiting for such
    // an angle to come into range might never end. The values must come back unchanged in kind.
    EXPECT_TRUE(std::isnan(ArcGeometry::UnwrapEnd(0.0, NAN, true)));
    EXPECT_TRUE(std::isinf(ArcGeometry::UnwrapEnd(0.0, INFINITY, false)));
}
