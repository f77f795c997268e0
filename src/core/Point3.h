#pragma once
// Point3: three doubles x, y, z for geometry (arc centres, directions, planes,
// rotations). A plain value without constructor, heap or virtual functions.
//
// Conventions: the record an operation writes is `this` (its first operand) and
// the operation returns it, so calls chain; operands may alias `this`. A value
// is *set* when it is finite; the unset marker written is the quiet NaN.
// Angles are radians. Tolerances: zero |v| <= 1e-11, one |v - 1| <= 1e-11,
// equal |a - b| <= 1e-100 (a NaN component never compares equal here).
//
// Point3::Scratch is a per-thread sink that Ref/Get/GetInPlane use for an index
// outside 0..2, so a stray index neither crashes nor races between threads.

#include "core/Matrix4.h"
#include "core/Units.h"
#include <cmath>
#include <cfloat>
#include <cstdint>
#include <limits>

struct AxisVec;

struct Point3
{
    double x, y, z;

    static thread_local double Scratch;

    static constexpr double Nan() { return std::numeric_limits<double>::quiet_NaN(); }
    static bool IsSetValue(double v) { return std::fabs(v) <= DBL_MAX; }

    // ---- fill
    Point3& Clear() { x = y = z = 0.0; return *this; }
    Point3& SetZero() { return Clear(); }
    Point3& SetOne() { x = y = z = 1.0; return *this; }
    Point3& Set(double ax, double ay, double az) { x = ax; y = ay; z = az; return *this; }
    Point3& SetXYZ(double ax, double ay, double az) { return Set(ax, ay, az); }
    Point3& FromFloat3(const float* f) { return Set(f[0], f[1], f[2]); }
    Point3& FromFloats(float ax, float ay, float az) { return Set(ax, ay, az); }
    Point3& FromInt3(const int32_t* v) { return Set(v[0], v[1], v[2]); }
    Point3& SetX(double v) { x = v; return *this; }
    Point3& SetY(double v) { y = v; return *this; }
    Point3& SetZ(double v) { z = v; return *this; }
    Point3& SetAllNaN() { x = y = z = Nan(); return *this; }
    Point3& SetLowest() { x = y = z = -DBL_MAX; return *this; }
    Point3& SetHighest() { x = y = z = DBL_MAX; return *this; }
    Point3& UnitX() { return Set(1.0, 0.0, 0.0); }
    Point3& UnitY() { return Set(0.0, 1.0, 0.0); }
    Point3& UnitZ() { return Set(0.0, 0.0, 1.0); }
    /// A point from the first three of nine values (X, Y, Z of an axis record).
    static Point3 FromDoubles(const double* values) { return Point3{ values[0], values[1], values[2] }; }
    /// Truncates toward zero; the caller keeps the values in int range.
    void ToInt3(int32_t* out) const { out[0] = (int32_t)x; out[1] = (int32_t)y; out[2] = (int32_t)z; }

    // ---- copy
    Point3& Copy(const Point3& o) { x = o.x; y = o.y; z = o.z; return *this; }
    Point3& CopyFrom(const Point3& o) { return Copy(o); }
    Point3& CopyTo(Point3& dest) const { return dest.Copy(*this); }
    Point3& CopyIfGiven(const Point3* o) { if (o) Copy(*o); return *this; }
    /// Per component: takes other's value only where other is set.
    Point3& CopyFinite(const Point3& o)
    {
        if (IsSetValue(o.x)) x = o.x;
        if (IsSetValue(o.y)) y = o.y;
        if (IsSetValue(o.z)) z = o.z;
        return *this;
    }
    Point3& CopyFiniteIfGiven(const Point3* o) { if (o) CopyFinite(*o); return *this; }
    /// The first three of nine values, each unset one replaced by 0 / by 1.0.
    Point3& CopyFiniteOrZero(const double* v) { return Set(OrValue(v[0], 0.0), OrValue(v[1], 0.0), OrValue(v[2], 0.0)); }
    Point3& CopyFiniteOrOne(const double* v) { return Set(OrValue(v[0], 1.0), OrValue(v[1], 1.0), OrValue(v[2], 1.0)); }
    /// 0 where other is set, unset where it is not.
    Point3& FiniteMask(const Point3& o) { return Set(Flag(o.x, 0.0, Nan()), Flag(o.y, 0.0, Nan()), Flag(o.z, 0.0, Nan())); }
    /// 1.0 where other is set, unset where it is not.
    Point3& FiniteMaskOne(const Point3& o) { return Set(Flag(o.x, 1.0, Nan()), Flag(o.y, 1.0, Nan()), Flag(o.z, 1.0, Nan())); }
    /// 1.0 where other is set, 0 where it is not.
    Point3& FiniteFlags(const Point3& o) { return Set(Flag(o.x, 1.0, 0.0), Flag(o.y, 1.0, 0.0), Flag(o.z, 1.0, 0.0)); }
    /// a's component where it is set, else b's.
    Point3& FirstFinite(const Point3& a, const Point3& b)
    {
        return Set(IsSetValue(a.x) ? a.x : b.x, IsSetValue(a.y) ? a.y : b.y, IsSetValue(a.z) ? a.z : b.z);
    }

