/*
 * Drives a ProgramTransform through sequences of operations and checks what it then holds: forward
 * matrix, inverse, undo stack and warp grid. Converted points are compared with hand-worked
 * values, and matrices bit for bit with copies taken earlier. The forward matrix and its inverse
 * have to change together, so both directions are checked. An undo state brings back the grid as
 * well as the matrices. InvertMatrix4 and FitAffineFromPointPairs are also called directly, and
 * the fit's result is fed to ApplyMatrix. One test runs a writer thread against a reader.
 */
#include "interpreter/geometry/ProgramTransform.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The six axes after X, Y and Z get the distinct values 7 to 12, so a conversion that changed or
// swapped one of them would show.
AxisVec At(double x, double y, double z)
{
    AxisVec v;
    v.Set(x, y, z, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0);
    return v;
}

// Compares bytes, not values: 0.0 and -0.0 count as different here, and a NaN matches itself when
// its bits are the same, both the reverse of what == gives.
bool SameBits(const Matrix4& a, const Matrix4& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

// Multiplies the held forward matrix by the held inverse, which catches an operation that updated
// one of the two and not the other.
void ExpectIdentityProduct(const ProgramTransform& t)
{
    const Matrix4 f = t.GetMatrix(), i = t.GetInverseMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += f.At(r, k) * i.At(k, c);
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << r << "," << c;
        }
}
}

// Each operation composes after what is already there (machine space, about
// the machine origin); the expected points are worked by hand.
TEST(ProgramTransform, ComposedOperationsMapProgramToMachine)
{
    struct Case
    {
        const char* name;
        std::function<void(ProgramTransform&)> ops;
        AxisVec program;
        double x, y, z;
        int undoCount;
    };
    // Order matters: program X 1 shifted by 10 and then doubled gives (1 + 10) * 2 = 22, while
    // doubling first gives 1 * 2 + 10 = 12. SetAffine discards what came before: X' = 2 * 1 + 1 *
    // 2 + 3 = 7, Y' = 0 * 1 + 1 * 2 - 1 = 1, and Z stays 3 because the earlier Z shift of 5 is
    // gone too.
    const Case cases[] = {
        { "neutral shift", [](ProgramTransform& t) { EXPECT_TRUE(t.Shift(0, 0, 0)); }, At(1, 2, 3), 1, 2, 3, 0 },
        { "neutral scale and mirror", [](ProgramTransform& t) { t.Scale(1, 1, 1); t.Mirror(false, false, false); },
          At(1, 2, 3), 1, 2, 3, 0 },
        { "shift twice", [](ProgramTransform& t) { t.Shift(1, 0, 0); t.Shift(1, 0, 0); }, At(0, 0, 0), 2, 0, 0, 2 },
        { "scale after shift scales the shift", [](ProgramTransform& t) { t.Shift(10, 0, 0); t.Scale(2, 2, 1); },
          At(1, 0, 0), 22, 0, 0, 2 },
        { "shift after scale", [](ProgramTransform& t) { t.Scale(2, 2, 1); t.Shift(10, 0, 0); }, At(1, 0, 0), 12, 0, 0, 2 },
        { "mirror X", [](ProgramTransform& t) { t.Mirror(true, false, false); }, At(5, 1, 1), -5, 1, 1, 1 },
        { "mirror mirrors the shift", [](ProgramTransform& t) { t.Shift(3, 4, 5); t.Mirror(false, true, true); },
          At(1, 1, 1), 4, -5, -6, 2 },
        { "rotate -90 about Z turns X to Y", [](ProgramTransform& t) { t.Rotate(0, 0, -90); }, At(1, 0, 0), 0, 1, 0, 1 },
        { "rotate 90 about Z turns X to -Y", [](ProgramTransform& t) { t.Rotate(0, 0, 90); }, At(1, 0, 0), 0, -1, 0, 1 },
        { "rotate about X by -alpha", [](ProgramTransform& t) { t.Rotate(90, 0, 0); }, At(0, 1, 0), 0, 0, -1, 1 },
        { "rotate about Y by -beta", [](ProgramTransform& t) { t.Rotate(0, 90, 0); }, At(1, 0, 0), 0, 0, 1, 1 },
        { "rotate then shift", [](ProgramTransform& t) { t.Rotate(0, 0, -90); t.Shift(10, 0, 0); }, At(1, 0, 0), 10, 1, 0, 2 },
        { "affine set outright", [](ProgramTransform& t) { t.Shift(5, 5, 5); t.SetAffine(2, 1, 3, 0, 1, -1); },
          At(1, 2, 3), 7, 1, 3, 0 },
    };
    for (const Case& c : cases)
    {
        ProgramTransform t;
        c.ops(t);
        const AxisVec m = t.Forward(c.program);
        EXPECT_NEAR(m.X(), c.x, 1e-14) << c.name;
        EXPECT_NEAR(m.Y(), c.y, 1e-14) << c.name;
        EXPECT_NEAR(m.Z(), c.z, 1e-14) << c.name;
        for (int a = 3; a < 9; ++a) EXPECT_EQ(m.axis[a], c.program.axis[a]) << c.name << " axis " << a;
        EXPECT_EQ(t.GetUndoCount(), c.undoCount) << c.name;
        const AxisVec back = t.Inverse(m);
        EXPECT_TRUE(back.EqualsWithin(c.program, 1e-13)) << c.name;
        ExpectIdentityProduct(t);
    }
}

