#pragma once
// The corner rule, on plain values: how sharp the corner between two moves is
// and what it costs. Every planner and the engine decide a corner here:
//   - the engine measures the angle of each axis group's corner when it
//     stores a record (CornerAngle);
//   - the trajectory planner stops at a corner sharper than the join angle
//     (IsSharpCorner) and rounds no group of a corner from the break angle on
//     (IsBreakCorner); a corner between the two is rounded by a blend arc;
//   - the motor-space planner lowers the speed through a point to what each
//     motor's acceleration allows for its change of direction
//     (MotorCornerSpeed).
// The margin keeps a corner that the settings name exactly (a join angle of
// 90 degrees and a right angle, say) on the gentle side despite rounding.
// Angles are radians. Pure: callable from any thread.

namespace PlannerMaths
{
/// Added to the join angle and taken off the break angle.
constexpr double kCornerAngleMargin = 0.001;

/// The angle between a move's end direction and the next move's start
/// direction (three components each); 0 when either has no length.
double CornerAngle(const double* dirEnd, const double* dirNext);

/// The machine must come to rest at a corner of this angle.
inline bool IsSharpCorner(double angle, double joinAngle) { return angle > joinAngle + kCornerAngleMargin; }

/// True when any of the three axis groups' corners is sharp.
bool AnySharpCorner(const double angles[3], const double joinAngles[3]);

/// A corner this sharp is not rounded in any group.
inline bool IsBreakCorner(double angle, double breakAngle) { return angle >= breakAngle - kCornerAngleMargin; }

/// The highest path speed through a point at which one motor changes its
/// share of the path speed from `dirPrev` to `dirNew` within `halfTime`
/// (the mean of the two segments' times), with its acceleration for a change
/// that speeds it up (`maxAccel`) or slows it down (`maxDecel`), and no faster
/// than its `maxSpeed` along `dirNew`. A limit of at most the planners' zero
/// is no limit; HUGE_VAL when nothing limits.
double MotorCornerSpeed(double dirPrev, double dirNew, double halfTime, double maxAccel, double maxDecel, double maxSpeed);
}
