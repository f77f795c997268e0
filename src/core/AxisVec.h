#pragma once
// AxisVec: nine doubles in the fixed axis order X, Y, Z, A, B, C, U, V, W
// (index 0..8) for every position, offset, limit, speed, scale and direction.
// Linear axes (X, Y, Z, U, V, W) are millimetres, rotary axes (A, B, C) degrees.
//
// A value is *set* when it is finite (|v| <= DBL_MAX); NaN and both infinities
// are unset, and every operation that marks a value unset writes the quiet NaN
// (bit pattern 0x7ff8000000000000). All nine unset means "nothing given".
//
// Conventions: the record an operation writes is `this` (its first operand) and
// the operation returns it, so calls chain. Operands may be the same record:
// per-axis operations read each axis before writing it. Arithmetic follows IEEE
// rules, so an unset operand leaves that axis unset; division by zero is not
// guarded. Tolerances: zero |v| <= 1e-11, one |v - 1| <= 1e-11, equal
// |a - b| <= 1e-100.
//
// A plain value (trivial, no heap, no virtual functions), kept by value inside
// motion records and tables and used from every thread. AxisVec::Scratch is a
// per-thread sink that Ref uses for an index outside 0..8.

#include "core/Point3.h"
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <type_traits>

struct AxisVec
{
    double axis[9];

    static constexpr int Count = 9;
    static thread_local double Scratch;

    static constexpr double Nan() { return std::numeric_limits<double>::quiet_NaN(); }
    /// True when v is a finite number (the axis is given).
    static bool IsSetValue(double v) { return std::fabs(v) <= DBL_MAX; }

    double& X() { return axis[0]; }
    double& Y() { return axis[1]; }
    double& Z() { return axis[2]; }
    double& A() { return axis[3]; }
    double& B() { return axis[4]; }
    double& C() { return axis[5]; }
    double& U() { return axis[6]; }
    double& V() { return axis[7]; }
    double& W() { return axis[8]; }
    double X() const { return axis[0]; }
    double Y() const { return axis[1]; }
    double Z() const { return axis[2]; }
    double A() const { return axis[3]; }
    double B() const { return axis[4]; }
    double C() const { return axis[5]; }
    double U() const { return axis[6]; }
    double V() const { return axis[7]; }
    double W() const { return axis[8]; }

    // ---- fill
    AxisVec& Clear() { return Fill(0.0); }
    AxisVec& SetZero() { return Fill(0.0); }
    AxisVec& SetOne() { return Fill(1.0); }
    AxisVec& SetAllNaN() { return Fill(Nan()); }
    AxisVec& Invalidate() { return Fill(Nan()); }
    /// Start values of a running maximum / minimum; both count as set.
    AxisVec& SetLowest() { return Fill(-DBL_MAX); }
    AxisVec& SetHighest() { return Fill(DBL_MAX); }
    /// X, Y, Z from three doubles, the other six 0.
    AxisVec& SetXYZ(double x, double y, double z) { Fill(0.0); axis[0] = x; axis[1] = y; axis[2] = z; return *this; }
    AxisVec& Set(double x, double y, double z, double a, double b, double c, double u, double v, double w)
    {
        axis[0] = x; axis[1] = y; axis[2] = z; axis[3] = a; axis[4] = b; axis[5] = c; axis[6] = u; axis[7] = v; axis[8] = w;
        return *this;
    }
    AxisVec& SetValues(double x, double y, double z, double a, double b, double c, double u, double v, double w)
    {
        return Set(x, y, z, a, b, c, u, v, w);
    }
    AxisVec& FromInt32(const int32_t* v) { for (int i = 0; i < 9; ++i) axis[i] = v[i]; return *this; }
    AxisVec& FromInt16(const int16_t* v) { for (int i = 0; i < 9; ++i) axis[i] = v[i]; return *this; }
    /// Nine values truncated toward zero; the caller keeps them in int range.
    void ToInt32(int32_t* out) const { for (int i = 0; i < 9; ++i) out[i] = (int32_t)axis[i]; }
    /// All nine unset, then -1.0 / +1.0 per axis whose minus / plus jog bit is
    /// set (plus wins when both are set).
    static AxisVec FromJogBits(uint32_t jogBits);