// -1 * -1 is exactly 1, so the second mirror leaves no rounding remainder and IsNonIdentity turns
// false again. The undo stack still holds both steps, although together they change nothing.
TEST(ProgramTransform, MirrorTwiceIsExactlyTheIdentity)
{
    ProgramTransform t;
    t.Mirror(true, false, false);
    EXPECT_TRUE(t.IsNonIdentity());
    t.Mirror(true, false, false);
    EXPECT_FALSE(t.IsNonIdentity());
    EXPECT_EQ(t.GetUndoCount(), 2);
}

// Unlike a neutral Shift, Scale or Mirror, which save nothing, Rotate saves a state even for three
// zero angles, so a caller pairing operations with Undo has to count it.
TEST(ProgramTransform, RotationByZeroPushesAStateAndStaysIdentity)
{
    ProgramTransform t;
    EXPECT_TRUE(t.Rotate(0, 0, 0));
    EXPECT_FALSE(t.IsNonIdentity());
    EXPECT_EQ(t.GetUndoCount(), 1);
}

TEST(ProgramTransform, RotationWithAllThreeAnglesIsARotation)
{
    ProgramTransform t;
    ASSERT_TRUE(t.Rotate(20, -35, 50));
    const Matrix4 f = t.GetMatrix();
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            double dot = 0.0;
            for (int k = 0; k < 3; ++k) dot += f.At(a, k) * f.At(b, k);
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-15);
        }
    // Expansion along the first row. The dot products above would also pass for a mirror, whose
    // determinant is -1, so the sign is what tells a rotation from a reflection.
    const double det = f.At(0, 0) * (f.At(1, 1) * f.At(2, 2) - f.At(1, 2) * f.At(2, 1))
                     - f.At(0, 1) * (f.At(1, 0) * f.At(2, 2) - f.At(1, 2) * f.At(2, 0))
                     + f.At(0, 2) * (f.At(1, 0) * f.At(2, 1) - f.At(1, 1) * f.At(2, 0));
    EXPECT_NEAR(det, 1.0, 1e-15);
    EXPECT_EQ(f.At(3, 0), 0.0);
    EXPECT_EQ(f.At(3, 3), 1.0);
}

