/*
 * Checks the vector of nine axis values in which a value that is not finite marks an axis as
 * unset. The tests build vectors with Vec and Unset, run one operation and compare the outcome
 * axis by axis through ExpectAxes, which is exact and lets NaN match NaN. Much of the work is on
 * the edges between set and unset: copying through a mask, comparing, growing extents and doing
 * arithmetic. The rest covers unit conversion, plane permutation, access outside the record, jog
 * bits and integer conversion.
 */
#include "core/AxisVec.h"
#include "core/Axis.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
const double NaN = AxisVec::Nan();
// An infinity is the second kind of unset value: the finite tests refuse it as they refuse NaN,
// while the NaN tests do not count it.
const double Inf = std::numeric_limits<double>::infinity();

AxisVec Vec(double x, double y, double z, double a, double b, double c, double u, double v, double w)
{
    AxisVec r;
    return r.Set(x, y, z, a, b, c, u, v, w);
}

AxisVec Unset()
{
    AxisVec r;
    return r.SetAllNaN();
}

// NaN never compares equal to itself, so the marker's exact pattern can only be checked on its raw
// bits. The memcpy reads them without breaking the aliasing rules.
uint64_t Bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Exact per-axis comparison in which NaN equals NaN.
void ExpectAxes(const AxisVec& got, const AxisVec& want)
{
    for (int i = 0; i < 9; ++i)
    {
        if (std::isnan(want.axis[i])) EXPECT_TRUE(std::isnan(got.axis[i])) << "axis " << i;
        else EXPECT_EQ(got.axis[i], want.axis[i]) << "axis " << i;
    }
}
}

TEST(AxisVec, UnsetMarkerIsTheQuietNaN)
{
    AxisVec v = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);
    v.SetAllNaN();
    for (double d : v.axis) EXPECT_EQ(Bits(d), 0x7ff8000000000000ull);
    AxisVec m = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The mask holds 0 where the source is finite and the marker where it is not. Axis 3 shows
    // that an infinity turns into the same NaN bits, and axis 0 that the old value 1 is
    // overwritten.
    m.FiniteMask(Vec(1, NaN, 1, Inf, 1, 1, 1, 1, 1));
    EXPECT_EQ(Bits(m.axis[1]), 0x7ff8000000000000ull);
    EXPECT_EQ(Bits(m.axis[3]), 0x7ff8000000000000ull);
    EXPECT_EQ(m.axis[0], 0.0);
}

TEST(AxisVec, Tests)
{
    AxisVec all = Unset();
    EXPECT_TRUE(AxisVec::IsAllNaN(&all));
    EXPECT_FALSE(AxisVec::IsFinite(&all));
    EXPECT_FALSE(AxisVec::AnyFinite(&all));

    AxisVec infOne = Unset();
    infOne.axis[4] = Inf;
    EXPECT_FALSE(AxisVec::IsAllNaN(&infOne));   // an infinity is not NaN
    EXPECT_FALSE(AxisVec::AnyFinite(&infOne));  // ... but it is unset

    AxisVec set = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE(AxisVec::IsFinite(&set));
    // The largest magnitudes are still ordinary set values; only a true infinity fails.
    set.axis[8] = -DBL_MAX;
    EXPECT_TRUE(AxisVec::IsFinite(&set));
    // One unset axis is enough to fail IsFinite, while AnyFinite needs just one set axis and still
    // holds.
    set.axis[8] = -Inf;
    EXPECT_FALSE(AxisVec::IsFinite(&set));
    EXPECT_TRUE(AxisVec::AnyFinite(&set));
    EXPECT_FALSE(AxisVec::AnyNaN(&set));

    // A null vector answers false to each of the four questions, even to IsAllNaN, so a false
    // answer does not prove that the vector has set axes.
    EXPECT_FALSE(AxisVec::IsFinite(nullptr));
    EXPECT_FALSE(AxisVec::AnyFinite(nullptr));
    EXPECT_FALSE(AxisVec::IsAllNaN(nullptr));
    EXPECT_FALSE(AxisVec::AnyNaN(nullptr));
}

