#pragma once
// The numbers of corner blending, on plain values: the size of the arc that
// rounds one group's corner within its tolerance and the limits of the axes
// that pass the corner, and the angles at which an arc's in-plane axes
// reverse. Blend reads its settings and records and calls these. Pure:
// callable from any thread.
#include "core/Tolerance.h"

namespace PlannerMaths
{
/// Lowers `value` to an axis limit that is set and smaller, or sets it when
/// `value` is not set yet.
void LowerToAxis(double& value, double axisLimit);

/// The path speed and the acceleration and deceleration a corner of group g
/// allows: the given path values lowered by the limits (nine per axis) of
/// every axis of the group that moves into or out of the corner.
void CornerLimits(const double* dirEnd, const double* dirStart, int g, const double* axisSpeed,
                  const double* axisAcc, const double* axisDec, double& speed, double& acc, double& dec);

/// The blend arc of one corner: the radius R whose arc passes the corner at
/// exactly `tolerance`, cut to `radiusCap`, shrunk so the tangent length T
/// stays within `roomIn` and `roomOut`, then tightened to the smallest radius
/// at which `speed` needs no more than the smaller set one of `acc` and `dec`
/// (v^2 / R). `phi` is the angle between the directions away from the
/// corner (pi for a straight pass). False, with R and T unusable, when the
/// numbers give no arc (not finite, or not above 1e-10).
bool BlendArcSize(double phi, double tolerance, double roomIn, double roomOut, double radiusCap, double speed,
                  double acc, double dec, double& R, double& T);

/// The angles -pi, -pi/2, 0, pi/2, pi, 3pi/2, at which the in-plane axes of
/// an arc reverse under the trivial kinematics; answers their count (6).
int TrivialReversalAngles(double out[6]);
/// The next reversal angle in `list` (count entries, at most 6) from `angle`
/// in the direction of the sign of `dir`; 0.0 when the list is empty, when
/// `angle` is not finite or when dir is 0. Never reads outside the list.
double NextReversalAngle(const double* list, int count, double angle, double dir);
}
