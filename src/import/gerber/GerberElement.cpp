#include "import/gerber/GerberElement.h"
#include "import/gerber/GerberApertureMacro.h"
#include "import/gerber/GerberPolygons.h"
#include <cmath>

double GerberElement::DistanceToLast(double x, double y) const
{
    if (points.empty()) return 0.0;
    return std::hypot(x - points.back().x, y - points.back().y);
}

bool GerberElement::FlashOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.size() != 1 || aperture == nullptr) return true;
    const Point3& p = points[0];
    if (aperture->GetType() == GerberAperture::typeMacro)
    {
        for (const GerberPointList& polygon : static_cast<const GerberApertureMacro*>(aperture)->Polygons())
        {
            ClipperLib::Paths one(1);
            if (polygon.empty()) continue;
            if (!GerberPolygons::ToPath(polygon, p.x, p.y, one[0])) return false;
            const bool add = polygon.back().z >= 0;
            if (!GerberPolygons::Combine(out, one, add ? ClipperLib::ctUnion : ClipperLib::ctDifference)) return false;
        }
    }
    else
    {
        GerberPointList outline;
        aperture->GetOutline(outline);
        out.resize(1);
        if (!GerberPolygons::ToPath(outline, p.x, p.y, out[0])) return false;
    }
    return offset == 0 || GerberPolygons::Grow(out, offset);
}

bool GerberElement::HoleOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.size() != 1 || aperture == nullptr || aperture->GetType() == GerberAperture::typeMacro) return true;
    GerberPointList hole;
    aperture->GetHoleOutline(hole);
    if (hole.empty()) return true;
    out.resize(1);
    if (!GerberPolygons::ToPath(hole, points[0].x, points[0].y, out[0])) return false;
    return offset == 0 || GerberPolygons::Grow(out, -offset);
}

bool GerberElement::TrackOutline(double offset, ClipperLib::Paths& out) const
{
    // The hulls all turn one way: non-zero filling unites overlapping segments.
    return TrackHulls(out) && (out.empty() || GerberPolygons::Grow(out, offset, ClipperLib::pftNonZero));
}

bool GerberElement::TrackHulls(ClipperLib::Paths& out) const
{
    out.clear();
    GerberPointList sweep;
    if (aperture == nullptr || !aperture->GetTrackOutline(sweep) || sweep.empty() || points.empty()) return true;
    ClipperLib::Path atStart, atEnd;
    // A draw that ends where it began (a zero-length line, a full circle of
    // radius 0: how some tools write small round dots) leaves one point: the
    // aperture's own shape there.
    for (size_t k = points.size() == 1 ? 0 : 1; k < points.size(); ++k)
    {
        const Point3& from = points[k == 0 ? 0 : k - 1];
        // The swept area of a straight segment is the hull of the aperture at its two ends.
        if (!GerberPolygons::ToPath(sweep, from.x, from.y, atStart)) return false;
        if (!GerberPolygons::ToPath(sweep, points[k].x, points[k].y, atEnd)) return false;
        atStart.insert(atStart.end(), atEnd.begin(), atEnd.end());
        out.push_back(GerberPolygons::Hull(std::move(atStart)));
    }
    return true;
}

bool GerberElement::RegionOutline(double offset, ClipperLib::Paths& out) const
{
    out.clear();
    if (points.empty()) return true;
    out.resize(1);
    if (!GerberPolygons::ToPath(points, 0, 0, out[0])) return false;
    return GerberPolygons::Grow(out, offset);
}
