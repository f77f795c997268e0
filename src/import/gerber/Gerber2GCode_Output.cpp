// The copper-clearing raster and the writing of the program.
#include "import/gerber/Gerber2GCode.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
/// Raster lines beyond this count widen the step: a tool diameter near 0
/// must not buy unbounded work.
constexpr double maxRasterLines = 1.0e4;

/// The boundary's edges, walked by raster lines of growing y: an edge joins
/// the active set when the line passes its low end and leaves it after its
/// high end, so each line looks only at the edges that can cross it.
class EdgeSweep
{
public:
    explicit EdgeSweep(const ImportLayer& layer)
    {
        for (int p = 0; p < layer.Count(); ++p)
        {
            const auto& v = layer.Path(p)->Vertices();
            for (size_t k = 0; k < v.size(); ++k)
            {
                // Edge from vertex k to its predecessor (the last vertex for k = 0).
                const AxisVec& a = v[k].pos;
                const AxisVec& b = v[k == 0 ? v.size() - 1 : k - 1].pos;
                edges.push_back(Edge{ a.X(), a.Y(), b.X(), b.Y() });
            }
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.Low() < b.Low(); });
    }

    /// The sorted crossings of the line at y; y never decreases between calls.
    void Crossings(double y, std::vector<double>& out)
    {
        while (next < edges.size() && edges[next].Low() < y) active.push_back(edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge& e) { return e.High() < y; }), active.end());
        out.clear();
        for (const Edge& e : active)
            if ((e.y1 < y && y <= e.y0) || (e.y0 < y && y <= e.y1)) out.push_back((y - e.y1) / (e.y0 - e.y1) * (e.x0 - e.x1) + e.x1);
        std::sort(out.begin(), out.end());
    }

private:
    struct Edge
    {
        double x1, y1, x0, y0;
        double Low() const { return std::min(y0, y1); }
        double High() const { return std::max(y0, y1); }
    };
    std::vector<Edge> edges;
    std::vector<Edge> active;
    size_t next = 0;
};
}

void Gerber2GCode::Raster()
{
    ImportLayer* boundary = GetLayer("ClearCopper");
    ImportLayer* clean = GetLayer("ClearCopperClean");
    AxisVec min, max;
    min.SetHighest();
    max.SetLowest();
    boundary->Extents(min, max);
    const double border = o.ClearCopperBorder;
    const double minX = min.X() - border, maxX = max.X() + border;
    const double minY = min.Y() - border, maxY = max.Y() + border;
    if (!(maxY > minY)) return;
    const double d = o.ClearCopperToolDiameter;
    const double m = 0.4 * d;
    double s = m > 0 ? m : 0.4;
    s = std::max(s, (maxY - minY) / maxRasterLines);
    ImportPath* current = nullptr;
    std::vector<double> c, bounds;
    EdgeSweep sweep(*boundary);
    const double lineShare = s / (maxY - minY);
    double counter = 0;
    auto segment = [&](double from, double to, double y) {
        if (current == nullptr || std::fabs(current->Last()->pos.X() - from) > 0.00001) current = clean->AddPath();
        current->AddPoint(from, y, AxisVec::Nan());
        current->AddPoint(to, y, AxisVec::Nan());
    };
    long line = 0;
    for (double y = minY; y <= maxY; y = minY + s * static_cast<double>(++line))
    {
        if (externalStop != nullptr && externalStop->load()) return;
        sweep.Crossings(y, c);
        bounds.assign(1, minX);
        bounds.insert(bounds.end(), c.begin(), c.end());
        bounds.push_back(maxX);
        std::vector<std::pair<double, double>> free;
        for (size_t k = 0; k + 1 < bounds.size(); k += 2)
        {
            const double a = bounds[k] + m, b = bounds[k + 1] - m;
            if (a >= b || b - a < 0.1 * d) continue;
            free.emplace_back(a, b);
        }
        if (line % 2 == 0)
            for (const auto& f : free)
            {
                if (f.first >= maxX) break;
                if (f.second <= minX) continue;
                segment(std::max(minX, f.first), std::min(maxX, f.second), y);
            }
        else
            for (auto it = free.rbegin(); it != free.rend(); ++it)
            {
                if (it->second <= minX) break;
                if (it->first >= maxX) continue;
                segment(std::min(maxX, it->second), std::max(minX, it->first), y);
            }
        counter += lineShare;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - lastPost > 100)
        {
            Progress(std::min(0.99, counter / phases + progressBase));
            lastPost = now;
        }
    }
}

