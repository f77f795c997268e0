/*
 * Solves a linear delta by taking each rod as the radius of a sphere: Forward seeks the point
 * where the spheres around the three carriages meet, Inverse takes one square root per column.
 * Both rely on the column positions from UpdateTowers, so a new radius needs that call before the
 * next transformation.
 */
#include "kinematics/Kinematics_TripodLinear.h"
#include "kinematics/DeltaSpheres.h"
#include <algorithm>
#include <cmath>

void Kinematics_TripodLinear::UpdateTowers()
{
    // With a radius of 110 the columns stand at (0, 110), (-95.26, -55) and (95.26, -55).
    towerX[0] = 0.0;
    towerX[1] = -0.8660254037844386 * radius;
    towerX[2] = 0.8660254037844386 * radius;
    towerY[0] = radius;
    towerY[1] = -0.5 * radius;
    towerY[2] = -0.5 * radius;
}

void Kinematics_TripodLinear::SetParams(const std::vector<double>& values)
{
    if (values.size() != 6) return;
    armLength = values[0];
    effectorOffset = values[1];
    radius = values[2];
    offset1 = values[3];
    offset2 = values[4];
    offset3 = values[5];
    UpdateTowers();
}

void Kinematics_TripodLinear::GetParams(std::vector<double>& values) const
{
    const double v[6] = { armLength, effectorOffset, radius, offset1, offset2, offset3 };
    for (size_t i = 0; i < 6; ++i) PutParam(values, i, v[i]);
}

bool Kinematics_TripodLinear::Forward(const double* j, double* a) const
{
    DeltaSphereCentres c;
    c.y1 = towerY[0];
    c.z1 = j[0] - offset1;
    c.x2 = towerX[1];
    c.y2 = towerY[1];
    c.z2 = j[1] - offset2;
    c.x3 = towerX[2];
    c.y3 = towerY[2];
    c.z3 = j[2] - offset3;
    double x, y, z;
    if (! DeltaSpheresMeet(c, armLength, x, y, z)) return false;
    std::copy(j + 3, j + 9, a + 3);
    a[0] = x;
    a[1] = y;
    a[2] = z;
    return true;
}

bool Kinematics_TripodLinear::Inverse(const double* a, double* j) const
{
    const double l2 = armLength * armLength;
    const double offsets[3] = { offset1, offset2, offset3 };
    double h[3];
    for (int k = 0; k < 3; ++k)
    {
        const double dx = towerX[k] - a[0];
        const double dy = towerY[k] - a[1];
        // The positive root puts the carriage above the effector: at X0 Y0 with arm 269 and radius
        // 110 it is sqrt(72361 - 12100), about 245.5.
        h[k] = std::sqrt(l2 - dx * dx - dy * dy) + a[2] + offsets[k];
    }
    std::copy(a + 3, a + 9, j + 3);
    std::copy(h, h + 3, j);
    return AllFinite(j, 3);
}
