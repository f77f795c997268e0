// The layer table, the preparation of the geometry and the walks that turn a
// layer into moves.
#include "import/GCodeImportWriter.h"
#include "import/BulgeArc.h"
#include "import/NearestPathIndex.h"
#include "core/MathUtil.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

ImportLayer* GCodeImportWriter::GetLayer(const juce::String& layerName)
{
    auto& slot = layers[layerName.toStdString()];
    if (!slot) slot = std::make_unique<ImportLayer>(layerName);
    return slot.get();
}

ImportLayer* GCodeImportWriter::NextLayer()
{
    if (iter == layers.end()) return nullptr;
    return (iter++)->second.get();
}

int GCodeImportWriter::GetElementCount() const
{
    int n = 0;
    for (const auto& l : layers) n += l.second->Count();
    return n;
}

void GCodeImportWriter::ComputeExtents(AxisVec& min, AxisVec& max) const
{
    min.SetHighest();
    max.SetLowest();
    for (const auto& l : layers) l.second->Extents(min, max);
}

void GCodeImportWriter::Translate(const AxisVec& by)
{
    for (auto& l : layers) l.second->Translate(by);
}

void GCodeImportWriter::OrderPaths(bool allowReverse)
{
    // One index for all layers: each builds in the memory of the one before.
    NearestPathIndex index;
    for (auto& l : layers) l.second->OrderPaths(allowReverse, false, 0, 0, 0, 0, &index);
}

void GCodeImportWriter::JoinPaths(double tolerance)
{
    for (auto& l : layers) l.second->JoinPaths(tolerance);
}

void GCodeImportWriter::AddTabs(double distance, double size, double first)
{
    for (auto& l : layers) l.second->AddTabs(distance, size, first);
}

void GCodeImportWriter::InterpolateArcs(double tolerance)
{
    for (auto& l : layers)
        for (int i = 0; i < l.second->Count(); ++i) l.second->Path(i)->InterpolateArcs(tolerance);
}

void GCodeImportWriter::CopyXYZToUVW()
{
    for (auto& l : layers)
        for (int i = 0; i < l.second->Count(); ++i) l.second->Path(i)->CopyXYZToUVW();
}

void GCodeImportWriter::MirrorX(double value)
{
    for (auto& l : layers)
        for (int i = 0; i < l.second->Count(); ++i) l.second->Path(i)->MirrorX(value);
}

void GCodeImportWriter::Prepare()
{
    offset.Clear();
    if (Extents != 0)
    {
        AxisVec min, max;
        ComputeExtents(min, max);
        auto set = [](double v) { return std::fabs(v) < DBL_MAX; };
        if (set(min.X()) && set(min.Y()) && set(max.X()) && set(max.Y()))
        {
            switch (Extents)
            {
                case 1: offset.X() = -min.X(); offset.Y() = -max.Y(); break;
                case 2: offset.X() = -max.X(); offset.Y() = -max.Y(); break;
                case 3: offset.X() = -(min.X() + max.X()) / 2; offset.Y() = -(min.Y() + max.Y()) / 2; break;
                case 4: offset.X() = -min.X(); offset.Y() = -min.Y(); break;
                case 5: offset.X() = -max.X(); offset.Y() = -min.Y(); break;
                default: break;
            }
        }
    }
    Translate(offset);
    OrderPaths(true);
    JoinPaths(0.0005);
    if (Mode == 0 && TabEnabled && TabDistance > 0)
        AddTabs(TabDistance, TabSize, TabSize > 0 ? 0.25 * TabDistance : 0.0);
}

namespace
{
AxisVec Scaled(const AxisVec& v, double scale)
{
    AxisVec r = v;
    for (double& a : r.axis) a *= scale;
    return r;
}
}

void GCodeImportWriter::KnifeAlign(const ImportVertex& from, const ImportVertex& to, bool inPlace)
{
    if (!TangKnifeEnabled || Mode != 0) return;
    const AxisVec a = Scaled(from.pos, Scale), b = Scaled(to.pos, Scale);
    double direction;
    if (std::fabs(from.bulge) > ImportGeometry::arcBulge)
        direction = BulgeArc(a.X(), a.Y(), b.X(), b.Y(), from.bulge).startDir;
    else
    {
        const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
        if (std::fabs(dx) <= 1e-11 && std::fabs(dy) <= 1e-11) return;
        direction = MathUtil::AngleOf(dx, dy);
    }
    direction = direction * 180.0 / MathUtil::Pi;
    if (std::isnan(direction)) return;
    const double angle = AxisVec::IsSetValue(knifeAngle) ? knifeAngle : 0.0;
    double delta = std::fmod(direction - angle + 180.0, 360.0);
    if (delta < 0) delta += 360.0;
    delta -= 180.0;
    // A turn of 0.01 degree is written even when the angle's arithmetic
    // leaves it a hair below.
    if (std::fabs(delta) < 0.01 - 1e-9) return;
    if (!inPlace) MoveUp();
    knifeAngle = angle + delta;
    AddText("G00 C");
    AppendNumber(std::round(100.0 * knifeAngle) / 100.0);
    EndLine();
    if (!inPlace)
    {
        AxisVec unset;
        unset.SetAllNaN();
        MoveDown(unset);
    }
}