    // ---- copy
    AxisVec& Copy(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = o.axis[i]; return *this; }
    AxisVec& Assign(const AxisVec& o) { return Copy(o); }
    AxisVec& AssignFrom(const AxisVec& o) { return Copy(o); }
    AxisVec& CopyFrom(const AxisVec& o) { return Copy(o); }
    AxisVec& CopyTo(AxisVec& dest) const { return dest.Copy(*this); }
    AxisVec& CopyIfGiven(const AxisVec* o) { if (o) Copy(*o); return *this; }
    /// Per axis: takes other's value only where other is set.
    AxisVec& CopyFinite(const AxisVec& o)
    {
        for (int i = 0; i < 9; ++i) if (IsSetValue(o.axis[i])) axis[i] = o.axis[i];
        return *this;
    }
    AxisVec& CopyFiniteIfGiven(const AxisVec* o) { if (o) CopyFinite(*o); return *this; }
    /// Per axis: becomes unset where other is unset.
    AxisVec& UnsetLike(const AxisVec& o)
    {
        for (int i = 0; i < 9; ++i) if (!IsSetValue(o.axis[i])) axis[i] = Nan();
        return *this;
    }
    AxisVec& UnsetLikeIfGiven(const AxisVec* o) { if (o) UnsetLike(*o); return *this; }
    /// Per axis: where this is unset it takes other's value (which may be unset too).
    AxisVec& FillUnset(const AxisVec& o)
    {
        for (int i = 0; i < 9; ++i) if (!IsSetValue(axis[i])) axis[i] = o.axis[i];
        return *this;
    }
    AxisVec& FillUnsetIfGiven(const AxisVec* o) { if (o) FillUnset(*o); return *this; }
    /// 0 where other is set, unset where it is not.
    AxisVec& FiniteMask(const AxisVec& o) { return MapFlags(o, 0.0, Nan()); }
    /// 1.0 where other is set, unset where it is not.
    AxisVec& FiniteMaskOne(const AxisVec& o) { return MapFlags(o, 1.0, Nan()); }
    /// 1.0 where other is set, 0 where it is not.
    AxisVec& FiniteFlags(const AxisVec& o) { return MapFlags(o, 1.0, 0.0); }
    /// source with each unset value replaced by 0 / by 1.0.
    AxisVec& FiniteOrZero(const AxisVec& s) { for (int i = 0; i < 9; ++i) axis[i] = IsSetValue(s.axis[i]) ? s.axis[i] : 0.0; return *this; }
    AxisVec& FiniteOrOne(const AxisVec& s) { for (int i = 0; i < 9; ++i) axis[i] = IsSetValue(s.axis[i]) ? s.axis[i] : 1.0; return *this; }
    /// a's value where it is set, else b's.
    AxisVec& FirstFinite(const AxisVec& a, const AxisVec& b)
    {
        for (int i = 0; i < 9; ++i) axis[i] = IsSetValue(a.axis[i]) ? a.axis[i] : b.axis[i];
        return *this;
    }
    /// source's value where mask is set, else 0 / unset / 1.0.
    AxisVec& CopyMasked(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, 0.0, true); }
    AxisVec& CopyMaskedNaN(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, Nan(), true); }
    AxisVec& CopyMaskedOne(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, 1.0, true); }
    /// unset / 0 / 1.0 where mask is set, else source's value.
    AxisVec& CopyUnmaskedNaN(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, Nan(), false); }
    AxisVec& CopyUnmasked(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, 0.0, false); }
    AxisVec& CopyUnmaskedOne(const AxisVec& s, const AxisVec& mask) { return MaskSelect(s, mask, 1.0, false); }

    // ---- per axis
    AxisVec& SetX(double v) { axis[0] = v; return *this; }
    AxisVec& SetY(double v) { axis[1] = v; return *this; }
    AxisVec& SetZ(double v) { axis[2] = v; return *this; }
    AxisVec& SetA(double v) { axis[3] = v; return *this; }
    AxisVec& SetB(double v) { axis[4] = v; return *this; }
    AxisVec& SetC(double v) { axis[5] = v; return *this; }
    AxisVec& SetU(double v) { axis[6] = v; return *this; }
    AxisVec& SetV(double v) { axis[7] = v; return *this; }
    AxisVec& SetW(double v) { axis[8] = v; return *this; }
    AxisVec& AddX(double v) { axis[0] += v; return *this; }
    AxisVec& AddY(double v) { axis[1] += v; return *this; }
    AxisVec& AddZ(double v) { axis[2] += v; return *this; }
    AxisVec& AddA(double v) { axis[3] += v; return *this; }
    AxisVec& AddB(double v) { axis[4] += v; return *this; }
    AxisVec& AddC(double v) { axis[5] += v; return *this; }
    AxisVec& AddU(double v) { axis[6] += v; return *this; }
    AxisVec& AddV(double v) { axis[7] += v; return *this; }
    AxisVec& AddW(double v) { axis[8] += v; return *this; }
    /// The value of axis 0..8; any other index gives the per-thread scratch slot.
    double& Ref(int i) { return (i >= 0 && i < 9) ? axis[i] : Scratch; }
    /// The value of axis 0..8; 0 for any other index.
    double Get(int i) const { return (i >= 0 && i < 9) ? axis[i] : 0.0; }
    /// Axis (plane + i + 3) % 3 when plane is not 0, else axis i; 0 outside 0..8.
    double GetInPlane(int plane, int i) const { return Get(plane != 0 ? (plane + i + 3) % 3 : i); }

    // ---- points
    /// X, Y, Z = p; the other six unchanged.
    AxisVec& SetXYZFromPoint(const Point3& p) { axis[0] = p.x; axis[1] = p.y; axis[2] = p.z; return *this; }
    AxisVec& SetABCFromPoint(const Point3& p) { axis[3] = p.x; axis[4] = p.y; axis[5] = p.z; return *this; }
    AxisVec& SetUVWFromPoint(const Point3& p) { axis[6] = p.x; axis[7] = p.y; axis[8] = p.z; return *this; }
    Point3 GetABC() const { return Point3{ axis[3], axis[4], axis[5] }; }
    Point3 GetUVW() const { return Point3{ axis[6], axis[7], axis[8] }; }
    /// X, Y, Z combined with p component by component; the other six unchanged.
    AxisVec& AddPoint(const Point3& p) { axis[0] += p.x; axis[1] += p.y; axis[2] += p.z; return *this; }
    AxisVec& SubtractPoint(const Point3& p) { axis[0] -= p.x; axis[1] -= p.y; axis[2] -= p.z; return *this; }
    AxisVec& MultiplyPoint(const Point3& p) { axis[0] *= p.x; axis[1] *= p.y; axis[2] *= p.z; return *this; }
    AxisVec& DividePoint(const Point3& p) { axis[0] /= p.x; axis[1] /= p.y; axis[2] /= p.z; return *this; }
    /// this = source with X, Y, Z combined with p, the other six copied.
    AxisVec& SumPoint(const AxisVec& s, const Point3& p) { Copy(s); return AddPoint(p); }
    AxisVec& DifferencePoint(const AxisVec& s, const Point3& p) { Copy(s); return SubtractPoint(p); }
    AxisVec& ProductPoint(const AxisVec& s, const Point3& p) { Copy(s); return MultiplyPoint(p); }
    AxisVec& QuotientPoint(const AxisVec& s, const Point3& p) { Copy(s); return DividePoint(p); }

    // ---- arithmetic
    AxisVec& Add(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] += o.axis[i]; return *this; }
    AxisVec& Subtract(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] -= o.axis[i]; return *this; }
    AxisVec& MultiplyEach(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] *= o.axis[i]; return *this; }
    AxisVec& DivideEach(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] /= o.axis[i]; return *this; }
    AxisVec& Sum(const AxisVec& a, const AxisVec& b) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] + b.axis[i]; return *this; }
    AxisVec& Difference(const AxisVec& a, const AxisVec& b) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] - b.axis[i]; return *this; }
    AxisVec& Product(const AxisVec& a, const AxisVec& b) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] * b.axis[i]; return *this; }
    AxisVec& Quotient(const AxisVec& a, const AxisVec& b) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] / b.axis[i]; return *this; }
    AxisVec& Scale(double f) { for (int i = 0; i < 9; ++i) axis[i] *= f; return *this; }
    AxisVec& DivideScalar(double f) { for (int i = 0; i < 9; ++i) axis[i] /= f; return *this; }
    AxisVec& Scaled(const AxisVec& a, double f) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] * f; return *this; }
    AxisVec& Divided(const AxisVec& a, double f) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] / f; return *this; }
    AxisVec& AddScalar(double f) { for (int i = 0; i < 9; ++i) axis[i] += f; return *this; }
    AxisVec& SubtractScalar(double f) { for (int i = 0; i < 9; ++i) axis[i] -= f; return *this; }
    AxisVec& SumScalar(const AxisVec& a, double f) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] + f; return *this; }
    AxisVec& DifferenceScalar(const AxisVec& a, double f) { for (int i = 0; i < 9; ++i) axis[i] = a.axis[i] - f; return *this; }
    /// other with the sign bit of every value cleared (unset stays unset).
    AxisVec& AbsOf(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = std::fabs(o.axis[i]); return *this; }
    AxisVec& Negated(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = -o.axis[i]; return *this; }
    AxisVec& Reciprocal(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = 1.0 / o.axis[i]; return *this; }
    /// 1.0, -1.0 or 0 per axis of other; NaN gives 0.
    AxisVec& Sign(const AxisVec& o)
    {
        for (int i = 0; i < 9; ++i) axis[i] = o.axis[i] > 0.0 ? 1.0 : (o.axis[i] < 0.0 ? -1.0 : 0.0);
        return *this;
    }
    /// this = b * t + a * (1 - t), per axis.
    AxisVec& Lerp(const AxisVec& a, const AxisVec& b, double t)
    {
        for (int i = 0; i < 9; ++i) axis[i] = b.axis[i] * t + a.axis[i] * (1.0 - t);
        return *this;
    }
    /// Rotates X and Y about the Z axis, counter-clockwise for a positive angle.
    AxisVec& RotateXY(double angle);

    // ---- extents
    /// Per axis minimum / maximum with other. An unset value on either side
    /// does not take part: the set one wins, and two unset values stay unset.
    AxisVec& MinWith(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = PickExtent(axis[i], o.axis[i], false); return *this; }
    AxisVec& MaxWith(const AxisVec& o) { for (int i = 0; i < 9; ++i) axis[i] = PickExtent(axis[i], o.axis[i], true); return *this; }
    /// Values beyond +-DBL_MAX / 10 (extents never narrowed) become 0; NaN stays.
    AxisVec& ZeroHuge()
    {
        for (int i = 0; i < 9; ++i)
            if (axis[i] < -1.7976931348623158e307 || axis[i] > 1.7976931348623158e307) axis[i] = 0.0;
        return *this;
    }
    /// Largest / smallest of the nine, NaN ignored (NaN when all are NaN).
    double MaxValue() const;
    double MinValue() const;

    // ---- tests (pointer forms answer false for null)
    static bool IsFinite(const AxisVec* p);
    static bool AnyFinite(const AxisVec* p);
    /// All nine NaN (an infinity is not NaN here).
    static bool IsAllNaN(const AxisVec* p);
    static bool AnyNaN(const AxisVec* p);
    /// No value has |v| > 1e-11; an unset value does not count against it.
    bool IsZero() const { return RangeIsZero(0, 9); }
    bool IsZeroXYZ() const { return RangeIsZero(0, 3); }
    bool IsZeroABC() const { return RangeIsZero(3, 3); }
    bool IsZeroUVW() const { return RangeIsZero(6, 3); }
    bool IsOne() const;

    // ---- compare
    /// Every axis passes: both unset, or tolerance >= |this - other|. One set
    /// and one unset value never pass.
    bool EqualsWithin(const AxisVec& o, double tolerance) const
    {
        for (int i = 0; i < 9; ++i)
            if (!AxisEqual(axis[i], o.axis[i], tolerance)) return false;
        return true;
    }
    /// The same rule with a tolerance per axis.
    bool EqualsWithinEach(const AxisVec& o, const AxisVec& tolerance) const
    {
        for (int i = 0; i < 9; ++i)
            if (!AxisEqual(axis[i], o.axis[i], tolerance.axis[i])) return false;
        return true;
    }
    bool Equals(const AxisVec& o) const { return EqualsWithin(o, 1e-100); }
    bool NotEquals(const AxisVec& o) const { return !Equals(o); }

    // ---- measure
    double LengthXYZ() const { return Length3(0); }
    double LengthABC() const { return Length3(3); }
    double LengthUVW() const { return Length3(6); }
    double Length() const;
    /// Square root of the sum of the nine squared differences (summed in
    /// axis order). Inline: the preview builder takes it at every point.
    double Distance(const AxisVec& o) const
    {
        double s = 0.0;
        for (int i = 0; i < Count; ++i)
        {
            const double d = axis[i] - o.axis[i];
            s += d * d;
        }
        return std::sqrt(s);
    }

    // ---- plane
    /// Plane 0 leaves the record; otherwise new X, Y, Z = old axes (n + 3) % 3,
    /// (n + 4) % 3, (n + 5) % 3; the other six untouched.
    AxisVec& PermuteXYZ(int plane);

    // ---- units
    /// Copies nine values; with the flag, X, Y, Z, U, V, W are divided by 25.4
    /// (CopyToInch) / multiplied by 25.4 (CopyToMm) and A, B, C left as they are.
    AxisVec& CopyToInch(const double* source, bool convert);
    AxisVec& CopyToMm(const double* source, bool convert);
    AxisVec& CopyToInch(const AxisVec& source, bool convert) { return CopyToInch(source.axis, convert); }
    AxisVec& CopyToMm(const AxisVec& source, bool convert) { return CopyToMm(source.axis, convert); }