TEST(AxisVec, IsZeroIgnoresUnsetAxes)
{
    EXPECT_TRUE(Unset().IsZero());
    // The limit of 1e-11 is inclusive and works on the magnitude. NaN is skipped and counts as
    // zero, but an infinity does not, although other tests treat it as unset.
    struct { double v; bool zero; } cases[] = {
        { 2e-11, false }, { 1e-11, true }, { -1e-11, true }, { -2e-11, false }, { Inf, false }, { NaN, true },
    };
    for (const auto& c : cases)
    {
        AxisVec v;
        v.Clear();
        // Axis 7 lies in the UVW group, so that group follows the value while XYZ and ABC stay
        // zero in every case.
        v.axis[7] = c.v;
        EXPECT_EQ(v.IsZero(), c.zero) << c.v;
        EXPECT_EQ(v.IsZeroUVW(), c.zero) << c.v;
        EXPECT_TRUE(v.IsZeroXYZ());
        EXPECT_TRUE(v.IsZeroABC());
    }
}

TEST(AxisVec, EqualsTreatsTwoUnsetAxesAsEqual)
{
    // Two unset axes match even when one is an infinity and the other NaN, but a set axis never
    // matches an unset one, not even with a tolerance of 1e9. The tolerance is inclusive: 5 and
    // 5.5 match at 0.5 and differ at 0.49.
    struct { AxisVec a, b; double tol; bool equal; } cases[] = {
        { Unset(), Unset(), 1e-100, true },
        { Vec(1, NaN, 0, 0, 0, 0, 0, 0, 0), Vec(1, 2, 0, 0, 0, 0, 0, 0, 0), 1e-100, false },
        { Vec(1, 2, 0, 0, 0, 0, 0, 0, 0), Vec(1, NaN, 0, 0, 0, 0, 0, 0, 0), 1e9, false },
        { Vec(1, 0, 0, 0, 0, 0, 0, 0, 0), Vec(1 + 1e-15, 0, 0, 0, 0, 0, 0, 0, 0), 1e-100, false },
        { Vec(1, 0, 0, 0, 0, 0, 0, 0, 0), Vec(1 + 1e-15, 0, 0, 0, 0, 0, 0, 0, 0), 1e-14, true },
        { Vec(Inf, 0, 0, 0, 0, 0, 0, 0, NaN), Vec(NaN, 0, 0, 0, 0, 0, 0, 0, -Inf), 1e-100, true },
        { Vec(0, 0, 0, 0, 0, 0, 0, 0, 5), Vec(0, 0, 0, 0, 0, 0, 0, 0, 5.5), 0.5, true },
        { Vec(0, 0, 0, 0, 0, 0, 0, 0, 5), Vec(0, 0, 0, 0, 0, 0, 0, 0, 5.5), 0.49, false },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ(c.a.EqualsWithin(c.b, c.tol), c.equal) << "case " << i;
        // Equals and NotEquals take no tolerance and must give the same answers as this tiny one,
        // so they are only compared on these rows.
        if (c.tol == 1e-100)
        {
            EXPECT_EQ(c.a.Equals(c.b), c.equal) << "case " << i;
            EXPECT_EQ(c.a.NotEquals(c.b), !c.equal) << "case " << i;
        }
    }
    AxisVec tol;
    // Only Z gets some room. A difference of 0.05 passes there and fails on Y, whose tolerance is
    // 0.
    tol.SetZero().axis[2] = 0.1;
    EXPECT_TRUE(Vec(0, 0, 1, 0, 0, 0, 0, 0, 0).EqualsWithinEach(Vec(0, 0, 1.05, 0, 0, 0, 0, 0, 0), tol));
    EXPECT_FALSE(Vec(0, 1, 1, 0, 0, 0, 0, 0, 0).EqualsWithinEach(Vec(0, 1.05, 1, 0, 0, 0, 0, 0, 0), tol));
}

