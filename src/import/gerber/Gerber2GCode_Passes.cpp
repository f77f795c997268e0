// After reading: the milling layers from the copper, and the program.
//
// The copper is built once: every element's outline (tracks, regions,
// flashes less their holes) in file order, dark ones united, clear ones cut
// away, all at their true size. Each outline pass then grows that copper by
// its offset. Growing the combined copper, not each element, is what keeps a
// cut out of the copper and off copper that a clear element erased: an
// opening in copper shrinks by the offset, and erased copper leaves nothing
// to cut around. Runs of elements of one polarity are combined in one
// operation of the polygon library: the result equals combining them one by
// one, at a fraction of the cost on large boards.
#include "import/gerber/Gerber2GCode.h"
#include "import/gerber/GerberPolygons.h"
#include "import/gerber/GerberHeapReserve.h"
#include "core/MathUtil.h"
#include "core/PathUtil.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{
/// More isolation passes than this are not asked for in earnest.
constexpr int maxPasses = 100;
/// Passes grown at the same time at most (each holds the board's copper).
constexpr size_t maxPassWorkers = 4;

size_t VertexCount(const ClipperLib::Paths& paths)
{
    size_t n = 0;
    for (const ClipperLib::Path& p : paths) n += p.size();
    return n;
}
}

void Gerber2GCode::BuildLayers()
{
    const bool mark[6] = { false, o.MarkPadsOther, o.MarkPadsCircle, o.MarkPadsRectangle, o.MarkPadsOval, o.MarkPadsPolygon };
    const bool drill[6] = { false, o.DrillPadsOther, o.DrillPadsCircle, o.DrillPadsRectangle, o.DrillPadsOval, o.DrillPadsPolygon };
    progressBase = 1.0 / phases;
    PointWalk("MarkPads", o.MarkPadsToolNumber, mark);
    PointWalk("DrillPads", o.DrillPadsToolNumber, drill);
    Centerlines();
    if (!o.CutModeIsolation && !o.ClearCopperEnabled)
    {
        Progress(0.99);
        return;
    }
    const int passes = o.CutModeIsolation ? std::min(std::max(o.CutModePasses, 1), maxPasses) : 0;
    // The copper is the same for every pass: built once, then grown per pass.
    // The room the polygon work takes on this thread's heap is made once,
    // for the largest run, and kept until the passes are grown.
    GerberHeapReserve room;
    ClipperLib::Paths copper;
    BuildCopper(o.UsePolygons, o.UseTracks, o.UsePads, o.UsePadsWithHoles, copper, room);
    if (externalStop != nullptr && externalStop->load()) return;
    // Every pass grows that same copper by its own offset and needs nothing
    // of another; the passes (the clearing boundary last) go into their
    // layers in that order.
    std::vector<double> offsets;
    const double r = o.CutModeToolDiameter / 2;
    const double step = r != 0 ? std::fabs(r) : 0.2;
    for (int k = 0; k < passes; ++k) offsets.push_back(r + 0.8 * k * step);
    const double d = o.ClearCopperToolDiameter;
    if (o.ClearCopperEnabled) offsets.push_back((o.CutModeToolDiameter / 2 + d) / 2);
    if (o.CutModeIsolation) GetLayer("Isolation")->SetTool(o.CutModeToolNumber, o.CutModeToolDiameter);
    auto take = [&](size_t k, ClipperLib::Paths& grown) {
        if (static_cast<int>(k) < passes)
        {
            AddPass(grown, "Isolation");
            progressBase = (static_cast<double>(k + 1) / passes) / phases + 1.0 / phases;
            Progress(std::min(0.99, progressBase));
            if (static_cast<int>(k) + 1 == passes) progressBase = 2.0 / phases;
        }
        else
        {
            GetLayer("ClearCopperClean")->SetTool(o.ClearCopperToolNumber, d);
            GetLayer("ClearCopper")->SetTool(o.ClearCopperToolNumber, d);
            AddPass(grown, "ClearCopper");
        }
        ClipperLib::Paths().swap(grown);
    };
    // The grown passes are held as the library's compact polygons until all
    // are grown, and the copper freed, before they become the layers' paths.
    room.ReserveFor(VertexCount(copper));
    std::vector<ClipperLib::Paths> grown = GrowPasses(copper, offsets, PassHelpers(offsets.size()));
    ClipperLib::Paths().swap(copper);
    room.Release();
    for (size_t k = 0; k < grown.size(); ++k) take(k, grown[k]);
    if (o.ClearCopperEnabled)
    {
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

void Gerber2GCode::BuildCopper(bool usePolygons, bool useTracks, bool usePads, bool usePadsWithHoles,
                               ClipperLib::Paths& copper, GerberHeapReserve& room)
{
    copper.clear();
    if (elements.empty()) return;
    const juce::int64 thin = MathUtil::ToFixed6(SettingsDataInstance.curveTolerance);
    const double increment = 1.0 / static_cast<double>(elements.size());
    double counter = 0;
    ClipperLib::Paths batch, set;
    size_t batchVertices = 0;
    bool batchClear = false;
    auto flush = [&] {
        if (batch.empty()) return;
        room.ReserveFor(batchVertices + VertexCount(copper));
        if (GerberPolygons::Combine(copper, std::move(batch), batchClear ? ClipperLib::ctDifference : ClipperLib::ctUnion,
                                    ClipperLib::pftNonZero))
            PathUtil::ThinPaths(copper, thin);
        batch.clear();
        batchVertices = 0;
    };
    for (const auto& e : elements)
    {
        if (externalStop != nullptr && externalStop->load()) return;
        set.clear();
        const bool made = InRange(*e) && ElementSet(*e, usePolygons, useTracks, usePads, usePadsWithHoles, set);
        // The library refused the outline (sizes beyond range); InRange reported its own.
        if (!made && reportedElements.insert(e.get()).second)
        {
            AddText(";ERROR: Coordinate out of range; line:%d", e->line);
            EndLine();
        }
        // A contour that encloses nothing (all its points on one line) draws
        // no copper; the file meant something else, so it is said.
        if (made && set.empty() && e->kind == GerberElement::kindRegion && usePolygons && reportedElements.insert(e.get()).second)
        {
            AddText(";Region without area; line:%d", e->line);
            EndLine();
        }
        if (made && !set.empty())
        {
            if (e->clear != batchClear) flush();
            batchClear = e->clear;
            PathUtil::ThinPaths(set, thin);
            batchVertices += VertexCount(set);
            batch.insert(batch.end(), std::make_move_iterator(set.begin()), std::make_move_iterator(set.end()));
        }
        counter += increment;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - lastPost > 100)
        {
            // Building the copper is the first share of the passes' progress.
            Progress(std::min(0.99, counter / phases / 2 + progressBase));
            lastPost = now;
        }
    }
    flush();
}

bool Gerber2GCode::ElementSet(const GerberElement& e, bool usePolygons, bool useTracks, bool usePads,
                              bool usePadsWithHoles, ClipperLib::Paths& set) const
{
    // Every set leaves here in the library's own orientation (outlines
    // counter-clockwise, holes the other way), so that a run of sets is
    // united or cut away at once under non-zero filling.
    set.clear();
    // The hulls of a track turn counter-clockwise: they are united with the run.
    if (e.kind == GerberElement::kindTrack && useTracks) return e.TrackHulls(set);
    if (e.kind == GerberElement::kindRegion && usePolygons) return e.RegionOutline(0, set);
    if (e.kind != GerberElement::kindFlash || !usePads) return true;
    if (!e.FlashOutline(0, set)) return false;
    ClipperLib::Paths hole;
    if (usePadsWithHoles && !e.HoleOutline(0, hole)) return false;
    // A standard aperture's outline is one simple polygon: turning it is
    // enough. A macro's outline is a union already.
    const bool single = e.aperture != nullptr && e.aperture->GetType() != GerberAperture::typeMacro && set.size() == 1;
    if (single && hole.empty())
    {
        if (!ClipperLib::Orientation(set[0])) ClipperLib::ReversePath(set[0]);
        return true;
    }
    if (!GerberPolygons::Grow(set, 0)) return false;
    return hole.empty() || GerberPolygons::Combine(set, hole, ClipperLib::ctDifference);
}

size_t Gerber2GCode::PassHelpers(size_t passes)
{
    // A pass in a thread of its own works in memory no other pass has
    // freed, and the first touch of fresh memory costs about as much as the
    // growing itself: on a machine whose processors are all busy the extra
    // threads only add that cost. Only processors the load leaves idle get
    // a pass of their own.
    if (passes < 2) return 0;
    const unsigned processors = std::thread::hardware_concurrency();
    double load = 0;
    if (processors < 2 || getloadavg(&load, 1) != 1 || !(load >= 0)) return 0;
    const double idle = std::floor(static_cast<double>(processors) - load) - 1;
    if (!(idle >= 1)) return 0;
    return std::min({ passes - 1, maxPassWorkers - 1, static_cast<size_t>(std::min(idle, 64.0)) });
}

void Gerber2GCode::GrowPass(const ClipperLib::Paths& copper, double offset, ClipperLib::Paths& grown)
{
    // Nothing when the offset is refused (only one beyond any board is).
    grown.clear();
    if (copper.empty()) return;
    if (!GerberPolygons::GrowUnited(copper, offset, grown)) return;
    PathUtil::ThinPaths(grown, MathUtil::ToFixed6(SettingsDataInstance.curveTolerance));
}

std::vector<ClipperLib::Paths> Gerber2GCode::GrowPasses(const ClipperLib::Paths& copper, const std::vector<double>& offsets,
                                                        size_t helpers)
{
    std::vector<ClipperLib::Paths> grown(offsets.size());
    if (copper.empty()) return grown;
    // The helpers and this thread take the passes in turn.
    std::atomic<size_t> next{ 0 };
    std::exception_ptr failure;
    std::mutex failureMutex;
    const size_t vertices = VertexCount(copper);
    auto work = [&](bool helper) {
        try
        {
            // A helper works on a heap of its own.
            GerberHeapReserve room;
            if (helper) room.ReserveFor(vertices);
            for (size_t k = next++; k < offsets.size(); k = next++) GrowPass(copper, offsets[k], grown[k]);
        }
        catch (...)
        {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = offsets.size();
        }
    };
    std::vector<std::thread> threads;
    for (size_t w = 0; w < helpers; ++w)
    {
        try
        {
            threads.emplace_back(work, true);
        }
        catch (const std::system_error&)
        {
            break;   // no more threads to be had: fewer do the work
        }
    }
    work(false);
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    return grown;
}

void Gerber2GCode::AddPass(const ClipperLib::Paths& grown, const juce::String& layerName)
{
    ImportLayer* layer = GetLayer(layerName);
    for (const ClipperLib::Path& polygon : grown)
    {
        // Thinning leaves a sliver narrower than the tolerance as a line:
        // it encloses nothing to cut around.
        if (polygon.size() < 3) continue;
        ImportPath* path = layer->AddPath();
        path->Vertices().reserve(polygon.size() + 1);
        for (const ClipperLib::IntPoint& p : polygon)
            path->AddPoint(MathUtil::FromFixed6(p.X), MathUtil::FromFixed6(p.Y), AxisVec::Nan());
        path->Close();
    }
}