    // ---- compare and test
    bool EqualsWithin(const Point3& o, double tol) const
    {
        return std::fabs(x - o.x) <= tol && std::fabs(y - o.y) <= tol && std::fabs(z - o.z) <= tol;
    }
    bool Equals(const Point3& o) const { return EqualsWithin(o, 1e-100); }
    bool NotEquals(const Point3& o) const { return !Equals(o); }
    bool IsFinite() const { return IsSetValue(x) && IsSetValue(y) && IsSetValue(z); }
    bool AnyFinite() const { return IsSetValue(x) || IsSetValue(y) || IsSetValue(z); }
    static bool IsFinite(const Point3* p) { return p && p->IsFinite(); }
    static bool AnyFinite(const Point3* p) { return p && p->AnyFinite(); }
    static bool HasAnyValue(const Point3* p) { return AnyFinite(p); }
    /// No component has |v| > 1e-11; an unset component does not count against it.
    bool IsZero() const { return !(std::fabs(x) > 1e-11) && !(std::fabs(y) > 1e-11) && !(std::fabs(z) > 1e-11); }
    bool IsOne() const { return !(std::fabs(x - 1.0) > 1e-11) && !(std::fabs(y - 1.0) > 1e-11) && !(std::fabs(z - 1.0) > 1e-11); }

