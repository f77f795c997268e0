#pragma once
// The four standard aperture kinds of the AD command: circle, rectangle,
// oval (obround) and regular polygon, each with an optional round or
// rectangular hole. Small value classes, kept together because they share the
// hole rule and differ only in their outlines. Round parts lie around the
// copper, round holes within the hole (GerberAperture).
#include "import/gerber/GerberAperture.h"

class GerberApertureCircle final : public GerberAperture
{
public:
    int GetType() const override { return typeCircle; }
    void GetOutline(GerberPointList& out) const override;
    void GetHoleOutline(GerberPointList& out) const override;
    bool GetTrackOutline(GerberPointList& out) const override;
    double TrackCircle() const override { return diameter > 0 ? diameter : 0; }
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
    double TrackCircle() const override { return sizeX > 0 ? sizeX : 0; }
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
    double TrackCircle() const override { return diameter > 0 ? diameter : 0; }
    double diameter = 0;
    int vertices = 0;
    double rotation = 0;  // degrees
    double holeX = 0, holeY = 0;
};