TEST(AxisVec, CopyFamilyWithUnsetAxes)
{
    const AxisVec onlyZ = Vec(NaN, NaN, 7, NaN, NaN, NaN, NaN, NaN, NaN);
    const AxisVec full = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);

    AxisVec a = full;
    // Set axes of the source win and its unset ones leave the target alone. FillUnset below works
    // the other way round: only the target's unset axes are filled.
    ExpectAxes(a.CopyFinite(onlyZ), Vec(1, 2, 7, 4, 5, 6, 7, 8, 9));

    AxisVec b = onlyZ;
    ExpectAxes(b.FillUnset(full), Vec(1, 2, 7, 4, 5, 6, 7, 8, 9));

    AxisVec c = full;
    // The source serves only as a pattern: Z keeps the target's own 3, not the 7.
    ExpectAxes(c.UnsetLike(onlyZ), Vec(NaN, NaN, 3, NaN, NaN, NaN, NaN, NaN, NaN));

    AxisVec d;
    // The second argument is the mask, and only whether its axes are finite matters. The masked
    // copies pass Z, the unmasked ones pass the other eight; the name's ending tells what fills
    // the rest: 0, NaN or 1. Reusing d shows that each call writes the whole record.
    ExpectAxes(d.CopyMasked(full, onlyZ), Vec(0, 0, 3, 0, 0, 0, 0, 0, 0));
    ExpectAxes(d.CopyMaskedNaN(full, onlyZ), Vec(NaN, NaN, 3, NaN, NaN, NaN, NaN, NaN, NaN));
    ExpectAxes(d.CopyMaskedOne(full, onlyZ), Vec(1, 1, 3, 1, 1, 1, 1, 1, 1));
    ExpectAxes(d.CopyUnmasked(full, onlyZ), Vec(1, 2, 0, 4, 5, 6, 7, 8, 9));
    ExpectAxes(d.CopyUnmaskedNaN(full, onlyZ), Vec(1, 2, NaN, 4, 5, 6, 7, 8, 9));
    ExpectAxes(d.CopyUnmaskedOne(full, onlyZ), Vec(1, 2, 1, 4, 5, 6, 7, 8, 9));
    ExpectAxes(d.FiniteOrZero(onlyZ), Vec(0, 0, 7, 0, 0, 0, 0, 0, 0));
    ExpectAxes(d.FiniteOrOne(onlyZ), Vec(1, 1, 7, 1, 1, 1, 1, 1, 1));
    ExpectAxes(d.FiniteMaskOne(onlyZ), Vec(NaN, NaN, 1, NaN, NaN, NaN, NaN, NaN, NaN));
    ExpectAxes(d.FiniteFlags(onlyZ), Vec(0, 0, 1, 0, 0, 0, 0, 0, 0));
    // The choice is made per axis: Z comes from the first vector, the others from the second.
    ExpectAxes(d.FirstFinite(onlyZ, full), Vec(1, 2, 7, 4, 5, 6, 7, 8, 9));

    AxisVec e = full;
    // A null argument makes these calls do nothing, and they still return the vector so the chain
    // goes on.
    e.CopyIfGiven(nullptr).CopyFiniteIfGiven(nullptr).UnsetLikeIfGiven(nullptr).FillUnsetIfGiven(nullptr);
    ExpectAxes(e, full);
    AxisVec f;
    full.CopyTo(f);
    ExpectAxes(f, full);
}

TEST(AxisVec, ExtentsSkipUnsetAxes)
{
    // A running minimum that meets an unset axis keeps what it had found.
    struct { double mine, other, min, max; } cases[] = {
        { 5, 3, 3, 5 }, { 3, 5, 3, 5 }, { 5, NaN, 5, 5 }, { NaN, 5, 5, 5 }, { NaN, NaN, NaN, NaN },
        { DBL_MAX, 2, 2, DBL_MAX }, { -DBL_MAX, 2, -DBL_MAX, 2 },
    };
    for (const auto& c : cases)
    {
        // The other axes stay unset on both sides; only axis 1 carries the case.
        AxisVec lo = Unset(), hi = Unset(), o = Unset();
        lo.axis[1] = hi.axis[1] = c.mine;
        o.axis[1] = c.other;
        lo.MinWith(o);
        hi.MaxWith(o);
        if (std::isnan(c.min)) EXPECT_TRUE(std::isnan(lo.axis[1]));
        else EXPECT_EQ(lo.axis[1], c.min) << c.mine << " " << c.other;
        if (std::isnan(c.max)) EXPECT_TRUE(std::isnan(hi.axis[1]));
        else EXPECT_EQ(hi.axis[1], c.max) << c.mine << " " << c.other;
    }

    // Extents over a path whose second point has no Z: Z keeps the first point's value.
    AxisVec lo, hi;
    // The minimum starts at the highest value and the maximum at the lowest, so the first set
    // value replaces both.
    lo.SetHighest();
    hi.SetLowest();
    const AxisVec points[] = { Vec(1, 1, -4, 0, 0, 0, 0, 0, 0), Vec(3, -2, NaN, 0, 0, 0, 0, 0, 0), Vec(2, 0, -1, 0, 0, 0, 0, 0, 0) };
    for (const auto& p : points) { lo.MinWith(p); hi.MaxWith(p); }
    EXPECT_EQ(lo.axis[2], -4.0);
    EXPECT_EQ(hi.axis[2], -1.0);
    EXPECT_EQ(lo.axis[1], -2.0);
    EXPECT_EQ(hi.axis[0], 3.0);
}

