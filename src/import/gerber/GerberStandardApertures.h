#pragma once
// The four standard aperture kinds of the AD command: circle, rectangle,
// oval (obround) and regular polygon, each with an optional round or
// rectangular hole. Small value classes, kept together because they share the
// hole rule and differ only in their outlines.
#include "import/gerber/GerberAperture.h"
#include <algorithm>

class GerberApertureCircle final : public GerberAperture
{
public:
    int GetType() const override { return typeCircle; }
    void GetOutline(GerberPointList& out) const override;
    void GetHoleOutline(GerberPointList& out) const override;
    bool GetTrackOutline(GerberPointList& out) const override;
    double ChordError() const override { return CircleChordError(diameter / 2); }
    double diameter = 0, holeX = 0, holeY = 0;
};

class GerberApertureRectangle final : public GerberAperture
{
public:
    int GetType() const override { return typeRectangle; }
    void GetOutline(GerberPointList& out) const override;
    void GetHoleOutline(GerberPointList& out) const override;
    bool GetTrackOutline(GerberPointList& out) const override;
    double sizeX = 0, sizeY = 0, holeX = 0, holeY = 0;
};

class GerberApertureOval final : public GerberAperture
{
public:
    int GetType() const override { return typeOval; }
    void GetOutline(GerberPointList& out) const override;
    void GetHoleOutline(GerberPointList& out) const override;
    bool GetTrackOutline(GerberPointList& out) const override;
    /// The pad's end circles, or the circle a track sweeps (of size X).
    double ChordError() const override
    {
        return std::max(CircleChordError(std::min(sizeX, sizeY) / 2), CircleChordError(sizeX / 2));
    }
    double sizeX = 0, sizeY = 0, holeX = 0, holeY = 0;
};

class GerberAperturePoly final : public GerberAperture
{
public:
    /// Vertex counts beyond this are refused by the AD command.
    static constexpr int maxVertices = 1000;
    int GetType() const override { return typePolygon; }
    void GetOutline(GerberPointList& out) const override;
    void GetHoleOutline(GerberPointList& out) const override;
    bool GetTrackOutline(GerberPointList& out) const override;
    /// The pad is exact; a track sweeps a circle of the diameter.
    double ChordError() const override { return CircleChordError(diameter / 2); }
    double diameter = 0;
    int vertices = 0;
    double rotation = 0;  // degrees
    double holeX = 0, holeY = 0;
};
