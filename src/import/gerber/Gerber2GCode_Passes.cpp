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
#include "import/gerber/GerberJoins.h"
#include "import/gerber/GerberPassCrew.h"
#include "core/MathUtil.h"
#include "core/PathUtil.h"
#include "import/ImportSettings.h"
#include <algorithm>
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
/// Elements whose outlines are made before they are combined (their
/// outlines held at once), and a job of the crew among them.
constexpr size_t outlineWindow = 4096;
constexpr size_t outlineJob = 256;
/// Aperture outline points kept for the elements at most.
constexpr size_t maxKeptPoints = size_t(1) << 20;
/// From this many sets (polygons of the copper) side by side across one
/// line, they are united (grown) where they lie rather than in one run of
/// the library, whose sweep costs the square of the outlines side by side
/// across it. A board's rows of pads stay well below.
constexpr size_t spatialFrom = 1024;
/// How far thinning may move the copper's outlines and the contours
/// (millimetres): the outlines hold the copper within a few micrometres
/// (GerberCurves), and thinning must not give that back.
constexpr double thinDeviation = 0.0001;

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
    // Every pass grows the same copper by its own offset and needs nothing
    // of another; the passes (the clearing boundary last) go into their
    // layers in that order.
    std::vector<double> offsets;
    const double r = o.CutModeToolDiameter / 2;
    const double step = r != 0 ? std::fabs(r) : 0.2;
    // The outlines hold the copper whole (their curves' sides lie outside
    // it), so the tool's radius is offset enough.
    for (int k = 0; k < passes; ++k) offsets.push_back(r + 0.8 * k * step);
    const double d = o.ClearCopperToolDiameter;
    if (o.ClearCopperEnabled) offsets.push_back((o.CutModeToolDiameter / 2 + d) / 2);
    // The helpers share the outlines, then make room for their passes
    // while this thread unites the copper.
    GerberPassCrew crew(passHelpers >= 0 ? static_cast<size_t>(passHelpers) : PassHelpers(std::max<size_t>(offsets.size(), 2)));
    const size_t passRooms = std::min(crew.Helpers(), offsets.size() - 1);
    // The copper is the same for every pass: built once, then grown per pass.
    // The room the polygon work takes on this thread's heap is made once,
    // for the largest run, and kept until the passes are grown.
    GerberHeapReserve room;
    ClipperLib::Paths copper;
    BuildCopper(o.UsePolygons, o.UseTracks, o.UsePads, o.UsePadsWithHoles, copper, room, crew, passRooms);
    if (externalStop != nullptr && externalStop->load()) return;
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
    std::vector<ClipperLib::Paths> grown = GrowPasses(copper, offsets, crew);
    // Pieces whose first pass met another piece's are not isolated from it.
    if (passes > 0 && r > 0 && GerberJoins::AnyMet(copper, grown[0])) ReportJoins(copper, r);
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

void Gerber2GCode::ReportJoins(const ClipperLib::Paths& copper, double radius)
{
    std::vector<GerberJoins::Place> places;
    if (!GerberJoins::Find(copper, radius, places) || places.empty()) return;
    AddText(";Copper closer together than the %g mm isolation tool can pass stays joined at ", 2 * radius);
    if (places.size() == 1) AddText("1 place: ");
    else if (places.size() <= joinsNamed) AddText("%zu places: ", places.size());
    else AddText("%zu places, the first: ", places.size());
    for (size_t k = 0; k < places.size() && k < joinsNamed; ++k)
        AddText("%sX%.3f Y%.3f", k == 0 ? "" : ", ", places[k].x, places[k].y);
    AddText(" (the file's coordinates, in mm)");
    EndWarning();
}

bool Gerber2GCode::PointsInRange(const GerberElement& e)
{
    for (const Point3& p : e.points)
        if (!(std::fabs(p.x) <= GerberPolygons::maxMillimetres && std::fabs(p.y) <= GerberPolygons::maxMillimetres)) return false;
    return true;
}