TEST(AxisVec, ZeroHuge)
{
    AxisVec v;
    // Extents that never met a point still hold their starting values; this turns them into zeros.
    ExpectAxes(v.SetHighest().ZeroHuge(), Vec(0, 0, 0, 0, 0, 0, 0, 0, 0));
    ExpectAxes(v.SetLowest().ZeroHuge(), Vec(0, 0, 0, 0, 0, 0, 0, 0, 0));
    ExpectAxes(v.SetAllNaN().ZeroHuge(), Unset());
    // The limit is about a tenth of DBL_MAX: a value at it stays, 1.8e307 and the infinities
    // become 0, and NaN stays unset.
    ExpectAxes(Vec(1.7976931348623158e307, -1.7976931348623158e307, 1.8e307, -1.8e307, 5, Inf, -Inf, 0, NaN).ZeroHuge(),
               Vec(1.7976931348623158e307, -1.7976931348623158e307, 0, 0, 5, 0, 0, 0, NaN));
}

TEST(AxisVec, UnitConversionLeavesRotaryAxes)
{
    const AxisVec mm = Vec(25.4, 50.8, -25.4, 90, 45, 30, 254, 2.54, 0);
    AxisVec in;
    // X, Y, Z and U, V, W are lengths and are divided by 25.4; A, B, C are angles and stay. With
    // the flag false the values are copied unchanged.
    ExpectAxes(in.CopyToInch(mm, true), Vec(1, 2, -1, 90, 45, 30, 10, 0.1, 0));
    ExpectAxes(in.CopyToInch(mm.axis, false), mm);
    AxisVec back;
    ExpectAxes(back.CopyToMm(Vec(1, 2, -1, 90, 45, 30, 10, 0.5, NaN), true), Vec(25.4, 50.8, -25.4, 90, 45, 30, 254, 12.7, NaN));
}

TEST(AxisVec, PermuteXYZ)
{
    // Result axis i takes the old axis (i + plane) mod 3. For plane 1 that turns 1, 2, 3 into 2,
    // 3, 1; the six other axes do not move.
    struct { int plane; AxisVec want; } cases[] = {
        { 0, Vec(1, 2, 3, 4, 5, 6, 7, 8, 9) },
        { 1, Vec(2, 3, 1, 4, 5, 6, 7, 8, 9) },
        { 2, Vec(3, 1, 2, 4, 5, 6, 7, 8, 9) },
    };
    for (const auto& c : cases)
    {
        AxisVec v = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);
        ExpectAxes(v.PermuteXYZ(c.plane), c.want);
        // GetInPlane must follow the same mapping as the permutation, but reads from a vector left
        // in its normal order.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Vec(1, 2, 3, 4, 5, 6, 7, 8, 9).GetInPlane(c.plane, i), c.want.axis[i]);
    }
}

