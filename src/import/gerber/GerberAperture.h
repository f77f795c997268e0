#pragma once
// The shape a Gerber file flashes at a point or drags along a track. Every
// outline is centred on the origin, in millimetres; z carries the exposure of
// macro polygons (+1 adds copper, -1 cuts it away) and is 0 elsewhere.
//
// Owned by the reader's aperture list; used on the import thread only.
#include "core/Point3.h"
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
    /// How far the chords of the pad and track outlines lie inside the
    /// curves they stand for, at most: copper the outlines leave out. 0 for
    /// shapes of straight sides.
    virtual double ChordError() const { return 0; }

    /// -1 until the AD command sets it.
    int dNumber = -1;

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
    /// Appends a circle of the diameter around (cx, cy), counter-clockwise from
    /// the positive X axis, each point's z being `z`.
    static void AddCircle(GerberPointList& out, double diameter, double cx = 0, double cy = 0, double z = 0);
    /// The depth of a chord of that circle (radius r) below its arc.
    static double CircleChordError(double radius);
    /// Rotates every point by `degrees` counter-clockwise about (cx, cy).
    static void Rotate(GerberPointList& points, double degrees, double cx, double cy);

private:
    bool kept = false, keptDrawsTracks = false;
    GerberPointList keptOutline, keptHole, keptTrack;
};
