#include "import/ImportLayer.h"
#include "core/MathUtil.h"
#include "import/BulgeArc.h"
#include "import/NearestPathIndex.h"
#include <cmath>

ImportPath* ImportLayer::AddPath(ImportPath* path)
{
    paths.emplace_back(path);
    return path;
}

namespace
{
double Distance3(const AxisVec& a, const AxisVec& b)
{
    Point3 p, q;
    p.Set(a.X(), a.Y(), a.Z());
    q.Set(b.X(), b.Y(), b.Z());
    return p.Distance(q);
}

bool InGap(double gap, double lo, double hi)
{
    return gap >= lo - 0.00001 && gap <= hi + 0.00001;
}
}

void ImportLayer::OrderPaths(bool allowReverse, bool join, double gapXMin, double gapXMax, double gapYMin, double gapYMax,
                             NearestPathIndex* reuse)
{
    if (paths.empty()) return;
    // Paths left taken by an earlier ordering would be lost below: a layer
    // ordered twice would drop every path.
    for (auto& p : paths) p->SetState(ImportPath::stateFree);
    Point3 ref;
    ref.Set(0, 0, 0);
    ImportPathList ordered;
    // The index picks what the plain search over all paths would pick, in
    // about log n instead of n per pick.
    NearestPathIndex own;
    NearestPathIndex& index = reuse != nullptr ? *reuse : own;
    index.Build(paths, allowReverse);
    ordered.reserve(paths.size());
    std::vector<bool> reversed;
    reversed.reserve(paths.size());
    // The picks read only the index: the paths lie scattered in memory in
    // the order they were read, and a visit to each per pick cost more than
    // the pick. They are turned and joined below, in one pass in order.
    for (size_t round = 0; round < paths.size(); ++round)
    {
        bool bestReversed = false;
        const int best = index.Pick(ref, bestReversed);
        if (best < 0) break;
        index.Take(best);
        ref = index.Exit(best, bestReversed);
        // The index reads nothing of the paths any more: the slot stays empty.
        ordered.emplace_back(paths[static_cast<size_t>(best)].release());
        reversed.push_back(bestReversed);
    }
    paths.clear();
    for (size_t k = 0; k < ordered.size(); ++k)
    {
        // The path after next, and the vertices of the next but one.
        if (k + 16 < ordered.size()) __builtin_prefetch(ordered[k + 16].get());
        if (k + 8 < ordered.size()) __builtin_prefetch(ordered[k + 8]->Vertices().data());
        std::unique_ptr<ImportPath>& p = ordered[k];
        p->SetState(ImportPath::stateTaken);
        if (reversed[k]) p->Reverse();
        if (join && !paths.empty())
        {
            ImportPath& kept = *paths.back();
            const AxisVec& last = kept.Last()->pos;
            const AxisVec& first = p->First()->pos;
            if (InGap(std::fabs(last.X() - first.X()), gapXMin, gapXMax)
                && InGap(std::fabs(last.Y() - first.Y()), gapYMin, gapYMax))
            {
                for (const ImportVertex& v : p->Vertices()) kept.AddVertexCopy(v, v.bulge);
                continue;
            }
        }
        paths.push_back(std::move(p));
    }
}

void ImportLayer::JoinPaths(double tolerance)
{
    // In place: a path that starts a run keeps its own vertices (less the
    // repeated ones), the paths joined to it are appended and freed, so that
    // a large drawing is never held twice.
    size_t kept = 0;
    for (size_t k = 0; k < paths.size(); ++k)
    {
        std::unique_ptr<ImportPath> p = std::move(paths[k]);
        if (p->Count() == 0) continue;
        ImportPath::VertexList& from = p->Vertices();
        if (kept == 0 || Distance3(paths[kept - 1]->Last()->pos, p->First()->pos) > tolerance)
        {
            size_t n = 1;
            for (size_t i = 1; i < from.size(); ++i)
            {
                const ImportVertex& prev = from[n - 1];
                const ImportVertex& v = from[i];
                if (prev.bulge == 0.0 && v.bulge == 0.0 && prev.pos.Equals(v.pos)) continue;
                from[n++] = v;
            }
            from.resize(n);
            p->SetState(ImportPath::stateFree);
            paths[kept++] = std::move(p);
            continue;
        }
        ImportPath::VertexList& target = paths[kept - 1]->Vertices();
        for (const ImportVertex& v : from)
        {
            const ImportVertex& prev = target.back();
            if (prev.bulge == 0.0 && v.bulge == 0.0 && prev.pos.Equals(v.pos)) continue;
            target.push_back(v);
        }
    }
    paths.resize(kept);
}