TEST(AxisVec, ArithmeticAndAliasing)
{
    AxisVec v = Vec(1, -2, 3, -4, 5, -6, 7, -8, NaN);
    // The temporary copy takes the result, so v keeps its values for the lines below.
    ExpectAxes(AxisVec(v).Add(v), Vec(2, -4, 6, -8, 10, -12, 14, -16, NaN));
    AxisVec s = v;
    // Here the target is also both operands, so no axis may be overwritten before its old value
    // has been read.
    ExpectAxes(s.Sum(s, s), Vec(2, -4, 6, -8, 10, -12, 14, -16, NaN));
    ExpectAxes(AxisVec(v).Difference(v, Vec(1, 1, 1, 1, 1, 1, 1, 1, 1)), Vec(0, -3, 2, -5, 4, -7, 6, -9, NaN));
    ExpectAxes(AxisVec(v).AbsOf(v), Vec(1, 2, 3, 4, 5, 6, 7, 8, NaN));
    // Sign gives 0 for an unset axis, where the other operations on v carry the NaN on.
    ExpectAxes(AxisVec(v).Sign(v), Vec(1, -1, 1, -1, 1, -1, 1, -1, 0));
    // The result depends only on the two ends: W becomes 22.5 although v has it unset.
    ExpectAxes(AxisVec(v).Lerp(Vec(0, 0, 0, 0, 0, 0, 0, 0, 0), Vec(10, 20, 30, 40, 50, 60, 70, 80, 90), 0.25),
               Vec(2.5, 5, 7.5, 10, 12.5, 15, 17.5, 20, 22.5));
    ExpectAxes(AxisVec(v).Scaled(v, 2), Vec(2, -4, 6, -8, 10, -12, 14, -16, NaN));
    ExpectAxes(AxisVec(v).Divided(v, 2), Vec(0.5, -1, 1.5, -2, 2.5, -3, 3.5, -4, NaN));
    // A point has three coordinates, so only X, Y and Z change.
    ExpectAxes(AxisVec(v).AddPoint(Point3{ 1, 1, 1 }), Vec(2, -1, 4, -4, 5, -6, 7, -8, NaN));
    ExpectAxes(AxisVec(v).DividePoint(Point3{ 2, 2, 2 }), Vec(0.5, -1, 1.5, -4, 5, -6, 7, -8, NaN));
    ExpectAxes(AxisVec(v).SumPoint(v, Point3{ 1, 2, 3 }), Vec(2, 0, 6, -4, 5, -6, 7, -8, NaN));
    // The largest and smallest value skip the unset W, while Length further down becomes NaN
    // because of it.
    EXPECT_EQ(v.MaxValue(), 7.0);
    EXPECT_EQ(v.MinValue(), -8.0);
    EXPECT_TRUE(std::isnan(Unset().MaxValue()));
    EXPECT_DOUBLE_EQ(Vec(3, 4, 0, 0, 0, 0, 0, 0, 0).Distance(Vec(0, 0, 0, 0, 0, 0, 0, 0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(Vec(0, 0, 0, 2, 3, 6, 0, 0, 0).LengthABC(), 7.0);
    EXPECT_TRUE(std::isnan(v.Length()));
}

TEST(AxisVec, RefAndGetOutsideTheRecord)
{
    AxisVec v = Vec(1, 2, 3, 4, 5, 6, 7, 8, 9);
    v.Ref(8) = 90;
    EXPECT_EQ(v.axis[8], 90.0);
    v.Ref(9) = 42;
    // Indices off either end share one static slot, so this adds 1 to the 42 just stored and gives
    // 43.
    v.Ref(-1) += 1;
    EXPECT_EQ(AxisVec::Scratch, 43.0);     // kept in the scratch slot
    ExpectAxes(v, Vec(1, 2, 3, 4, 5, 6, 7, 8, 90));
    // Reading outside the record gives 0, not the 43 left in the slot.
    EXPECT_EQ(v.Get(9), 0.0);
    EXPECT_EQ(v.Get(-1), 0.0);
    EXPECT_EQ(v.Get(3), 4.0);
}

TEST(AxisVec, RotateXY)
{
    AxisVec v = Vec(1, 0, 5, 0, 0, 0, 0, 0, 0);
    v.RotateXY(M_PI / 2);
    // The cosine of a rounded quarter turn is not exactly zero, hence the tolerance. Z takes no
    // part and must stay exact.
    EXPECT_NEAR(v.axis[0], 0.0, 1e-15);
    EXPECT_NEAR(v.axis[1], 1.0, 1e-15);
    EXPECT_EQ(v.axis[2], 5.0);
}

TEST(AxisVec, FromJogBits)
{
    // An axis has two bits, the lower for minus and the upper for plus. 0x22 sets bits 1 and 5,
    // which are X plus and Z plus.
    ExpectAxes(AxisVec::FromJogBits(0x22), Vec(1, NaN, 1, NaN, NaN, NaN, NaN, NaN, NaN));
    // With both bits of an axis set, plus wins; Axis::JogBitToAxis refuses the same value.
    ExpectAxes(AxisVec::FromJogBits(0x3), Vec(1, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN));
    // Bit 16 is W minus and bit 2 is Y minus.
    ExpectAxes(AxisVec::FromJogBits(0x10000 | 0x4), Vec(NaN, -1, NaN, NaN, NaN, NaN, NaN, NaN, -1));
    ExpectAxes(AxisVec::FromJogBits(0), Unset());
}

TEST(AxisVec, IntConversions)
{
    const int32_t in32[9] = { 1, -2, 3, -4, 5, -6, 7, -8, 2147483647 };
    const int16_t in16[9] = { 1, -2, 3, -4, 5, -6, 7, -8, -32768 };
    AxisVec v;
    ExpectAxes(v.FromInt32(in32), Vec(1, -2, 3, -4, 5, -6, 7, -8, 2147483647));
    ExpectAxes(v.FromInt16(in16), Vec(1, -2, 3, -4, 5, -6, 7, -8, -32768));
    int32_t out[9];
    Vec(1.9, -1.9, 0.5, -0.5, 2, -2, 3.99, -3.99, 0).ToInt32(out);
    // Conversion cuts towards zero and does not round: 1.9 gives 1, -1.9 gives -1 and -0.5 gives
    // 0.
    const int32_t want[9] = { 1, -1, 0, 0, 2, -2, 3, -3, 0 };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], want[i]);
}