void Gerber2GCode::Output()
{
    name = o.FileName;
    ScriptEnabled = o.ScriptEnabled;
    Mode = 0;
    Plane = 0;
    AxesXYZ = true;
    AxesABC = AxesUVW = false;
    Scale = 1.0;
    FeedSpeed = o.FeedSpeed;
    PlungeSpeed = o.PlungeSpeed;
    UseToolChange = o.UseToolChange;
    UseToolChangePause = false;
    UseSpindle = o.UseSpindle;
    SpindleSpeed = o.SpindleSpeed;
    UseFlood = o.UseFlood;
    UseMist = o.UseMist;
    BottomOff = TopOff = TopOn = BottomOn = ImportEventGroup();
    TangKnifeEnabled = false;
    SafeHeightEnabled = true;
    SafeHeight = o.SafeHeight;
    StartHeight = o.StartHeight;
    CutHeight = o.StartHeight;

    // The drawing's width is needed only to mirror it about, and only when
    // the board's size is not given.
    if (o.Mirror && GetElementCount() > 0)
    {
        double width = o.PCBSizeX;
        if (!(o.PCBSizeX > 0))
        {
            AxisVec min, max;
            min.SetHighest();
            max.SetLowest();
            ComputeExtents(min, max);
            width = max.X() - min.X();
        }
        MirrorX(width);
    }

    const double d = o.ClearCopperToolDiameter;
    for (auto& entry : GetLayers())
    {
        ImportLayer& layer = *entry.second;
        if (layer.GetName() == "ClearCopperClean") layer.OrderPaths(true, true, 0, 1.4 * d, 0.4 * d, 0.4 * d);
        else layer.OrderPaths(true);
    }
    if (GetElementCount() < 1)
    {
        AddText("(no elements)");
        EndLine();
        return;
    }
    for (const char* layerName : { "MarkPads", "DrillPads", "Centerline", "Isolation", "ClearCopper" })
    {
        if (!HasLayer(layerName) || GetLayer(layerName)->Count() == 0) continue;
        const ImportLayer& layer = *GetLayer(layerName);
        AddText(";  %-12s: Tool: %d", layerName, layer.GetTool());
        // The diameter in the units the program is written in.
        if (layer.GetToolDiameter() > 0) AddText("; Dia: %.4f %s", Out(layer.GetToolDiameter()), UnitsInch ? "in" : "mm");
        EndLine();
    }
    Write();
    CutHeight = o.MarkPadsCutHeight;
    UseToolChangePause = o.MarkPadsPause;
    WriteDrillLayer("MarkPads");
    CutHeight = o.DrillPadsCutHeight;
    UseToolChangePause = o.DrillPadsPause;
    WriteDrillLayer("DrillPads");
    CutHeight = o.ClearCopperCutHeight;
    UseToolChangePause = o.ClearCopperPause;
    if (o.ClearCopperOutline) WriteLayer("ClearCopper", 0);
    WriteLayer("ClearCopperClean", 0);
    CutHeight = o.CutModeCutHeight;
    UseToolChangePause = o.CutModePause;
    WriteLayer("Centerline", 0);
    // Blending takes a corner in, toward the copper, by up to its tolerance,
    // and joining short lines moves the path by the profile's CAM
    // tolerance. The contours keep the tool's radius from the copper less
    // only what thinning moved them: the isolation is blended by no more
    // than the rest of what the tool may come closer (isolationBlend), and
    // its lines are not joined.
    const bool isolation = HasLayer("Isolation") && GetLayer("Isolation")->Count() > 0;
    if (isolation) BlendTolerance(isolationBlend, false);
    WriteLayer("Isolation", 0);
    if (isolation) BlendTolerance();
    End();
}
