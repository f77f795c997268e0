// After reading: the milling layers from the copper, and the program.
//
// The outline passes unite the copper of every element (tracks, regions,
// flashes less their holes) in file order, clear-polarity elements cutting
// theirs away, each grown by the pass's offset. Runs of elements of one
// polarity are combined in one operation of the polygon library: the result
// equals combining them one by one, at a fraction of the cost on large boards.
#include "import/gerber/Gerber2GCode.h"
#include "import/gerber/GerberPolygons.h"
#include "core/MathUtil.h"
#include "core/PathUtil.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
/// More isolation passes than this are not asked for in earnest.
constexpr int maxPasses = 100;
}

void Gerber2GCode::BuildLayers()
{
    const bool mark[6] = { false, o.MarkPadsOther, o.MarkPadsCircle, o.MarkPadsRectangle, o.MarkPadsOval, o.MarkPadsPolygon };
    const bool drill[6] = { false, o.DrillPadsOther, o.DrillPadsCircle, o.DrillPadsRectangle, o.DrillPadsOval, o.DrillPadsPolygon };
    progressBase = 1.0 / phases;
    PointWalk("MarkPads", o.MarkPadsToolNumber, mark);
    PointWalk("DrillPads", o.DrillPadsToolNumber, drill);
    Centerlines();
    if (o.CutModeIsolation)
    {
        GetLayer("Isolation")->SetTool(o.CutModeToolNumber, o.CutModeToolDiameter);
        const int passes = std::min(std::max(o.CutModePasses, 1), maxPasses);
        const double r = o.CutModeToolDiameter / 2;
        const double step = r != 0 ? std::fabs(r) : 0.2;
        for (int k = 0; k < passes; ++k)
        {
            BuildPass(o.UsePolygons, o.UseTracks, o.UsePads, o.UsePadsWithHoles, k, passes, "Isolation", r + 0.8 * k * step);
            progressBase = (static_cast<double>(k + 1) / passes) / phases + 1.0 / phases;
        }
        progressBase = 2.0 / phases;
    }
    if (o.ClearCopperEnabled)
    {
        const double d = o.ClearCopperToolDiameter;
        GetLayer("ClearCopperClean")->SetTool(o.ClearCopperToolNumber, d);
        GetLayer("ClearCopper")->SetTool(o.ClearCopperToolNumber, d);
        BuildPass(o.UsePolygons, o.UseTracks, o.UsePads, o.UsePadsWithHoles, 0, 1, "ClearCopper",
                  (o.CutModeToolDiameter / 2 + d) / 2);
        progressBase = 3.0 / phases;
        if (GetLayer("ClearCopper")->Count() > 0) Raster();
        progressBase = 1.0;
    }
    Progress(0.99);
}

bool Gerber2GCode::InRange(const GerberElement& e)
{
    for (const Point3& p : e.points)
        if (!(std::fabs(p.x) <= GerberPolygons::maxMillimetres && std::fabs(p.y) <= GerberPolygons::maxMillimetres))
        {
            // Reported once, though every pass meets it.
            if (reportedElements.insert(&e).second)
            {
                AddText(";ERROR: Coordinate out of range; line:%d", e.line);
                EndLine();
            }
            return false;
        }
    return true;
}

void Gerber2GCode::PointWalk(const char* layerName, int tool, const bool* byType)
{
    ImportLayer* layer = GetLayer(layerName);
    layer->SetTool(tool, 0);
    for (const auto& e : elements)
    {
        if (e->kind != GerberElement::kindFlash) continue;
        if (e->aperture == nullptr)
        {
            AddText(";ERROR: Aperture");
            EndLine();
            continue;
        }
        const int type = e->aperture->GetType();
        if (!byType[type >= 1 && type <= 5 ? type : 1] || !InRange(*e)) continue;
        for (const Point3& p : e->points) layer->AddPath()->AddPoint(p.x, p.y, 0);
    }
}

void Gerber2GCode::Centerlines()
{
    if (!o.CutModeCenterline) return;
    ImportLayer* layer = GetLayer("Centerline");
    layer->SetTool(o.CutModeToolNumber, o.CutModeToolDiameter);
    if (!o.UseTracks) return;
    for (const auto& e : elements)
    {
        if (e->kind != GerberElement::kindTrack || !InRange(*e)) continue;
        ImportPath* path = layer->AddPath();
        for (const Point3& p : e->points) path->AddPoint(p.x, p.y, 0);
    }
}

bool Gerber2GCode::ElementSet(const GerberElement& e, bool usePolygons, bool useTracks, bool usePads,
                              bool usePadsWithHoles, double offset, ClipperLib::Paths& set) const
{
    set.clear();
    // Clear copper is cut out of the dark: shrunk, not grown, so the path
    // keeps the offset from the copper around the opening too.
    if (e.clear) offset = -offset;
    if (e.kind == GerberElement::kindTrack && useTracks) return e.TrackOutline(offset, set);
    if (e.kind == GerberElement::kindRegion && usePolygons) return e.RegionOutline(offset, set);
    if (e.kind != GerberElement::kindFlash || !usePads) return true;
    if (!e.FlashOutline(offset, set)) return false;
    if (offset == 0 && !GerberPolygons::Grow(set, 0)) return false;
    if (!usePadsWithHoles) return true;
    ClipperLib::Paths hole;
    if (!e.HoleOutline(offset, hole)) return false;
    return hole.empty() || GerberPolygons::Combine(set, hole, ClipperLib::ctDifference);
}

void Gerber2GCode::BuildPass(bool usePolygons, bool useTracks, bool usePads, bool usePadsWithHoles, int,
                             int passCount, const juce::String& layerName, double offset)
{
    if (elements.empty() || passCount < 1) return;
    const juce::int64 thin = MathUtil::ToFixed6(SettingsDataInstance.curveTolerance);
    const double increment = 1.0 / (static_cast<double>(elements.size()) * passCount);
    double counter = 0;
    ClipperLib::Paths accumulated, batch, set;
    bool batchClear = false;
    auto flush = [&] {
        if (batch.empty()) return;
        if (GerberPolygons::Combine(accumulated, batch, batchClear ? ClipperLib::ctDifference : ClipperLib::ctUnion,
                                    ClipperLib::pftNonZero))
            PathUtil::ThinPaths(accumulated, thin);
        batch.clear();
    };
    for (const auto& e : elements)
    {
        if (externalStop != nullptr && externalStop->load()) return;
        set.clear();
        const bool made = InRange(*e) && ElementSet(*e, usePolygons, useTracks, usePads, usePadsWithHoles, offset, set);
        // The library refused the outline (sizes beyond range); InRange reported its own.
        if (!made && reportedElements.insert(e.get()).second)
        {
            AddText(";ERROR: Coordinate out of range; line:%d", e->line);
            EndLine();
        }
        if (made && !set.empty())
        {
            if (e->clear != batchClear) flush();
            batchClear = e->clear;
            PathUtil::ThinPaths(set, thin);
            batch.insert(batch.end(), set.begin(), set.end());
        }
        counter += increment;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - lastPost > 100)
        {
            Progress(std::min(0.99, counter / phases + progressBase));
            lastPost = now;
        }
    }
    flush();
    ImportLayer* layer = GetLayer(layerName);
    for (const ClipperLib::Path& polygon : accumulated)
    {
        ImportPath* path = layer->AddPath();
        for (const ClipperLib::IntPoint& p : polygon)
            path->AddPoint(MathUtil::FromFixed6(p.X), MathUtil::FromFixed6(p.Y), AxisVec::Nan());
        path->Close();
    }
}
