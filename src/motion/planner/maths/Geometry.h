#pragma once
// Vector and angle functions of the planner's geometry: pure, on plain
// values, callable from any thread. Nine-value vectors hold the three axis
// groups (XYZ, ABC, UVW) one after the other; the functions that take them
// work group by group.

namespace PlannerMaths
{
/// a2 - a1 reduced into -pi..pi (an exact -pi gives pi, an exact pi -pi).
double DeltaAngle(double a1, double a2);
/// 1.0 for x >= 0, else -1.0 (also -1.0 for a value that is not a number).
double Sgn(double x);
/// Euclidean distance over the first three components.
double Distance3(const double* p, const double* q);
inline double Dot3(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
/// Per group (nine values): n = unit normal of u and v with a non-negative
/// third component; parallel vectors give the zero vector.
void CalcNorm(const double* u, const double* v, double* n);
/// Per group: the rotation that turns the unit vector n into +Z. R has
/// nine rows of three; rows 3g..3g+2 belong to group g.
void CalcRotation(const double* n, double (*R)[3]);
/// Per group: the inverse (transpose) of a rotation from CalcRotation.
void CalcInvRotation(double (*R)[3], double (*Rinv)[3]);
/// Per group: out = R times v (nine values each).
void Rotate(const double* v, double (*R)[3], double* out);
/// Where a line meets a circle (or sphere; three values each): the parameter
/// t along v from Q0 at which |Q0 + t v - c| = radius, the root nearer Q0;
/// false when there is none. v is a unit vector.
bool LineCircle(const double* Q0, const double* v, const double* c, double radius, double& t);
}