// SetAffine takes the coefficients row by row: X' = A0 x + B0 y + C0, then Y' = A1 x + B1 y + C1.
// Six different values make a swapped pair visible.
TEST(ProgramTransform, CoefficientGettersReadTheAffinePart)
{
    ProgramTransform t;
    ASSERT_TRUE(t.SetAffine(1.5, -0.5, 10, 0.25, 2, -3));
    EXPECT_EQ(t.GetA0(), 1.5);
    EXPECT_EQ(t.GetB0(), -0.5);
    EXPECT_EQ(t.GetC0(), 10);
    EXPECT_EQ(t.GetA1(), 0.25);
    EXPECT_EQ(t.GetB1(), 2);
    EXPECT_EQ(t.GetC1(), -3);
}

TEST(ProgramTransform, UnsetCoordinateMakesAllThreeUnset)
{
    ProgramTransform t;
    t.Shift(1, 2, 3);
    AxisVec v = At(1, 2, 3);
    // NaN marks a coordinate as unset. One of them makes X, Y and Z all NaN in both directions,
    // even under a plain shift that would not mix the axes.
    v.Y() = qnan;
    for (const AxisVec& r : { t.Forward(v), t.Inverse(v) })
    {
        EXPECT_TRUE(std::isnan(r.X()) && std::isnan(r.Y()) && std::isnan(r.Z()));
        EXPECT_EQ(r.A(), 7.0);
        EXPECT_EQ(r.W(), 12.0);
    }
}

// A refused operation must leave matrix, inverse, undo stack and grid exactly
// as they were, whatever made it fail.
TEST(ProgramTransform, FailedOperationChangesNothing)
{
    struct Case
    {
        const char* name;
        std::function<bool(ProgramTransform&)> op;
    };
    const double nanSolution[15] = { 0, 0, 0, qnan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 };
    const Case cases[] = {
        { "scale by zero", [](ProgramTransform& t) { return t.Scale(0, 1, 1); } },
        { "scale by NaN", [](ProgramTransform& t) { return t.Scale(qnan, 1, 1); } },
        { "shift by NaN", [](ProgramTransform& t) { return t.Shift(qnan, 0, 0); } },
        { "shift by infinity", [](ProgramTransform& t) { return t.Shift(0, inf, 0); } },
        { "rotate by NaN", [](ProgramTransform& t) { return t.Rotate(0, 0, qnan); } },
        { "singular affine", [](ProgramTransform& t) { return t.SetAffine(1, 2, 0, 2, 4, 0); } },
        { "affine with NaN", [](ProgramTransform& t) { return t.SetAffine(1, 0, qnan, 0, 1, 0); } },
        { "fit with NaN", [&nanSolution](ProgramTransform& t) { return t.ApplyMatrix(nanSolution); } },
        { "overflowing scale", [](ProgramTransform& t) { return t.Scale(1e300, 1e300, 1); } },
    };
    for (const Case& c : cases)
    {
        ProgramTransform t;
        t.Shift(3, 4, 0);
        // Sets up the overflow case: 1e10 * 1e300 = 1e310 lies above the largest double, about
        // 1.8e308, although both factors are finite. A check of the arguments alone would miss it.
        t.Scale(1e10, 1, 1);
        t.AddWarpPoint(At(0, 0, 1));
        const Matrix4 f = t.GetMatrix(), i = t.GetInverseMatrix();
        EXPECT_FALSE(c.op(t)) << c.name;
        EXPECT_TRUE(SameBits(t.GetMatrix(), f)) << c.name;
        EXPECT_TRUE(SameBits(t.GetInverseMatrix(), i)) << c.name;
        EXPECT_EQ(t.GetUndoCount(), 2) << c.name;
        EXPECT_EQ(t.GetWarpPointCount(), 1) << c.name;
    }
}