bool Gerber2GCode::InRange(const GerberElement& e)
{
    if (PointsInRange(e)) return true;
    // Reported once, though every pass meets it.
    if (reportedElements.insert(&e).second)
    {
        AddText(";ERROR: Coordinate out of range; line:%d", e.line);
        EndLine();
    }
    return false;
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
                               ClipperLib::Paths& copper, GerberHeapReserve& room, GerberPassCrew& crew, size_t passRooms)
{
    copper.clear();
    if (elements.empty()) return;
    const juce::int64 thin = MathUtil::ToFixed6(ImportSettings::Current().curveTolerance);
    const juce::int64 deviation = MathUtil::ToFixed6(thinDeviation);
    // A file that defines a great many large apertures keeps the first ones.
    size_t keptPoints = 0;
    for (const auto& a : apertures)
        if (keptPoints < maxKeptPoints) keptPoints += a->KeepOutlines();
    const double increment = 1.0 / static_cast<double>(elements.size());
    double counter = 0;
    // A run of one polarity, each element's set apart until the run is
    // combined: sets heaped on one spot are united first (UniteHeaps).
    std::vector<ClipperLib::Paths> batchSets;
    size_t batchVertices = 0;
    bool batchClear = false;
    auto flush = [&] {
        if (batchSets.empty()) return;
        const bool spatial = batchSets.size() >= spatialFrom && GerberPolygons::MostAcross(batchSets) >= spatialFrom;
        // Refused, the run is combined as it is, heaps and all.
        if (!spatial) GerberPolygons::UniteHeaps(batchSets);
        const size_t vertices = batchVertices + VertexCount(copper);
        batchVertices = 0;
        // The crew makes this room of large pages together; then the
        // helpers that grow passes make their own while this run goes.
        std::vector<GerberHeapReserve::Piece> pieces;
        room.ReserveFor(vertices, crew.Helpers() > 0 ? &pieces : nullptr);
        crew.Run(pieces.size(), [&](size_t k) { GerberHeapReserve::Collapse(pieces[k]); });
        room.Settle();
        crew.Prepare(passRooms, vertices);
        const ClipperLib::ClipType op = batchClear ? ClipperLib::ctDifference : ClipperLib::ctUnion;
        ClipperLib::Paths batch;
        if (spatial)
        {
            if (!GerberPolygons::UniteSpatial(std::move(batchSets), batch)) return;
            if (copper.empty() && !batchClear)
            {
                copper.swap(batch);
                PathUtil::ThinPathsWithin(copper, thin, deviation);
                return;
            }
        }
        else
            for (ClipperLib::Paths& set : batchSets)
                batch.insert(batch.end(), std::make_move_iterator(set.begin()), std::make_move_iterator(set.end()));
        std::vector<ClipperLib::Paths>().swap(batchSets);
        if (GerberPolygons::Combine(copper, std::move(batch), op, ClipperLib::pftNonZero))
            PathUtil::ThinPathsWithin(copper, thin, deviation);
    };
    // The outlines of a window of elements are made on the crew, each
    // element's alone; the window is then taken in file order, where the
    // messages are written and the runs of one polarity combined.
    struct Outline
    {
        ClipperLib::Paths set;
        bool made = false;
        bool area = false;   // before thinning
    };
    std::vector<Outline> outlines(std::min(elements.size(), outlineWindow));
    for (size_t from = 0; from < elements.size(); from += outlineWindow)
    {
        if (externalStop != nullptr && externalStop->load()) return;
        const size_t n = std::min(outlineWindow, elements.size() - from);
        crew.Run((n + outlineJob - 1) / outlineJob, [&](size_t job) {
            for (size_t k = job * outlineJob; k < std::min(n, (job + 1) * outlineJob); ++k)
            {
                const GerberElement& e = *elements[from + k];
                Outline& out = outlines[k];
                out.set.clear();
                out.made = PointsInRange(e) && ElementSet(e, usePolygons, useTracks, usePads, usePadsWithHoles, out.set);
                out.area = out.made && !out.set.empty();
                if (out.area) PathUtil::ThinPathsWithin(out.set, thin, deviation);
            }
        });
        for (size_t k = 0; k < n; ++k)
        {
            const auto& e = elements[from + k];
            Outline& out = outlines[k];
            const bool made = InRange(*e) && out.made;
            // The library refused the outline (sizes beyond range); InRange reported its own.
            if (!made && reportedElements.insert(e.get()).second)
            {
                AddText(";ERROR: Coordinate out of range; line:%d", e->line);
                EndLine();
            }
            // A contour that encloses nothing (all its points on one line) draws
            // no copper; the file meant something else, so it is said.
            if (made && !out.area && e->kind == GerberElement::kindRegion && usePolygons && reportedElements.insert(e.get()).second)
            {
                AddText(";Region without area; line:%d", e->line);
                EndLine();
            }
            if (made && out.area)
            {
                if (e->clear != batchClear) flush();
                batchClear = e->clear;
                batchVertices += VertexCount(out.set);
                batchSets.push_back(std::move(out.set));
            }
            ClipperLib::Paths().swap(out.set);
            counter += increment;
            const juce::uint32 now = juce::Time::getMillisecondCounter();
            if (now - lastPost > 100)
            {
                // Building the copper is the first share of the passes' progress.
                Progress(std::min(0.99, counter / phases / 2 + progressBase));
                lastPost = now;
            }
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
    // The hulls of a track turn counter-clockwise: they are united with the
    // run. Many of them are united here first, where they lie: heaped on one
    // spot (a track that circles one place over and over) one run of the
    // library over them all would cost the square of their number.
    if (e.kind == GerberElement::kindTrack && useTracks)
    {
        if (!e.TrackHulls(set)) return false;
        if (set.size() <= GerberPolygons::heapLimit) return true;
        std::vector<ClipperLib::Paths> hulls;
        hulls.reserve(set.size());
        for (ClipperLib::Path& hull : set) hulls.emplace_back(1, std::move(hull));
        return GerberPolygons::UniteSpatial(std::move(hulls), set);
    }
    if (e.kind == GerberElement::kindRegion && usePolygons) return e.RegionOutline(0, set, CurveReach());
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
    const bool spatial = copper.size() >= spatialFrom && GerberPolygons::MostAcross(copper) >= spatialFrom;
    if (!(spatial ? GerberPolygons::GrowSpatial(copper, offset, grown)
                                       : GerberPolygons::GrowUnited(copper, offset, grown)))
        return;
    PathUtil::ThinPathsWithin(grown, MathUtil::ToFixed6(ImportSettings::Current().curveTolerance),
                              MathUtil::ToFixed6(thinDeviation));
}

std::vector<ClipperLib::Paths> Gerber2GCode::GrowPasses(const ClipperLib::Paths& copper, const std::vector<double>& offsets,
                                                        size_t helpers)
{
    GerberPassCrew crew(helpers);
    crew.Prepare(helpers, VertexCount(copper));
    return GrowPasses(copper, offsets, crew);
}

std::vector<ClipperLib::Paths> Gerber2GCode::GrowPasses(const ClipperLib::Paths& copper, const std::vector<double>& offsets,
                                                        GerberPassCrew& crew)
{
    std::vector<ClipperLib::Paths> grown(offsets.size());
    if (copper.empty()) return grown;
    crew.Run(offsets.size(), [&](size_t k) { GrowPass(copper, offsets[k], grown[k]); });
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
