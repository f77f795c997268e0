#include "kinematics/Kinematics_Tripod.h"
#include "core/Units.h"
#include "kinematics/DeltaSpheres.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double kSqrt3 = 1.7320508075688772;
// Half the tangent of 30 degrees, 1 / (2 sqrt 3): from a side's offset to the
// joint's distance from the centre. Forward and inverse use the same value so
// that they are exact inverses of each other.
constexpr double kHalfTan30 = 0.28867513459481287;
constexpr double kSin120 = 0.8660254037844386;
constexpr double kCos120 = -0.5;
// How far a forward of the inverse's angles may land from the target before
// the inverse refuses: far above rounding, far below a wrong branch.
constexpr double kRoundTripTolerance = 1e-6;
}

void Kinematics_Tripod::SetParams(const std::vector<double>& values)
{
    if (values.size() != 4) return;
    armLength = values[0];
    effectorOffset = values[1];
    fixedOffset = values[2];
    hingeLength = values[3];
}

void Kinematics_Tripod::GetParams(std::vector<double>& values) const
{
    PutParam(values, 0, armLength);
    PutParam(values, 1, effectorOffset);
    PutParam(values, 2, fixedOffset);
    PutParam(values, 3, hingeLength);
}

bool Kinematics_Tripod::Forward(const double* j, double* a) const
{
    const double rf = hingeLength;
    const double t = (fixedOffset - effectorOffset) * kHalfTan30;
    const double th0 = j[0] * Units::RadPerDeg, th1 = j[1] * Units::RadPerDeg, th2 = j[2] * Units::RadPerDeg;

    DeltaSphereCentres c;
    c.y1 = -(t + rf * std::cos(th0));
    c.z1 = -rf * std::sin(th0);
    c.y2 = (t + rf * std::cos(th1)) * 0.5;
    c.x2 = c.y2 * kSqrt3;
    c.z2 = -rf * std::sin(th1);
    c.y3 = (t + rf * std::cos(th2)) * 0.5;
    c.x3 = -c.y3 * kSqrt3;
    c.z3 = -rf * std::sin(th2);

    double x, y, z;
    if (! DeltaSpheresMeet(c, armLength, x, y, z)) return false;
    std::copy(j + 3, j + 9, a + 3);
    a[0] = x;
    a[1] = y;
    a[2] = z;
    return true;
}

// The angle of the arm that swings in the plane X = 0 for an effector at
// (x0, y0, z0): the outer meeting point of the arm's circle and the rod's sphere.
bool Kinematics_Tripod::ArmAngle(double x0, double y0, double z0, double& degrees) const
{
    const double rf = hingeLength;
    const double re = armLength;
    if (z0 == 0.0) return false;
    const double y1 = -kHalfTan30 * fixedOffset;
    y0 -= kHalfTan30 * effectorOffset;
    const double m = (x0 * x0 + y0 * y0 + z0 * z0 + rf * rf - re * re - y1 * y1) / (2.0 * z0);
    const double n = (y1 - y0) / z0;
    const double d = -(m + n * y1) * (m + n * y1) + rf * (n * n * rf + rf);
    if (! (d >= 0.0)) return false;
    const double yj = (y1 - m * n - std::sqrt(d)) / (n * n + 1.0);
    const double zj = m + n * yj;
    double theta = Units::RadToDeg(std::atan(-zj / (y1 - yj)));
    if (yj > y1) theta += 180.0;
    if (! std::isfinite(theta)) return false;
    degrees = theta;
    return true;
}

bool Kinematics_Tripod::Inverse(const double* a, double* j) const
{
    double t0, t1, t2;
    if (! ArmAngle(a[0], a[1], a[2], t0)) return false;
    if (! ArmAngle(a[0] * kCos120 + a[1] * kSin120, a[1] * kCos120 - a[0] * kSin120, a[2], t1)) return false;
    if (! ArmAngle(a[0] * kCos120 - a[1] * kSin120, a[1] * kCos120 + a[0] * kSin120, a[2], t2)) return false;

    double angles[9];
    std::copy(a, a + 9, angles);
    angles[0] = t0;
    angles[1] = t1;
    angles[2] = t2;
    double back[9];
    if (! Forward(angles, back)) return false;
    for (int k = 0; k < 3; ++k)
        if (! (std::fabs(back[k] - a[k]) <= kRoundTripTolerance * std::max(1.0, std::fabs(a[k])))) return false;
    std::copy(angles, angles + 9, j);
    return true;
}