// SetAffine replaces the whole transformation instead of adding to it, so the saved states go as
// well. Identity coefficients therefore clear the Z shift of 1 too, and Undo on the empty stack
// must leave the object as it is.
TEST(ProgramTransform, SetAffineEmptiesTheUndoStack)
{
    ProgramTransform t;
    t.Shift(1, 0, 0);
    t.Shift(0, 1, 0);
    t.Shift(0, 0, 1);
    ASSERT_EQ(t.GetUndoCount(), 3);
    EXPECT_TRUE(t.SetAffine(1, 0, 0, 0, 1, 0));
    EXPECT_EQ(t.GetUndoCount(), 0);
    EXPECT_FALSE(t.IsNonIdentity());
    t.Undo();   // nothing to undo
    EXPECT_FALSE(t.IsNonIdentity());
}

// The match is bit for bit, as a saved copy gives it. Undoing by the opposite operation, such as a
// rotation by -33.3 degrees, would leave rounding errors.
TEST(ProgramTransform, UndoRestoresEachEarlierStateExactly)
{
    ProgramTransform t;
    std::vector<Matrix4> forward{ t.GetMatrix() }, inverse{ t.GetInverseMatrix() };
    t.Shift(1.25, -3, 0.5);
    forward.push_back(t.GetMatrix()); inverse.push_back(t.GetInverseMatrix());
    t.Rotate(0, 0, 33.3);
    forward.push_back(t.GetMatrix()); inverse.push_back(t.GetInverseMatrix());
    t.Scale(0.3, 0.7, 2);
    // k is both the undo count expected after the step and the index of the state that must be
    // back: the first Undo removes Scale and leaves 2, the state after Rotate.
    for (int k = 2; k >= 0; --k)
    {
        t.Undo();
        EXPECT_EQ(t.GetUndoCount(), k);
        EXPECT_TRUE(SameBits(t.GetMatrix(), forward[(size_t)k])) << k;
        EXPECT_TRUE(SameBits(t.GetInverseMatrix(), inverse[(size_t)k])) << k;
    }
    t.Undo();
    EXPECT_EQ(t.GetUndoCount(), 0);
    EXPECT_FALSE(t.IsNonIdentity());
}

// BeginWarp saves the old grid for Undo, but with no points there is nothing to bring back and no
// state is pushed. Three points then make the warp active, even these, which lie on one line.
TEST(ProgramTransform, BeginWarpOnAnEmptyGridSavesNothing)
{
    ProgramTransform t;
    t.BeginWarp();
    EXPECT_EQ(t.GetUndoCount(), 0);
    for (int i = 0; i < 3; ++i) t.AddWarpPoint(At(i, 0, 1));
    EXPECT_TRUE(t.IsWarpActive());
}

// Undoing a grid load (or a grid reset) brings the previous grid back, with
// the matrix of the saved state.
TEST(ProgramTransform, UndoAfterANewGridRestoresTheOldGrid)
{
    // 0 is a plain grid reset, 3 a new grid of the old size and 4 a larger one, so points left
    // over from the newer grid would show in the count or the values.
    for (int newCount : { 0, 3, 4 })
    {
        ProgramTransform t;
        for (int i = 0; i < 3; ++i) t.AddWarpPoint(At(i, 10, 0.5 * i));
        t.Shift(2, 0, 0);
        const Matrix4 saved = t.GetMatrix();
        t.BeginWarp();
        EXPECT_EQ(t.GetWarpPointCount(), 0);
        EXPECT_EQ(t.GetUndoCount(), 2);
        for (int i = 0; i < newCount; ++i) t.AddWarpPoint(At(100 + i, 0, 9));
        t.Undo();
        ASSERT_EQ(t.GetWarpPointCount(), 3) << newCount;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.GetWarpPoint(i).Equals(At(i, 10, 0.5 * i))) << newCount;
        EXPECT_TRUE(SameBits(t.GetMatrix(), saved));
        double c = -1;
        // (1, 10) is the place of the second old point, so the offset is its height, 0.5 * 1 =
        // 0.5. The X shift of 2 plays no part in the lookup.
        EXPECT_EQ(t.GetWarpOffset(Point3{ 1, 10, 0 }, c), 1);
        EXPECT_EQ(c, 0.5);
    }
}

