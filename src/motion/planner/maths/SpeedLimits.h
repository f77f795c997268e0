#pragma once
// The limits of the speed profile along a move record, on plain values: the
// path length of each axis group, the acceleration, deceleration and speed
// each part of a record (entry blend, main segment, exit blend) allows from
// the path and per-axis limits, the same per region of the path parameter,
// and the stopping distance of a group. The planner passes its settings'
// values and its state (which groups feed, motor space) as arguments.
//
// A limit of at most 1e-11 is "no limit" everywhere: it never lowers a value,
// and it never takes part in a division. Pure: callable from any thread.
#include <cstdint>
#include "record/MotionCmdData.h"

namespace PlannerMaths
{
/// Per group: entry part + main segment + exit part (negative parts count 0).
void TotalDistance(const MotionCmd::Data* r, double total[3]);

/// Per group the acceleration or deceleration of entry part, main segment
/// and exit part: `pathLimit` (for feeding groups) lowered by the axes' own
/// `axisLimits` (those come after the kinematics in motor space). With
/// `partsAtPath` a blend part starts from the path limit rather than the
/// main segment's.
void RateLimits(const MotionCmd::Data* r, const uint8_t feedGroup[3], bool motorSpace, double pathLimit,
                const double* axisLimits, bool partsAtPath, double out9[9]);

/// Per group the speed of entry part, main segment and exit part: the
/// `commanded` speed (for feeding groups), the centripetal limit of an arc and
/// of the blend arcs under `acc` and `dec` (from RateLimits), and the axes'
/// `axisSpeed` (not in motor space).
void VelocityLimits(const MotionCmd::Data* r, const uint8_t feedGroup[3], bool motorSpace, double commanded,
                    const double* axisSpeed, const double acc[9], const double dec[9], double vel[9]);

/// The seven regions' limits on the path parameter (length L) from the
/// groups' part limits; `start` is the value before any group lowers it.
void RegionLimits(const MotionCmd::Data* r, double L, const double total[3], const double limits[9], double start,
                  double out[7]);

/// RegionLimits of an acceleration or deceleration: it starts from the
/// largest of the path limit and the parts' limits.
void RateRegionLimits(const MotionCmd::Data* r, double L, const double total[3], const double limits[9],
                      double pathLimit, double out[7]);

/// Per group the distance to stop from the record's speed times `factor` (the
/// override; along the longest group, L) with the deceleration its moving
/// axes (`axisDec`) and, for feeding groups, the path (`pathDec`) allow; with
/// no limit at all the group stops at once.
void StopDistance(const MotionCmd::Data* r, const uint8_t feedGroup[3], double L, double factor, double pathDec,
                  const double* axisDec, double stop[3]);
}
