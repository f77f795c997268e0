/*
 * Provides the angle, vector and intersection calculations that the other planner maths builds on.
 * A plane can be laid flat in three steps: CalcNorm gives its normal, CalcRotation the matrix that
 * turns this normal to +Z, and Rotate applies it; CalcInvRotation gives the way back. Groups are
 * handled independently of each other.
 */
#include "motion/planner/maths/Geometry.h"
#include <cmath>
#include "core/MathUtil.h"

namespace PlannerMaths
{
// The result is the short way round: from 0.1 to 6.2 the difference 6.1 becomes about -0.183.
double DeltaAngle(double a1, double a2)
{
    double d = a2 - a1;
    if (!std::isfinite(d)) return d;
    // Far-off values are brought near first so the loops below stay short.
    if (std::fabs(d) > 4.0 * MathUtil::Pi) d = std::fmod(d, MathUtil::TwoPi);
    if (d <= -MathUtil::Pi)
    {
        while (d <= -MathUtil::Pi) d += MathUtil::TwoPi;
    }
    else
    {
        while (d >= MathUtil::Pi) d -= MathUtil::TwoPi;
    }
    return d;
}

double Sgn(double x) { return x >= 0.0 ? 1.0 : -1.0; }

double Distance3(const double* p, const double* q)
{
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CalcNorm(const double* u, const double* v, double* n)
{
    for (int g = 0; g < 3; ++g)
    {
        const double* a = u + 3 * g;
        const double* b = v + 3 * g;
        double* o = n + 3 * g;
        double x = a[1] * b[2] - a[2] * b[1];
        double y = a[2] * b[0] - a[0] * b[2];
        double z = a[0] * b[1] - a[1] * b[0];
        const double len2 = x * x + y * y + z * z;
        if (len2 > 0.0)
        {
            const double len = std::sqrt(len2);
            x /= len; y /= len; z /= len;
        }
        // Swapping u and v gives the same normal, except when z is 0, where the sign still follows
        // their order.
        if (z < 0.0) { x = -x; y = -y; z = -z; }
        o[0] = x; o[1] = y; o[2] = z;
    }
}

void CalcRotation(const double* n, double (*R)[3])
{
    // Rodrigues' form of the rotation about n x Z: I + V + V^2 (1 - cos)/sin^2,
    // with V the cross-product matrix; it needs no angle.
    for (int g = 0; g < 3; ++g)
    {
        const double x = n[3 * g], y = n[3 * g + 1], z = n[3 * g + 2];
        const double s2 = x * x + y * y;
        // A normal already on Z has s2 = 0 and gets the identity, as does the zero vector of a
        // degenerate group. (0, 0, -1) would get it too, so n needs the non-negative z that
        // CalcNorm delivers.
        const double k = s2 > 0.0 ? (1.0 - z) / s2 : 0.0;
        const double V[3][3] = { { 0, 0, -x }, { 0, 0, -y }, { x, y, 0 } };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                double v2 = 0.0;
                for (int m = 0; m < 3; ++m) v2 += V[r][m] * V[m][c];
                R[3 * g + r][c] = (r == c ? 1.0 : 0.0) + V[r][c] + k * v2;
            }
    }
}

void CalcInvRotation(double (*R)[3], double (*Rinv)[3])
{
    // `Rinv` must not be `R`: entries would be overwritten before they are read.
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) Rinv[3 * g + r][c] = R[3 * g + c][r];
}

void Rotate(const double* v, double (*R)[3], double* out)
{
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 3; ++r)
        {
            // `out` must not be `v`, because later rows of the group still read `v`.
            double sum = 0.0;
            for (int c = 0; c < 3; ++c) sum += R[3 * g + r][c] * v[3 * g + c];
            out[3 * g + r] = sum;
        }
}

bool LineCircle(const double* Q0, const double* v, const double* c, double radius, double& t)
{
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = Q0[k] - c[k];
    // The quadratic's leading coefficient is left out, which holds only for a unit v.
    const double B = 2.0 * Dot3(q, v);
    const double C0 = Dot3(q, q);
    const double disc = B * B - 4.0 * (C0 - radius * radius);
    if (!(disc >= 0.0)) return false;
    const double t1 = (-B - std::sqrt(disc)) / 2.0;
    const double t2 = (std::sqrt(disc) - B) / 2.0;
    // The root may be negative, meaning that the circle is met behind Q0.
    t = std::fabs(t2) < std::fabs(t1) ? t2 : t1;
    return true;
}
}