TEST(ProgramTransform, CopyFromTakesMatricesAndGridButNoHistory)
{
    ProgramTransform source;
    source.Rotate(0, 0, 30);
    source.Shift(1, 2, 3);
    // A two by two grid: (0, 0), (10, 0), (0, 10) and (10, 10) with heights 0, 1, 2 and 3. The
    // query at (3, 4) lies between the points, so equal answers need more than equal counts.
    for (int i = 0; i < 4; ++i) source.AddWarpPoint(At(i % 2 * 10, i / 2 * 10, i));
    ProgramTransform copy;
    copy.Scale(3, 3, 3);
    copy.CopyFrom(source);
    EXPECT_TRUE(SameBits(copy.GetMatrix(), source.GetMatrix()));
    EXPECT_TRUE(SameBits(copy.GetInverseMatrix(), source.GetInverseMatrix()));
    EXPECT_EQ(copy.GetUndoCount(), 0);
    ASSERT_EQ(copy.GetWarpPointCount(), 4);
    double a = 0, b = 0;
    source.GetWarpOffset(Point3{ 3, 4, 0 }, a);
    copy.GetWarpOffset(Point3{ 3, 4, 0 }, b);
    EXPECT_EQ(a, b);
    copy.Reset();
    EXPECT_FALSE(copy.IsNonIdentity());
    EXPECT_EQ(copy.GetWarpPointCount(), 0);
    EXPECT_EQ(source.GetWarpPointCount(), 4);
}

