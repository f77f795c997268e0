/*
 * Turns a vector inside an arc plane, and finds how far two corner lines must slide so that their
 * meeting point moves by a given offset change.
 */
#include "motion/planner/maths/BacklashMaths.h"
#include "core/Tolerance.h"
#include <cmath>
#include <cstring>

namespace PlannerMaths
{
void TurnInPlane(const double* from, int i1, int i2, double angle, double* to)
{
    // Both components are read before `to` is written, so `to` may be `from`.
    const double sn = std::sin(angle), c = std::cos(angle);
    const double s1 = from[i1], s2 = from[i2];
    if (to != from) std::memmove(to, from, 9 * sizeof(double));
    to[i1] = c * s1 - sn * s2;
    to[i2] = sn * s1 + c * s2;
}

bool CornerShift(const double* u, const double* v, const double* w, double& s, double& r)
{
    // The normal equations of w = s u + r v.
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double uv = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    const double vw = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    const double det = uu * vv - uv * uv;
    // For unit directions the determinant is sin^2 of the angle between them; the negated test
    // also rejects a NaN.
    if (!(std::fabs(det) > Tolerance::Corner)) return false;
    s = (uw * vv - vw * uv) / det;
    r = (vw * uu - uw * uv) / det;
    bool solved = std::isfinite(s) && std::isfinite(r);
    // Three equations, two unknowns: a `w` outside the plane leaves a residual.
    for (int k = 0; k < 3 && solved; ++k)
        if (std::fabs(s * u[k] + r * v[k] - w[k]) > Tolerance::Corner) solved = false;
    return solved;
}
}