private:
    AxisVec& Fill(double v) { for (int i = 0; i < 9; ++i) axis[i] = v; return *this; }
    AxisVec& MapFlags(const AxisVec& o, double ifSet, double ifUnset)
    {
        for (int i = 0; i < 9; ++i) axis[i] = IsSetValue(o.axis[i]) ? ifSet : ifUnset;
        return *this;
    }
    AxisVec& MaskSelect(const AxisVec& s, const AxisVec& mask, double other, bool sourceWhereSet)
    {
        for (int i = 0; i < 9; ++i)
            axis[i] = (IsSetValue(mask.axis[i]) == sourceWhereSet) ? s.axis[i] : other;
        return *this;
    }
    static bool AxisEqual(double a, double b, double tol)
    {
        if (!IsSetValue(a) && !IsSetValue(b)) return true;
        return tol >= std::fabs(a - b);
    }
    static double PickExtent(double mine, double other, bool wantMax)
    {
        if (std::isnan(other)) return mine;
        if (std::isnan(mine)) return other;
        return wantMax ? (mine > other ? mine : other) : (mine < other ? mine : other);
    }
    bool RangeIsZero(int first, int n) const
    {
        for (int i = first; i < first + n; ++i) if (std::fabs(axis[i]) > 1e-11) return false;
        return true;
    }
    double Length3(int first) const
    {
        return std::sqrt(axis[first] * axis[first] + axis[first + 1] * axis[first + 1] + axis[first + 2] * axis[first + 2]);
    }
};

static_assert(std::is_trivial<AxisVec>::value && std::is_standard_layout<AxisVec>::value, "AxisVec is a plain record");
static_assert(sizeof(AxisVec) == 9 * sizeof(double), "AxisVec holds nine doubles and nothing else");
static_assert(std::is_trivial<Point3>::value && sizeof(Point3) == 3 * sizeof(double), "Point3 is a plain record");
