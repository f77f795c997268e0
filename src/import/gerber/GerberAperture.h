#pragma once
// The shape a Gerber file flashes at a point or drags along a track. Every
// outline is centred on the origin, in millimetres; z carries the exposure of
// macro polygons (+1 adds copper, -1 cuts it away) and is 0 elsewhere.
//
// Circles are polygons that hold all the copper they stand for: a circle that
// adds copper is stood for by a polygon around it (its sides touch the circle,
// its corners lie outside), one that takes copper away (a hole, a macro's
// cleared circle) by a polygon within it. The isolation grown from them then
// never comes closer to the copper than its offset, and it stands beyond the
// true curve by so little (GerberCurves) that a gap the tool fits stays open.
//
// Owned by the reader's aperture list; used on the import thread only.
#include "core/Point3.h"
#include "import/gerber/GerberCurves.h"
#include <vector>

using GerberPointList = std::vector<Point3>;

class GerberAperture
{
public:
    static constexpr int typeMacro = 1, typeCircle = 2, typeRectangle = 3, typeOval = 4, typePolygon = 5;
    /// Circles never get more points than this, whatever radius and tolerance
    /// ask: a huge pad from a damaged file must not exhaust memory.
    static constexpr int maxCirclePoints = 4096;

    virtual ~GerberAperture() = default;

    virtual int GetType() const = 0;
    /// The pad outline.
    virtual void GetOutline(GerberPointList& out) const = 0;
    /// The hole outline; empty when the pad has no hole.
    virtual void GetHoleOutline(GerberPointList& out) const = 0;
    /// The outline swept along a track; false when the aperture cannot draw tracks.
    virtual bool GetTrackOutline(GerberPointList& out) const = 0;
    /// The diameter of the circle a track sweeps; 0 when the sweep is no
    /// circle (a rectangle) or none.
    virtual double TrackCircle() const { return 0; }
    /// -1 until the AD command sets it.
    int dNumber = -1;
    /// How far the outlines will be grown (the isolation tool's radius): the
    /// circles get points enough for it. Set before the outlines are made.
    double reach = 0;

    /// GetOutline, GetHoleOutline and GetTrackOutline made once and kept:
    /// every element of the aperture reads them, on several threads. Called
    /// on the import thread before the element outlines are shared out.
    /// Answers the points kept.
    size_t KeepOutlines();
    /// The kept outline, or (none kept) `scratch` filled by GetOutline.
    const GerberPointList& KeptOutline(GerberPointList& scratch) const;
    const GerberPointList& KeptHoleOutline(GerberPointList& scratch) const;
    /// The same for GetTrackOutline; null when the aperture cannot draw tracks.
    const GerberPointList* KeptTrackOutline(GerberPointList& scratch) const;

    /// Points of a circle of radius r with the settings' curve tolerance: at
    /// least 12, at most maxCirclePoints.
    static int CirclePoints(double radius);
    /// Points of a circle of radius r whose polygon, grown by `reach`,
    /// stands no farther than `most` beyond the circle grown as far:
    /// CirclePoints, or more; at most maxCirclePoints.
    static int CirclePoints(double radius, double reach, double most = GerberCurves::excess);
    /// Whether a circle's polygon lies around it (copper added) or within it
    /// (copper taken away).
    enum class Side { Around, Within };
    /// Appends a circle of the diameter around (cx, cy), its polygon on
    /// `side` of it with CirclePoints (r, reach) corners, counter-clockwise
    /// from the positive X axis, each point's z being `z`.
    static void AddCircle(GerberPointList& out, double diameter, Side side, double reach, double cx = 0, double cy = 0,
                          double z = 0, double most = GerberCurves::excess);
    /// The distance of the corners of a circle's polygon of n points from
    /// its centre, for the side: r, or r / cos (pi / n) so that each side
    /// touches the circle.
    static double CornerRadius(double radius, int n, Side side);
    /// Rotates every point by `degrees` counter-clockwise about (cx, cy).
    static void Rotate(GerberPointList& points, double degrees, double cx, double cy);

private:
    bool kept = false, keptDrawsTracks = false;
    GerberPointList keptOutline, keptHole, keptTrack;
};
