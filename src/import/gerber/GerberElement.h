#pragma once
// One drawn object of a Gerber file, in drawing order: a flash (D03), a track
// (D01 outside a region) or a region contour (D01 inside G36/G37), with the
// aperture selected when it began (not owned; none when no aperture was
// selected), its polarity and its points in millimetres.
//
// The outline functions answer the element's copper grown by an offset as
// integer polygons. They answer false when a coordinate lies out of range or
// the polygon library refuses: the caller reports the element and goes on.
//
// The points of a track or region are what the file draws, arcs as the chords
// the centre line follows. The outlines follow arcs more finely (`arcs`
// keeps each one): a region's arc by sides that lie outside its copper, a
// track's as the band between circles round its centre (a rectangle's in
// steps, widened by their chords' depth), so that the outlines hold all the
// copper (GerberCurves).
//
// Owned by the reader's element list; used on the import thread only.
#include "import/gerber/GerberAperture.h"
#include "clipper.hpp"

class GerberElement
{
public:
    static constexpr int kindFlash = 1, kindTrack = 2, kindRegion = 3;

    GerberElement(int elementKind, const GerberAperture* ap, bool clearPolarity, int sourceLine)
        : kind(elementKind), aperture(ap), clear(clearPolarity), line(sourceLine) {}

    void AddPoint(double x, double y) { points.push_back(Point3{ x, y, 0 }); }
    /// Distance from the last point; 0 when there is none.
    double DistanceToLast(double x, double y) const;
    int GetPointCount() const { return static_cast<int>(points.size()); }
    /// Null outside the range.
    const Point3* GetPoint(int i) const { return i >= 0 && i < GetPointCount() ? &points[static_cast<size_t>(i)] : nullptr; }

    /// An arc of the file: from point `from` to point `to` (the points
    /// between are the centre line's chords), round (cx, cy) at `radius`,
    /// starting at angle `start` and turning by `sweep` (radians,
    /// counter-clockwise positive).
    struct Arc
    {
        size_t from, to;
        double cx, cy, radius, start, sweep;
    };

    bool FlashOutline(double offset, ClipperLib::Paths& out) const;
    /// The hole shrunk by the offset, so the cut stays an offset away from its edge.
    bool HoleOutline(double offset, ClipperLib::Paths& out) const;
    bool TrackOutline(double offset, ClipperLib::Paths& out) const;
    /// The track's segments, each the convex hull of the aperture at its two
    /// ends, all counter-clockwise and not yet united; an arc's as its band
    /// and its ends.
    bool TrackHulls(ClipperLib::Paths& out) const;
    /// The contour, its arcs in steps fine enough for an outline to be grown
    /// by `reach` (GerberCurves), grown by the offset.
    bool RegionOutline(double offset, ClipperLib::Paths& out, double reach = 0) const;

    const int kind;
    const GerberAperture* const aperture;
    const bool clear;
    /// The file line that began the element, for messages.
    const int line;
    GerberPointList points;
    /// The arcs among the points, in order.
    std::vector<Arc> arcs;

private:
    bool ArcHulls(const Arc& arc, const GerberPointList& sweep, ClipperLib::Paths& out) const;
    /// The band a round aperture of radius `round` sweeps along the arc,
    /// and its ends.
    bool ArcBand(const Arc& arc, double round, const GerberPointList& sweep, ClipperLib::Paths& out) const;
};
