#pragma once
// How finely the copper's curves (round pads, the circle a track sweeps,
// arcs of tracks and regions) are stood for by straight sides, and on which
// side of the curve those sides lie.
//
// The isolation is the copper grown by the tool's radius. Grown from a
// polygon that holds all the copper, it keeps the tool's radius from the
// copper wherever the polygon lies; where the polygon stands beyond the
// curve, the contour stands beyond the true one as far (the growing's mitred
// corners a little farther), and a gap between two curves narrows by both.
// The corners therefore lie so close to the curve that a gap of the tool's
// diameter plus 0.01 mm still leaves room between the contours on both
// sides: each curve stands beyond its true place by at most `excess` once
// grown. (A rectangle swept along an arc, whose width is made good where its
// chords cut inside, stands beyond it by twice their depth.)
//
// Pure arithmetic, no state: used on the import thread and its helpers.

namespace GerberCurves
{
/// How far a curve's polygon, grown by the tool's radius, may stand beyond
/// the curve grown as far (millimetres): two curves facing each other across
/// a gap of the tool's diameter plus 0.01 mm leave 0.001 mm between their
/// contours, thinning and rounding counted.
constexpr double excess = 0.0045;
/// How deep a chord of a rectangle's arc may cut inside the arc: the
/// rectangle is widened by the depth of its own chords, so it holds the
/// copper, and stands beyond it on the arc's inner side by twice that.
constexpr double trackArcDepth = 0.0007;
/// Points of a circle or arc beyond which no curve is refined: a damaged
/// file must not buy unbounded work.
constexpr int maxPoints = 4096;

/// The steps of an arc of `radius` turning by `sweep` (radians, either sign)
/// whose chords cut inside it no deeper than `depth`: at least 1, at most
/// maxPoints.
int StepsWithin(double radius, double sweep, double depth);
/// The steps of such an arc whose sides, grown by `reach`, stand beyond
/// the arc grown as far by no more than `most`, whether they touch the arc
/// from outside or cut inside it: at least 1, at most maxPoints.
int StepsAround(double radius, double sweep, double reach, double most = excess);
}