namespace
{
struct Segment
{
    double length;
    bool arc;
};

Segment Measure(const ImportVertex& s, const ImportVertex& e)
{
    if (std::fabs(s.bulge) > ImportGeometry::arcBulgeExtents)
    {
        const BulgeArc a(s.pos.X(), s.pos.Y(), e.pos.X(), e.pos.Y(), s.bulge);
        return { std::fabs(a.radius * a.sweep), true };
    }
    return { Distance3(s.pos, e.pos), false };
}

double Wrap(double t)
{
    t = std::fmod(t, 2 * MathUtil::Pi);
    return t < 0 ? t + 2 * MathUtil::Pi : t;
}

/// The point at path length h from s towards e, with the bulges of both parts.
ImportVertex SplitAt(const ImportVertex& s, const ImportVertex& e, const Segment& seg, double h,
                     double& firstBulge, double& secondBulge)
{
    ImportVertex b = s;
    const double t = seg.length > 0 ? h / seg.length : 0.0;
    for (int a = 2; a < AxisVec::Count; ++a) b.pos.axis[a] = s.pos.axis[a] + (e.pos.axis[a] - s.pos.axis[a]) * t;
    firstBulge = secondBulge = 0.0;
    if (!seg.arc)
    {
        b.pos.X() = s.pos.X() + (e.pos.X() - s.pos.X()) * t;
        b.pos.Y() = s.pos.Y() + (e.pos.Y() - s.pos.Y()) * t;
        return b;
    }
    const BulgeArc arc(s.pos.X(), s.pos.Y(), e.pos.X(), e.pos.Y(), s.bulge);
    const double r = std::fabs(arc.radius);
    const double dir = s.bulge > 0 ? 1.0 : -1.0;
    const double phi0 = std::atan2(s.pos.Y() - arc.cy, s.pos.X() - arc.cx);
    const double turn = h / r;
    b.pos.X() = arc.cx + r * std::cos(phi0 + dir * turn);
    b.pos.Y() = arc.cy + r * std::sin(phi0 + dir * turn);
    const double theta1 = Wrap(turn);
    const double theta2 = Wrap(std::fabs(arc.sweep) - turn);
    firstBulge = dir * std::tan(theta1 / 4);
    secondBulge = dir * std::tan(theta2 / 4);
    return b;
}
}

void ImportLayer::AddTabs(double distance, double size, double offset)
{
    ImportPathList out;
    for (auto& p : paths)
    {
        if (p->Count() < 2)
        {
            out.emplace_back(new ImportPath());
            if (p->Count() == 1) out.back()->AddVertexCopy(*p->First(), p->First()->bulge);
            continue;
        }
        out.emplace_back(new ImportPath());
        out.back()->AddVertexCopy(*p->First(), p->First()->bulge);
        bool cutting = true;
        double e = distance - offset;
        ImportVertex start = *p->First();
        // A bound on the splits of one path keeps a tiny distance on a long
        // path from running for ever; the rest of such a path is cut whole.
        long splits = 0;
        for (int k = 1; k < p->Count(); ++k)
        {
            const ImportVertex end = *p->Vertex(k);
            for (;;)
            {
                const Segment seg = Measure(start, end);
                const double h = cutting ? distance - e : size - e;
                if (!(h <= seg.length) || ++splits > 100000)
                {
                    if (cutting) out.back()->AddVertexCopy(end, end.bulge);
                    e += seg.length;
                    start = end;
                    break;
                }
                double b1 = 0, b2 = 0;
                ImportVertex boundary = SplitAt(start, end, seg, h, b1, b2);
                boundary.bulge = b2;
                if (cutting)
                {
                    if (ImportVertex* last = out.back()->Last()) last->bulge = b1;
                    out.back()->AddVertexCopy(boundary, b2);
                    if (size <= 0) { out.emplace_back(new ImportPath()); out.back()->AddVertexCopy(boundary, b2); }
                }
                else
                {
                    out.emplace_back(new ImportPath());
                    out.back()->AddVertexCopy(boundary, b2);
                }
                if (size > 0) cutting = !cutting;
                e = 0;
                start = boundary;
            }
        }
    }
    paths.swap(out);
}

void ImportLayer::Extents(AxisVec& min, AxisVec& max) const
{
    for (const auto& p : paths) p->Extents(min, max);
}

void ImportLayer::Translate(const AxisVec& offset)
{
    for (auto& p : paths) p->Translate(offset);
}