    // ---- arithmetic
    Point3& Add(const Point3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Point3& Subtract(const Point3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Point3& MultiplyEach(const Point3& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
    Point3& DivideEach(const Point3& o) { x /= o.x; y /= o.y; z /= o.z; return *this; }
    Point3& Sum(const Point3& a, const Point3& b) { return Set(a.x + b.x, a.y + b.y, a.z + b.z); }
    Point3& Difference(const Point3& a, const Point3& b) { return Set(a.x - b.x, a.y - b.y, a.z - b.z); }
    Point3& Product(const Point3& a, const Point3& b) { return Set(a.x * b.x, a.y * b.y, a.z * b.z); }
    Point3& Quotient(const Point3& a, const Point3& b) { return Set(a.x / b.x, a.y / b.y, a.z / b.z); }
    Point3& Scale(double f) { x *= f; y *= f; z *= f; return *this; }
    Point3& Scaled(const Point3& p, double f) { return Set(p.x * f, p.y * f, p.z * f); }
    Point3& DivideScalar(double f) { x /= f; y /= f; z /= f; return *this; }
    Point3& QuotientScalar(const Point3& p, double f) { return Set(p.x / f, p.y / f, p.z / f); }
    Point3& AddScalar(double f) { x += f; y += f; z += f; return *this; }
    Point3& SubtractScalar(double f) { x -= f; y -= f; z -= f; return *this; }
    Point3& SumScalar(const Point3& p, double f) { return Set(p.x + f, p.y + f, p.z + f); }
    Point3& DifferenceScalar(const Point3& p, double f) { return Set(p.x - f, p.y - f, p.z - f); }
    Point3& AddX(double f) { x += f; return *this; }
    Point3& AddY(double f) { y += f; return *this; }
    Point3& AddZ(double f) { z += f; return *this; }
    /// The components with their sign bit cleared.
    Point3& AbsOf(const Point3& o) { return Set(std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)); }
    /// this = a * (1 - t) + b * t.
    Point3& Lerp(const Point3& a, const Point3& b, double t)
    {
        return Set(a.x * (1.0 - t) + b.x * t, a.y * (1.0 - t) + b.y * t, a.z * (1.0 - t) + b.z * t);
    }
    /// out = this * (1 - t) + other * t; returns out.
    Point3& LerpTo(const Point3& o, double t, Point3& out) const { return out.Lerp(*this, o, t); }

    // ---- access
    /// Component 0..2; any other index gives the per-thread scratch slot.
    double& Ref(int i)
    {
        switch (i) { case 0: return x; case 1: return y; case 2: return z; default: return Scratch; }
    }
    double Get(int i) const
    {
        switch (i) { case 0: return x; case 1: return y; case 2: return z; default: return Scratch; }
    }
    /// Component (plane + i + 3) % 3 when plane is not 0, else component i.
    double GetInPlane(int plane, int i) const { return Get(plane != 0 ? (plane + i + 3) % 3 : i); }
    /// Largest / smallest component, NaN ignored (NaN when all are NaN).
    double MaxComponent() const { return std::fmax(std::fmax(x, y), z); }
    double MinComponent() const { return std::fmin(std::fmin(x, y), z); }

    // ---- measure
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    double Norm() const { return Length(); }
    double Distance(const Point3& o) const
    {
        const double dx = x - o.x, dy = y - o.y, dz = z - o.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    double DistanceXY(const Point3& o) const
    {
        const double dx = x - o.x, dy = y - o.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    double Dot(const Point3& o) const { return x * o.x + y * o.y + z * o.z; }
    /// Angle between the two directions in [0, pi]; NaN when either has length 0.
    double AngleTo(const Point3& o) const;

    // ---- direction
    /// Scales to length 1; a point of length 0 is left unchanged.
    Point3& Normalize();
    /// this = unit vector of source; (0, 0, 0) for length 0.
    Point3& Normalized(const Point3& source);
    /// Scales to the given length when it is above 0 and the point is not of length 0.
    Point3& SetLength(double length);
    /// this = unit vector of X, Y, Z of an axis record; (0, 0, 0) for length 0.
    Point3& DirectionOf(const AxisVec& a);
    /// this = a x b.
    Point3& Cross(const Point3& a, const Point3& b)
    {
        return Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }

    // ---- rotation
    /// In place about the z axis: x' = x cos - y sin, y' = y cos + x sin.
    Point3& RotateXY(double angle);
    Point3& RotatedX(const Point3& source, double angle);
    Point3& RotatedY(const Point3& source, double angle);
    Point3& RotatedZ(const Point3& source, double angle);
    /// Fills m with the rotation by angle about the axis this point gives
    /// (counter-clockwise seen from the axis tip). An axis that is not of unit
    /// length is normalised first; a zero or unset axis gives the identity.
    void RotationMatrix(Matrix4& m, double angle) const;
    /// result = 3x3 block of m times p (result may be p itself).
    static void Transform(const Point3& p, const Matrix4& m, Point3& result);
    /// this = 3x3 block of m times source.
    Point3& Transformed(const Point3& source, const Matrix4& m) { Transform(source, m, *this); return *this; }

    // ---- plane
    /// Plane 0 leaves the point; otherwise new x, y, z = old components
    /// (n + 3) % 3, (n + 4) % 3, (n + 5) % 3 (an index outside 0..2 reads Scratch).
    Point3& PermuteXYZ(int plane) { return Permuted(Point3(*this), plane); }
    /// this = source in the order of PermuteXYZ; source unchanged.
    Point3& Permuted(const Point3& source, int plane)
    {
        if (plane == 0) return Copy(source);
        return Set(source.Get((plane + 3) % 3), source.Get((plane + 4) % 3), source.Get((plane + 5) % 3));
    }

    // ---- geometry
    /// Where the segment p-q reaches the level z = h (on the extended line when
    /// h lies outside). A level segment gives its XY midpoint with z = 0; h equal
    /// to an end's z gives that end's XY with z = 0.
    static void IntersectZ(const Point3& p, const Point3& q, double h, Point3& result);

    // ---- units
    Point3& CopyToInch(const Point3& src, bool convert)
    {
        return convert ? Set(Units::MmToInch(src.x), Units::MmToInch(src.y), Units::MmToInch(src.z)) : Copy(src);
    }
    Point3& CopyToMm(const Point3& src, bool convert)
    {
        return convert ? Set(Units::InchToMm(src.x), Units::InchToMm(src.y), Units::InchToMm(src.z)) : Copy(src);
    }

private:
    static double OrValue(double v, double fallback) { return IsSetValue(v) ? v : fallback; }
    static double Flag(double v, double ifSet, double ifUnset) { return IsSetValue(v) ? ifSet : ifUnset; }
};