TEST(ProgramTransform, InvertMatrix4RefusesSingularAndNonFinite)
{
    // In singular the second row is twice the first, so the determinant is 0. In tiny it is 1e-60
    // * 1e-60 = 1e-120, not zero, and inverse entries of 1e60 would be finite; it is refused all
    // the same, so the test for singularity is not a plain comparison with 0.
    Matrix4 singular{ { 1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
    Matrix4 withNan{ { 1, 0, 0, qnan, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
    Matrix4 tiny{ { 1e-60, 0, 0, 0, 0, 1e-60, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } };
    for (const Matrix4* m : { &singular, &withNan, &tiny })
    {
        Matrix4 out{ { 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 } };
        EXPECT_FALSE(InvertMatrix4(*m, out));
        Matrix4 identity;
        identity.SetIdentity();
        EXPECT_TRUE(SameBits(out, identity));
    }
    Matrix4 general{ { 2, 1, 0, 4, -1, 3, 1, 0, 0, 2, 5, -2, 0, 0, 0, 1 } }, inverse;
    ASSERT_TRUE(InvertMatrix4(general, inverse));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += general.At(r, k) * inverse.At(k, c);
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-15);
        }
}

// The fit of X' = a x + b y + c, Y' = d x + e y + f from reference points.
TEST(ProgramTransform, FitAffineFromPointPairs)
{
    // Destination = rotate 90 deg, scale 2, shift (5, -1): X' = -2y + 5, Y' = 2x - 1.
    auto map = [](const Point3& p) { return Point3{ -2 * p.y + 5, 2 * p.x - 1, 0 }; };
    struct Case
    {
        const char* name;
        std::vector<Point3> source;
        int destinationCount;   // -1: as many as the source
        bool ok;
    };
    // Three points not on one line fix the six coefficients, and further points that obey the same
    // map change nothing. Points on a line, such as (0, 1), (1, 3) and (2, 5) on y = 2x + 1, leave
    // the map open across that line, however many there are.
    const Case cases[] = {
        { "three points", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, -1, true },
        { "five points", { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 }, { 3, 7, 0 } }, -1, true },
        { "collinear", { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 0 } }, -1, false },
        { "collinear many", { { 0, 1, 0 }, { 1, 3, 0 }, { 2, 5, 0 }, { 3, 7, 0 } }, -1, false },
        { "two points", { { 0, 0, 0 }, { 1, 0, 0 } }, -1, false },
        { "one point repeated", { { 4, 4, 0 }, { 4, 4, 0 }, { 4, 4, 0 } }, -1, false },
        { "unequal counts", { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, 2, false },
        { "no points", {}, -1, false },
        { "NaN point", { { 0, 0, 0 }, { 1, qnan, 0 }, { 0, 1, 0 } }, -1, false },
    };
    for (const Case& c : cases)
    {
        std::vector<Point3> dst;
        for (const Point3& p : c.source) dst.push_back(map(p));
        const int n = (int)c.source.size();
        double s[15] = {};
        const bool ok = FitAffineFromPointPairs(c.source.data(), n, dst.data(),
                                                c.destinationCount < 0 ? n : c.destinationCount, s);
        ASSERT_EQ(ok, c.ok) << c.name;
        if (!ok) continue;
        // The solution has three rows of five, for x, y and the constant, with X' in column 3 and
        // Y' in column 4: the y coefficient of X' is at 1 * 5 + 3 = 8.
        EXPECT_NEAR(s[3], 0, 1e-12) << c.name;
        EXPECT_NEAR(s[8], -2, 1e-12) << c.name;
        EXPECT_NEAR(s[13], 5, 1e-12) << c.name;
        EXPECT_NEAR(s[4], 2, 1e-12) << c.name;
        EXPECT_NEAR(s[9], 0, 1e-12) << c.name;
        EXPECT_NEAR(s[14], -1, 1e-12) << c.name;
    }
}

TEST(ProgramTransform, LeastSquaresFitAveragesMeasurementNoise)
{
    // Four corners measured with errors of +-0.1 that cancel in pairs: the
    // fitted map is the shift by (1, 2) exactly.
    const Point3 src[4] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };
    // The X errors sum to 0, also when weighted by x or by y, so they have no effect on a least
    // squares solution. An exact fit through the first three points alone would give X = 1.1 +
    // 0.98 * 5 + 0.02 * 5 = 6.1 at (5, 5), not 6.
    const Point3 dst[4] = { { 1.1, 2, 0 }, { 10.9, 2, 0 }, { 11.1, 12, 0 }, { 0.9, 12, 0 } };
    double s[15];
    ASSERT_TRUE(FitAffineFromPointPairs(src, 4, dst, 4, s));
    ProgramTransform t;
    ASSERT_TRUE(t.ApplyMatrix(s));
    const AxisVec m = t.Forward(At(5, 5, 0));
    EXPECT_NEAR(m.X(), 6, 1e-12);
    EXPECT_NEAR(m.Y(), 7, 1e-12);
}

// The fit doubles X and Y and acts on the shifted point: (1, 1, 1) becomes (2, 1, 6) and then (4,
// 2, 6). In the opposite order X would be 1 * 2 + 1 = 3.
TEST(ProgramTransform, ApplyMatrixComposesAfterTheCurrentTransformation)
{
    const Point3 src[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    const Point3 dst[3] = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 0 } };
    double s[15];
    ASSERT_TRUE(FitAffineFromPointPairs(src, 3, dst, 3, s));
    ProgramTransform t;
    t.Shift(1, 0, 5);
    ASSERT_TRUE(t.ApplyMatrix(s));
    const AxisVec m = t.Forward(At(1, 1, 1));
    EXPECT_NEAR(m.X(), 4, 1e-12);
    EXPECT_NEAR(m.Y(), 2, 1e-12);
    EXPECT_NEAR(m.Z(), 6, 1e-12);   // the fit leaves Z alone
    EXPECT_EQ(t.GetUndoCount(), 2);
    EXPECT_TRUE(t.ApplyMatrix(nullptr));   // no solution: nothing to do
    EXPECT_EQ(t.GetUndoCount(), 2);
}

