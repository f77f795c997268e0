// Vector and angle functions of Blend, and the list of arc angles at which an
// in-plane axis reverses.
#include <algorithm>
#include <cmath>
#include "core/PlannerSettings.h"
#include "motion/planner/Blend.h"
#include "core/MathUtil.h"

namespace
{
constexpr double kEps = 1e-10;
constexpr int kTrivialKinematics = 1;
}

double Blend::DeltaAngle(double a1, double a2)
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

double Blend::Sgn(double x) { return x >= 0.0 ? 1.0 : -1.0; }

double Blend::GetDistance(const double* p, const double* q)
{
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void Blend::CalcNorm(const double* u, const double* v, double* n)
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
        if (z < 0.0) { x = -x; y = -y; z = -z; }
        o[0] = x; o[1] = y; o[2] = z;
    }
}

void Blend::CalcRotation(const double* n, double (*R)[3])
{
    // Rodrigues' form of the rotation about n x Z: I + V + V^2 (1 - cos)/sin^2,
    // with V the cross-product matrix; it needs no angle.
    for (int g = 0; g < 3; ++g)
    {
        const double x = n[3 * g], y = n[3 * g + 1], z = n[3 * g + 2];
        const double s2 = x * x + y * y;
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

void Blend::CalcInvRotation(double (*R)[3], double (*Rinv)[3])
{
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) Rinv[3 * g + r][c] = R[3 * g + c][r];
}

void Blend::Rotate(const double* v, double (*R)[3], double* out)
{
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 3; ++r)
        {
            double sum = 0.0;
            for (int c = 0; c < 3; ++c) sum += R[3 * g + r][c] * v[3 * g + c];
            out[3 * g + r] = sum;
        }
}

bool Blend::CalcBacklashAngleArray(MotionCmd::Data*)
{
    if ((*settings).motionKinematicsId != kTrivialKinematics) return false;
    const double list[6] = { -MathUtil::Pi, -MathUtil::Pi / 2, 0.0, MathUtil::Pi / 2, MathUtil::Pi, 3 * MathUtil::Pi / 2 };
    std::copy(std::begin(list), std::end(list), backlashAngles);
    angleCount = 6;
    return true;
}

double Blend::FindBacklashAngle(double angle, double dir)
{
    const int n = std::clamp(angleCount, 0, 6);
    if (n == 0 || !std::isfinite(angle)) return 0.0;
    if (std::fabs(angle) > 4.0 * MathUtil::Pi) angle = std::fmod(angle, MathUtil::TwoPi);
    if (angle <= -MathUtil::Pi)
        while (angle <= -MathUtil::Pi) angle += MathUtil::TwoPi;
    else
        while (angle > MathUtil::Pi) angle -= MathUtil::TwoPi;
    const double* list = backlashAngles;
    double result = 0.0;
    for (int i = 1; i <= n; ++i)
    {
        const double v = list[i - 1];
        const double w = list[i % n];
        if (std::fabs(angle - v) <= kEps)
        {
            if (dir > 0.0) result = w;
            else if (dir < 0.0)
            {
                if (i >= 2)
                    result = list[i - 2];
                else
                {
                    // Searching backwards from the first entry wraps round the
                    // circle: the answer is the entry that, one turn lower,
                    // lies next below it.
                    result = v;
                    bool found = false;
                    for (int j = 0; j < n; ++j)
                        if (list[j] < v + MathUtil::TwoPi - kEps && (!found || list[j] > result))
                        {
                            result = list[j];
                            found = true;
                        }
                }
            }
        }
        else if (angle > v + kEps && angle < w - kEps)
        {
            if (dir > 0.0) result = w;
            else if (dir < 0.0) result = v;
        }
    }
    return result;
}
