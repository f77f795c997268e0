/*
 * Intersects three equal spheres by subtracting the first sphere's equation from the other two,
 * which leaves x and y as linear functions of z, and then solving a quadratic in z. The outputs
 * are written only on success.
 */
#include "kinematics/DeltaSpheres.h"
#include <cmath>

bool DeltaSpheresMeet(const DeltaSphereCentres& c, double re, double& x, double& y, double& z)
{
    const double y1 = c.y1, z1 = c.z1;
    const double x2 = c.x2, y2 = c.y2, z2 = c.z2;
    const double x3 = c.x3, y3 = c.y3, z3 = c.z3;

    // Common divisor of x = (p * z + q) / dnm and y = (r * z + s) / dnm.
    const double dnm = (y2 - y1) * x3 - (y3 - y1) * x2;
    const double w1 = y1 * y1 + z1 * z1;
    const double w2 = x2 * x2 + y2 * y2 + z2 * z2;
    const double w3 = x3 * x3 + y3 * y3 + z3 * z3;

    const double p = (z2 - z1) * (y3 - y1) - (z3 - z1) * (y2 - y1);
    const double q = -((w2 - w1) * (y3 - y1) - (w3 - w1) * (y2 - y1)) / 2.0;
    const double r = -(z2 - z1) * x3 + (z3 - z1) * x2;
    const double s = ((w2 - w1) * x3 - (w3 - w1) * x2) / 2.0;

    // The first sphere's equation with x and y replaced, multiplied by dnm squared to avoid
    // dividing yet.
    const double qa = p * p + r * r + dnm * dnm;
    const double qb = 2.0 * (p * q + r * (s - y1 * dnm) - z1 * dnm * dnm);
    const double qc = (s - y1 * dnm) * (s - y1 * dnm) + q * q + dnm * dnm * (z1 * z1 - re * re);

    const double d = qb * qb - 4.0 * qa * qc;
    if (! (d >= 0.0)) return false;  // also refuses NaN
    if (dnm == 0.0 || qa == 0.0) return false;

    // As qa is positive, subtracting the root gives the lower z: qa = 4, qb = 0, qc = -4 gives d =
    // 64 and z = -1.
    const double zz = -0.5 * (qb + std::sqrt(d)) / qa;
    const double xx = (p * zz + q) / dnm;
    const double yy = (r * zz + s) / dnm;
    if (! std::isfinite(xx) || ! std::isfinite(yy) || ! std::isfinite(zz)) return false;
    x = xx;
    y = yy;
    z = zz;
    return true;
}
