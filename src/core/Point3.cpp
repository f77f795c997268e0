/*
 * Does the vector maths too long for inline code: angles, normalising, rotations, matrix
 * application and cutting a segment at a level. Apart from the scratch slot, the functions share
 * no state; each works from its operands and writes its result to the point or matrix it is given.
 * Lengths are tested before they divide, so a zero vector has a defined outcome, except in the
 * angle between two directions, where it yields NaN.
 */
#include "core/Point3.h"
#include "core/AxisVec.h"
#include <algorithm>

thread_local double Point3::Scratch = 0.0;

double Point3::AngleTo(const Point3& o) const
{
    const double c = Dot(o) / (Length() * o.Length());
    // Rounding can put the cosine of two equal directions just above 1.
    if (c > 1.0) return 0.0;
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so a NaN cosine from a zero length stays NaN instead of becoming -1.
    return std::acos(std::max(c, -1.0));
}

Point3& Point3::Normalize()
{
    const double len = Length();
    if (len != 0.0) Scale(1.0 / len);
    return *this;
}

Point3& Point3::Normalized(const Point3& source)
{
    const double len = source.Length();
    if (len == 0.0) return Clear();
    return Scaled(source, 1.0 / len);
}

Point3& Point3::SetLength(double length)
{
    const double len = Length();
    // (3, 0, 4) set to length 10 has len 5, so the factor 2 gives (6, 0, 8).
    if (length > 0.0 && len != 0.0) Scale(length / len);
    return *this;
}

Point3& Point3::DirectionOf(const AxisVec& a)
{
    return Normalized(Point3{ a.axis[0], a.axis[1], a.axis[2] });
}

Point3& Point3::RotateXY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both old values are kept, since y still needs the x that the next line overwrites.
    const double ox = x, oy = y;
    x = ox * c - oy * s;
    y = oy * c + ox * s;
    return *this;
}

Point3& Point3::RotatedX(const Point3& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // The arguments are computed before Set stores anything, so p may be this point.
    return Set(p.x, p.y * c - p.z * s, p.z * c + p.y * s);
}

Point3& Point3::RotatedY(const Point3& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Set(p.x * c + p.z * s, p.y, p.z * c - p.x * s);
}

Point3& Point3::RotatedZ(const Point3& p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return Set(p.x * c - p.y * s, p.y * c + p.x * s, p.z);
}

void Point3::RotationMatrix(Matrix4& m, double angle) const
{
    // The axis-angle formula is a rotation only for a unit axis. Axes that are
    // unit within rounding are used exactly as given, so their matrices keep
    // their last bits; a longer or shorter axis is brought to length 1.
    double ax = x, ay = y, az = z;
    const double len = Length();
    // Written as a negation so that a NaN length also lands here; IsSetValue catches an infinite
    // one.
    if (!(len > 0.0) || !IsSetValue(len))
    {
        m.SetIdentity();
        return;
    }
    if (std::fabs(len - 1.0) > 1e-12)
    {
        ax /= len; ay /= len; az /= len;
    }
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    m.At(0, 0) = ax * ax * t + c;      m.At(0, 1) = ax * ay * t - az * s; m.At(0, 2) = ax * az * t + ay * s; m.At(0, 3) = 0.0;
    m.At(1, 0) = ax * ay * t + az * s; m.At(1, 1) = ay * ay * t + c;      m.At(1, 2) = ay * az * t - ax * s; m.At(1, 3) = 0.0;
    m.At(2, 0) = ax * az * t - ay * s; m.At(2, 1) = ay * az * t + ax * s; m.At(2, 2) = az * az * t + c;      m.At(2, 3) = 0.0;
    m.At(3, 0) = 0.0;                  m.At(3, 1) = 0.0;                  m.At(3, 2) = 0.0;                  m.At(3, 3) = 1.0;
}

void Point3::Transform(const Point3& p, const Matrix4& m, Point3& result)
{
    const double px = p.x, py = p.y, pz = p.z;
    result.x = m.At(0, 0) * px + m.At(0, 1) * py + m.At(0, 2) * pz;
    result.y = m.At(1, 0) * px + m.At(1, 1) * py + m.At(1, 2) * pz;
    result.z = m.At(2, 0) * px + m.At(2, 1) * py + m.At(2, 2) * pz;
}

void Point3::IntersectZ(const Point3& p, const Point3& q, double h, Point3& result)
{
    // Tested first, as the division below would otherwise be by zero.
    if (p.z == q.z)
    {
        result.Set((p.x + q.x) / 2.0, (p.y + q.y) / 2.0, 0.0);
        return;
    }
    if (h == p.z) { result.Set(p.x, p.y, 0.0); return; }
    if (h == q.z) { result.Set(q.x, q.y, 0.0); return; }
    // With p.z = 0, q.z = 4 and h = 1, t is 0.25, a quarter of the way from p to q.
    const double t = (h - p.z) / (q.z - p.z);
    const Point3 a = p, b = q;   // result may alias an end
    result.Set(a.x * (1.0 - t) + b.x * t, a.y * (1.0 - t) + b.y * t, a.z * (1.0 - t) + b.z * t);
}