namespace
{
/// Paths formatted by one job of a shared layer, and the jobs of a round
/// (their lines are held until the round is written out).
constexpr int sharedJobPaths = 512;
constexpr int sharedRoundJobs = 16;

/// The lines of one job, in order.
class HeldLines final : public ImportLineSink
{
public:
    void AddLine(const char* line, int length) override
    {
        text.append(line, static_cast<size_t>(length));
        ends.push_back(text.size());
    }
    void Clear()
    {
        text.clear();
        ends.clear();
    }
    void Replay(ImportLineSink& to) const
    {
        size_t start = 0;
        for (const size_t end : ends)
        {
            to.AddLine(text.data() + start, static_cast<int>(end - start));
            start = end;
        }
    }

private:
    std::string text;
    std::vector<size_t> ends;
};

class DroppedLines final : public ImportLineSink
{
public:
    void AddLine(const char*, int) override {}
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}

bool GCodeImportWriter::RunState::operator==(const RunState& o) const
{
    return std::memcmp(current.axis, o.current.axis, sizeof current.axis) == 0 && SameBits(knifeAngle, o.knifeAngle) &&
           SameBits(currentFeed, o.currentFeed) && SameBits(spindleSpeed, o.spindleSpeed) && currentTool == o.currentTool &&
           lengthTool == o.lengthTool && spindleOn == o.spindleOn && floodOn == o.floodOn && mistOn == o.mistOn &&
           firstLayer == o.firstLayer && forceXY == o.forceXY;
}

GCodeImportWriter::RunState GCodeImportWriter::SaveRun() const
{
    return RunState{ current, knifeAngle, currentFeed, spindleSpeed, currentTool, lengthTool,
                     spindleOn, floodOn, mistOn, firstLayer, forceXY };
}

void GCodeImportWriter::RestoreRun(const RunState& s)
{
    current = s.current;
    knifeAngle = s.knifeAngle;
    currentFeed = s.currentFeed;
    spindleSpeed = s.spindleSpeed;
    currentTool = s.currentTool;
    lengthTool = s.lengthTool;
    spindleOn = s.spindleOn;
    floodOn = s.floodOn;
    mistOn = s.mistOn;
    firstLayer = s.firstLayer;
    forceXY = s.forceXY;
}

void GCodeImportWriter::CopySettings(const GCodeImportWriter& from)
{
    name = from.name;
    ScriptEnabled = from.ScriptEnabled;
    Mode = from.Mode;
    Plane = from.Plane;
    AxesXYZ = from.AxesXYZ;
    AxesABC = from.AxesABC;
    AxesUVW = from.AxesUVW;
    Scale = from.Scale;
    Extents = from.Extents;
    TabEnabled = from.TabEnabled;
    TabDistance = from.TabDistance;
    TabSize = from.TabSize;
    TangKnifeEnabled = from.TangKnifeEnabled;
    FeedSpeed = from.FeedSpeed;
    PlungeSpeed = from.PlungeSpeed;
    SafeHeightEnabled = from.SafeHeightEnabled;
    SafeHeight = from.SafeHeight;
    StartHeight = from.StartHeight;
    CutHeight = from.CutHeight;
    UseToolChange = from.UseToolChange;
    UseToolChangePause = from.UseToolChangePause;
    UseSpindle = from.UseSpindle;
    SpindleSpeed = from.SpindleSpeed;
    UseFlood = from.UseFlood;
    UseMist = from.UseMist;
    BottomOff = from.BottomOff;
    TopOff = from.TopOff;
    TopOn = from.TopOn;
    BottomOn = from.BottomOn;
    UnitsInch = from.UnitsInch;
    offset = from.offset;
}

void GCodeImportWriter::WritePath(const ImportPath& path)
{
    if (path.Count() == 0) return;
    AxisVec p0 = Scaled(path.Vertex(0)->pos, Scale);
    const double z0 = p0.Z();
    if (SafeHeightEnabled) p0.Z() = UnitsInch ? current.Z() * 25.4 : current.Z();
    Move(true, p0);
    if (SafeHeightEnabled && Mode == 1)
    {
        p0.Z() = z0;
        MoveDown(p0);
    }
    else if (Mode == 0)
    {
        if (TangKnifeEnabled && path.Count() >= 2) KnifeAlign(*path.Vertex(0), *path.Vertex(1), true);
        MoveDown(p0);
    }
    for (int k = 1; k < path.Count(); ++k)
    {
        const ImportVertex& sv = *path.Vertex(k - 1);
        const ImportVertex& ev = *path.Vertex(k);
        const AxisVec s = Scaled(sv.pos, Scale), e = Scaled(ev.pos, Scale);
        bool arc = false;
        double i = 0, j = 0, sweep = 0;
        if (std::fabs(sv.bulge) > ImportGeometry::arcBulge)
        {
            const BulgeArc b(s.X(), s.Y(), e.X(), e.Y(), sv.bulge);
            i = b.cx - s.X();
            j = b.cy - s.Y();
            sweep = b.sweep;
            arc = !(i == 0 && j == 0);
        }
        if (TangKnifeEnabled && Mode == 0) KnifeAlign(sv, ev, false);
        if (arc) MoveArc(sv.bulge > 0, i, j, e, sweep);
        else Move(false, e);
    }
    if (SafeHeightEnabled || Mode == 0) MoveUp();
}

void GCodeImportWriter::WriteLayer(const juce::String& layerName, int loop)
{
    auto found = layers.find(layerName.toStdString());
    if (found == layers.end() || found->second->Count() == 0) return;
    ImportLayer& layer = *found->second;
    LayerChange(layer, loop);
    // A script's hooks run in order on this thread; so does a short layer.
    if (shareWork && !engine && output != nullptr && !failed && layer.Count() >= 2 * sharedJobPaths)
    {
        WriteShared(layer);
        return;
    }
    for (int p = 0; p < layer.Count() && !failed; ++p)
    {
        // A stopped import fails anyway: a layer of millions of paths ends here.
        if ((p & 1023) == 1023 && externalStop != nullptr && externalStop->load()) break;
        // The paths lie in memory in the order they were read, not written:
        // the path after next, and the vertices of the next but one, are
        // asked for ahead.
        if (p + 16 < layer.Count()) __builtin_prefetch(layer.Path(p + 16));
        if (p + 8 < layer.Count())
        {
            const char* v = reinterpret_cast<const char*>(layer.Path(p + 8)->Vertices().data());
            __builtin_prefetch(v);
            __builtin_prefetch(v + 64);
            __builtin_prefetch(v + 128);
        }
        WritePath(*layer.Path(p));
    }
}

void GCodeImportWriter::WriteShared(const ImportLayer& layer)
{
    // Each job writes its paths with a writer of its own, from the state a
    // path leaves: the one before the job's first, written from the state
    // the round began with. The lines of a path depend on nothing but the
    // settings, the state before it and its vertices; so a job whose start
    // proves to be the state the jobs before it left has the lines this
    // writer would have made, and is taken as it is. Any other job (its
    // guess was off) is written again here, in order.
    struct Job
    {
        std::unique_ptr<GCodeImportWriter> writer;
        HeldLines lines;
        RunState start{}, end{};
        bool clean = false;   // no part line at its start or end
    };
    const int count = layer.Count();
    std::vector<Job> jobs(static_cast<size_t>(std::min(sharedRoundJobs, (count + sharedJobPaths - 1) / sharedJobPaths)));
    for (Job& job : jobs)
    {
        job.writer = std::make_unique<GCodeImportWriter>();
        job.writer->CopySettings(*this);
    }
    DroppedLines dropped;
    const int roundPaths = sharedRoundJobs * sharedJobPaths;
    for (int from = 0; from < count && !failed; from += roundPaths)
    {
        if (externalStop != nullptr && externalStop->load()) break;
        const int to = std::min(count, from + roundPaths);
        const size_t used = static_cast<size_t>((to - from + sharedJobPaths - 1) / sharedJobPaths);
        const RunState begin = SaveRun();
        const bool cleanBegin = length == 0;
        shareWork(used, [&](size_t k) {
            Job& job = jobs[k];
            GCodeImportWriter& w = *job.writer;
            const int first = from + static_cast<int>(k) * sharedJobPaths;
            const int last = std::min(to, first + sharedJobPaths);
            w.RestoreRun(begin);
            w.length = 0;
            w.line[0] = 0;
            if (k > 0)
            {
                w.output = &dropped;
                w.WritePath(*layer.Path(first - 1));
            }
            job.start = w.SaveRun();
            job.clean = cleanBegin && w.length == 0;
            job.lines.Clear();
            w.output = &job.lines;
            for (int p = first; p < last; ++p) w.WritePath(*layer.Path(p));
            job.end = w.SaveRun();
            job.clean = job.clean && w.length == 0;
            w.output = nullptr;
        });
        for (size_t k = 0; k < used; ++k)
        {
            Job& job = jobs[k];
            if (job.clean && length == 0 && job.start == SaveRun())
            {
                job.lines.Replay(*output);
                RestoreRun(job.end);
                continue;
            }
            const int first = from + static_cast<int>(k) * sharedJobPaths;
            const int last = std::min(to, first + sharedJobPaths);
            for (int p = first; p < last; ++p) WritePath(*layer.Path(p));
        }
    }
}

void GCodeImportWriter::WriteDrillLayer(const juce::String& layerName)
{
    auto found = layers.find(layerName.toStdString());
    if (found == layers.end() || found->second->Count() == 0) return;
    ImportLayer& layer = *found->second;
    LayerChange(layer, 0);
    for (int p = 0; p < layer.Count() && !failed; ++p)
        for (const ImportVertex& v : layer.Path(p)->Vertices())
        {
            AxisVec pt = Scaled(v.pos, Scale);
            if (SafeHeightEnabled) pt.Z() = UnitsInch ? current.Z() * 25.4 : current.Z();
            Move(true, pt);
            MoveDown(pt);
            MoveUp();
        }
}