// The message thread changes the machine's transformation while the engine
// thread converts positions: every conversion must use one whole state (the
// matrices of one moment, a grid that is not being rebuilt under it).
TEST(ProgramTransform, ReadersNeverSeeAHalfChangedTransformation)
{
    const AxisVec p = At(3, 4, 5);
    // The writer's matrix passes through three states: identity, shifted, and shifted then
    // rotated. A reference object given the same calls on one thread yields the allowed results to
    // the bit.
    std::vector<AxisVec> forwardResults, inverseResults;
    {
        ProgramTransform reference;
        forwardResults.push_back(reference.Forward(p));
        inverseResults.push_back(reference.Inverse(p));
        reference.Shift(1.5, -2.25, 0.5);
        forwardResults.push_back(reference.Forward(p));
        inverseResults.push_back(reference.Inverse(p));
        reference.Rotate(0, 0, 37);
        forwardResults.push_back(reference.Forward(p));
        inverseResults.push_back(reference.Inverse(p));
    }
    auto oneOf = [](const AxisVec& v, const std::vector<AxisVec>& allowed) {
        for (const AxisVec& a : allowed)
            if (std::memcmp(&a, &v, sizeof(AxisVec)) == 0) return true;
        return false;
    };

    ProgramTransform t;
    std::atomic<bool> stop{ false };
    std::atomic<int> rounds{ 0 };
    std::thread writer([&] {
        for (int round = 0; !stop.load(); rounds = ++round)
        {
            t.Shift(1.5, -2.25, 0.5);
            t.Rotate(0, 0, 37);
            t.BeginWarp();
            // The nine points of a round share one height, round % 7, so a grid caught half built
            // still gives that height, while a mixture of heights 2 and 3 could give a fraction.
            for (int i = 0; i < 9; ++i) t.AddWarpPoint(At(i % 3 * 10.0, i / 3 * 10.0, round % 7));
            // Takes back the grid load, the rotation and the shift. When BeginWarp found an empty
            // grid it saved nothing, and the third Undo has nothing to do; either way the round
            // ends at the identity.
            t.Undo();
            t.Undo();
            t.Undo();
        }
    });
    // Errors are counted here and checked after the join. A fatal assertion inside the loop would
    // leave the function while the thread is still joinable, and destroying such a std::thread
    // ends the program.
    int wrong = 0;
    // Read for as long as the writer needs for thirty thousand rounds.
    while (rounds.load() < 30000)
    {
        if (!oneOf(t.Forward(p), forwardResults)) ++wrong;
        if (!oneOf(t.Inverse(p), inverseResults)) ++wrong;
        // Every grid the writer builds has one height, a whole number 0..6.
        double c = -1;
        // c starts outside the accepted range, so the call must write it even at a moment when the
        // grid is empty.
        t.GetWarpOffset(Point3{ 5, 5, 0 }, c);
        if (!(c >= 0 && c <= 6 && c == std::floor(c))) ++wrong;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(wrong, 0);
}

// Conversions through the identity take no lock; after every kind of change
// they must still give, bit for bit, what the matrices the object holds give
// (negative zeros included, which an inverse by cofactors can hold).
TEST(ProgramTransform, ConversionsFollowEveryChangeOfTheMatrices)
{
    const auto apply = [](const Matrix4& m, const AxisVec& v) {
        AxisVec r = v;
        for (int row = 0; row < 3; ++row)
            r.axis[row] = m.At(row, 0) * v.axis[0] + m.At(row, 1) * v.axis[1] + m.At(row, 2) * v.axis[2] + m.At(row, 3);
        return r;
    };
    // Signed zeros tell a real product from a plain copy: under the identity, x = -0.0 gives -0.0
    // + 0.0 + -0.0 + 0.0, which is +0.0, so handing back the input unchanged would fail.
    const AxisVec points[] = { At(1.5, -2.0, 0.25), At(-0.0, 0.0, -0.0), At(0.0, -0.0, 3.0) };
    const auto expectFollows = [&](const ProgramTransform& t, const char* after) {
        for (const AxisVec& p : points)
        {
            const AxisVec f = t.Forward(p), i = t.Inverse(p), wantF = apply(t.GetMatrix(), p),
                          wantI = apply(t.GetInverseMatrix(), p);
            Matrix4 m, m3;
            const AxisVec i2 = t.InverseWithMatrix(p, m);
            bool unit = false;
            const AxisVec i3 = t.InverseAndForward(p, m3, unit);
            EXPECT_EQ(std::memcmp(f.axis, wantF.axis, sizeof(f.axis)), 0) << after;
            EXPECT_EQ(std::memcmp(i.axis, wantI.axis, sizeof(i.axis)), 0) << after;
            EXPECT_EQ(std::memcmp(i2.axis, wantI.axis, sizeof(i2.axis)), 0) << after;
            EXPECT_EQ(std::memcmp(i3.axis, wantI.axis, sizeof(i3.axis)), 0) << after;
            EXPECT_TRUE(SameBits(m, t.GetMatrix())) << after;
            EXPECT_EQ(unit, !t.IsNonIdentity()) << after;
            // With unit true the forward matrix is known to be the identity and m3 is not checked,
            // so a caller has to look at unit before using it.
            if (!unit)
            {
                EXPECT_TRUE(SameBits(m3, t.GetMatrix())) << after;
            }
        }
    };
    ProgramTransform t, other;
    expectFollows(t, "construction");
    ASSERT_TRUE(t.Shift(1.0, 2.0, 0.0));
    expectFollows(t, "shift");
    t.Undo();
    expectFollows(t, "undo");
    ASSERT_TRUE(t.Mirror(true, false, false));
    ASSERT_TRUE(t.Mirror(true, false, false));
    expectFollows(t, "mirror twice");
    ASSERT_TRUE(t.SetAffine(1.0, 0.0, 0.0, 0.0, 1.0, 0.0));
    expectFollows(t, "affine identity");
    ASSERT_TRUE(other.Rotate(0.0, 0.0, 30.0));
    // t is at the identity here, so a copy that took the matrices but still passed for the
    // identity would go on returning unrotated points.
    t.CopyFrom(other);
    expectFollows(t, "copy");
    t.Reset();
    expectFollows(t, "reset");
}

// The identity's products, worked out without a matrix, must be the matrix
// product bit for bit: signed zeros, infinities and NaN included.
TEST(ProgramTransform, UnitApplyIsTheIdentityProductBitForBit)
{
    Matrix4 unit;
    unit.SetIdentity();
    const double values[] = { 0.0, -0.0, 1.5, -2.25, 1e-310, -1e308, inf, -inf, qnan };
    for (double x : values)
        for (double y : values)
            for (double z : values)
            {
                const AxisVec v = At(x, y, z);
                AxisVec want = v;
                // One unset coordinate makes all three NaN. For values that pass, the product is
                // written out in full because 0 * infinity is NaN: an infinite X can spoil Y and
                // Z, which a plain copy would miss.
                if (!AxisVec::IsSetValue(x) || !AxisVec::IsSetValue(y) || !AxisVec::IsSetValue(z))
                    want.axis[0] = want.axis[1] = want.axis[2] = qnan;
                else
                    for (int row = 0; row < 3; ++row)
                        want.axis[row] = unit.At(row, 0) * x + unit.At(row, 1) * y + unit.At(row, 2) * z + unit.At(row, 3);
                const AxisVec got = ProgramTransform::ApplyUnit(v);
                EXPECT_EQ(std::memcmp(got.axis, want.axis, sizeof(got.axis)), 0) << x << " " << y << " " << z;
            }
}
