#pragma once
// Polygon work on the copper in the clipping library's 64-bit integer
// coordinates (millionths of a millimetre): conversion with a range check,
// boolean combination, growing with miter joins, and the convex hull.
//
// Coordinates are refused beyond maxMillimetres: well inside the library's
// range, so neither a conversion nor the products inside growing and
// combining can overflow; whatever still makes the library throw is caught
// and answered as a failure.
#include "import/gerber/GerberAperture.h"
#include "clipper.hpp"
#include <initializer_list>
#include <vector>

namespace GerberPolygons
{
/// One kilometre: no board comes near it.
constexpr double maxMillimetres = 1.0e6;

/// The points moved by (dx, dy) as an integer polygon; false when a point is
/// not finite or lies beyond maxMillimetres.
bool ToPath(const GerberPointList& points, double dx, double dy, ClipperLib::Path& out);
/// The library sweeps a run along y: every edge that one line across it
/// (along x) meets is held side by side in its sweep, and each outline that
/// starts is placed among them by a walk along them, so a run whose edges
/// lie side by side in the thousands (a long row of close pads, or the one
/// outline they join into) costs the square of their number. Where a line
/// along y meets far fewer of the edges, the run is made along x instead:
/// x and y swapped, and each polygon turned round, which keeps outlines
/// outlines and holes holes under every fill; the result is swapped back
/// the same way. The same polygons come out either way, their points
/// starting elsewhere. From this many edges side by side a run is turned.
constexpr size_t turnFrom = 1024;
/// Whether the run over all polygons of `sets` is better made along x.
bool SweepAlongX(std::initializer_list<const ClipperLib::Paths*> sets);
/// x and y swapped in every point, and each polygon turned round.
void SwapAxes(ClipperLib::Paths& paths);
/// subject op clip, both filled by `fill`; false when the library refuses.
/// Polygons without area take no part (all of them: the result is empty).
bool Combine(ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType op,
             ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd);
/// The same, the clip polygons given up: they are freed once the library
/// holds its own copy, before the operation runs (a large run is then not
/// held twice while it is combined).
bool Combine(ClipperLib::Paths& subject, ClipperLib::Paths&& clip, ClipperLib::ClipType op,
             ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd);
/// The union of the sets, each filled non-zero (outlines in the library's
/// orientation), into `out`: united two at a time up a balanced tree. Many
/// shapes heaped on one spot cost the library's sweep the square of their
/// number in one run; united in pairs each run sees two outlines only, so
/// the work follows the outlines' size. False when the library refuses.
bool UniteBalanced(std::vector<ClipperLib::Paths>&& sets, ClipperLib::Paths& out);
/// The union of the sets, each filled non-zero (outlines in the library's
/// orientation), into `out`, made where the sets lie: groups of sets apart
/// from the rest (their boxes separated by a gap) are united each alone and
/// placed side by side; a group that does not fall apart is halved across
/// its longer side and the halves' unions united. Each run of the library
/// then sees only the outlines of one neighbourhood: sets all in one row,
/// or strokes piled over one another as older tools fill areas, cost their
/// count, not its square. False when the library refuses.
bool UniteSpatial(std::vector<ClipperLib::Paths>&& sets, ClipperLib::Paths& out);
/// The most of the sets that one line across (along x) meets: what one
/// run of the library over all of them holds side by side in its sweep.
size_t MostAcross(const std::vector<ClipperLib::Paths>& sets);
/// The same for the polygons of one set.
size_t MostAcross(const ClipperLib::Paths& polygons);
/// The united polygons (a result of Combine) grown by `millimetres` (0 or
/// more) into `grown`: groups apart from the rest each grown alone, the
/// grown groups then united where they meet (UniteSpatial). The same
/// polygons as GrowUnited gives. False when the library refuses.
bool GrowSpatial(const ClipperLib::Paths& united, double millimetres, ClipperLib::Paths& grown);
/// Where more than heapLimit of the sets lie on one spot (their centres in
/// one cell of a grid as fine as the sets' median size), those sets are
/// replaced by their union (UniteBalanced), so that one run of the library
/// over all of them no longer meets them heaped. Sets spread as on any
/// board are left as they are, in their order. False (the sets as they
/// were) when the library refuses.
constexpr size_t heapLimit = 64;
bool UniteHeaps(std::vector<ClipperLib::Paths>& sets);
/// The polygons united under `fill`, then grown by `millimetres` (negative
/// shrinks) with miter joins, miter limit 10, the curve tolerance as arc
/// tolerance. False when the library refuses.
bool Grow(ClipperLib::Paths& paths, double millimetres, ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd);
/// The same for polygons that are a union already (the result of Combine
/// or Grow): grown without uniting them first.
bool GrowUnited(ClipperLib::Paths& paths, double millimetres);
/// The same into `grown`, `united` left as it is (several offsets of one
/// copper without a copy of it each).
bool GrowUnited(const ClipperLib::Paths& united, double millimetres, ClipperLib::Paths& grown);
/// The convex hull of the points (any order; the points are sorted here),
/// counter-clockwise; Andrew's monotone chain.
ClipperLib::Path Hull(ClipperLib::Path points);
/// The same for points sorted already by Before (x, then y).
ClipperLib::Path HullOfSorted(ClipperLib::Path points);
/// The order Hull sorts points in: by x, then by y.
inline bool Before(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
}
}
