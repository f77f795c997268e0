#pragma once
// The small numbers below which the motion code (and what shares its idea of
// the same point) takes a value as none, one per meaning. The planners have always compared against exactly these values;
// changing one moves where a corner is blended or a move counts as empty, so
// every planned point with it.
namespace Tolerance
{
/// A path length, speed, acceleration, time or limit at most this large is
/// none: the planners' zero (a limit this small is no limit).
constexpr double Motion = 1e-11;

/// Corner geometry: a blend tolerance, backlash play, direction component,
/// travel-limit crossing or determinant at most this large is none.
constexpr double Corner = 1e-10;

/// What is left of an output cycle at most this long is spent.
constexpr double CycleTime = 1e-9;

/// Two coordinates this close are the same point, outside the planners too: a
/// move, a written or a shown position changes only by more than this.
constexpr double SamePosition = 1e-11;
}
