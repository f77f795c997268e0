/*
 * Holds the longer AxisVec operations: decoding jog bits, rotating and reordering axes, extremes,
 * tests and unit copies. The tests use two different criteria: IsFinite and AnyFinite count an
 * infinity as unset, while IsAllNaN and AnyNaN look for NaN alone.
 */
#include "core/AxisVec.h"
#include "core/Axis.h"
#include "core/Units.h"

thread_local double AxisVec::Scratch = 0.0;

AxisVec AxisVec::FromJogBits(uint32_t jogBits)
{
    AxisVec r;
    r.SetAllNaN();
    for (int i = 0; i < Count; ++i)
    {
        // For jogBits 9 (bits 0 and 3) X becomes -1, Y becomes +1 and the other axes stay NaN.
        if (jogBits & (1u << (2 * i))) r.axis[i] = -1.0;
        if (jogBits & (1u << (2 * i + 1))) r.axis[i] = 1.0;
    }
    return r;
}

AxisVec& AxisVec::RotateXY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both old values are saved first, because the new Y still needs the X from before the
    // rotation.
    const double x = axis[0], y = axis[1];
    axis[0] = x * c - y * s;
    axis[1] = y * c + x * s;
    return *this;
}

double AxisVec::MaxValue() const
{
    // fmax returns the other operand when one is NaN, so starting from NaN lets the first real
    // number take over; MinValue relies on the same rule of fmin.
    double m = Nan();
    for (double v : axis) m = std::fmax(m, v);
    return m;
}

double AxisVec::MinValue() const
{
    double m = Nan();
    for (double v : axis) m = std::fmin(m, v);
    return m;
}

bool AxisVec::IsFinite(const AxisVec* p)
{
    if (!p) return false;
    for (double v : p->axis)
        if (!IsSetValue(v)) return false;
    return true;
}

bool AxisVec::AnyFinite(const AxisVec* p)
{
    if (!p) return false;
    for (double v : p->axis)
        if (IsSetValue(v)) return true;
    return false;
}

bool AxisVec::IsAllNaN(const AxisVec* p)
{
    if (!p) return false;
    for (double v : p->axis)
        if (!std::isnan(v)) return false;
    return true;
}

bool AxisVec::AnyNaN(const AxisVec* p)
{
    if (!p) return false;
    for (double v : p->axis)
        if (std::isnan(v)) return true;
    return false;
}

bool AxisVec::IsOne() const
{
    // A NaN axis passes, since a comparison with NaN is false; an infinite one fails.
    for (double v : axis)
        if (std::fabs(v - 1.0) > 1e-11) return false;
    return true;
}

double AxisVec::Length() const
{
    double s = 0.0;
    // One NaN axis makes the whole length NaN.
    for (double v : axis) s += v * v;
    return std::sqrt(s);
}

AxisVec& AxisVec::PermuteXYZ(int plane)
{
    if (plane == 0) return *this;
    const double old[3] = { axis[0], axis[1], axis[2] };
    // A negative plane can give a negative remainder, and pick answers 0 for it instead of reading
    // outside old.
    auto pick = [&](int k) { return (k >= 0 && k < 3) ? old[k] : 0.0; };
    // Plane 1 picks indexes 1, 2, 0, so the new X, Y, Z are the old Y, Z, X.
    axis[0] = pick((plane + 3) % 3);
    axis[1] = pick((plane + 4) % 3);
    axis[2] = pick((plane + 5) % 3);
    return *this;
}

AxisVec& AxisVec::CopyToInch(const double* source, bool convert)
{
    // The flag is decided per axis, so A, B and C pass through as degrees even when convert is
    // true.
    for (int i = 0; i < Count; ++i)
        axis[i] = Units::ToShown(source[i], convert && Axis::IsLinear(i));
    return *this;
}

AxisVec& AxisVec::CopyToMm(const double* source, bool convert)
{
    for (int i = 0; i < Count; ++i)
        axis[i] = Units::FromShown(source[i], convert && Axis::IsLinear(i));
    return *this;
}
