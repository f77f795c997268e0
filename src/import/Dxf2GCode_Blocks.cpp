// SPLINE sampling and INSERT copies of the DXF importer.
#include "import/Dxf2GCode.h"
#include "core/Units.h"
#include "import/SplineFit.h"
#include <algorithm>
#include <cmath>

namespace
{
/// Copy `cell` (row-major) of an array insert, as an insert of one copy.
DxfInsert Cell(const DxfInsert& ins, long long cell)
{
    DxfInsert one = ins;
    one.cols = one.rows = 1;
    if (ins.Cells() <= 1) return one;
    const double c = static_cast<double>(cell % ins.cols), r = static_cast<double>(cell / ins.cols);
    const double a = Units::DegToRad(ins.angleDegrees);
    const double dx = c * ins.colSp, dy = r * ins.rowSp;
    // The spacing runs along the insert's rotated axes, unscaled.
    one.ix += dx * std::cos(a) - dy * std::sin(a);
    one.iy += dx * std::sin(a) + dy * std::cos(a);
    return one;
}
}

void Dxf2GCode::addSpline(const DL_SplineData& d)
{
    splinePaper = LeftOut();
    current = splinePaper ? nullptr : NewPath();
    inSpline = true;
    splineUsable = !lastBad;
    splineFlags = d.flags;
    splineDegree = d.degree;
    knotCount = static_cast<int>(d.nKnots);
    controlCount = static_cast<int>(d.nControl);
    fitCount = static_cast<int>(d.nFit);
    // A tangent counts where the file gives it: dxflib reads a missing one
    // as zero, which the fit takes as none as well.
    hasStartTangent = lastCodes.test(12) || lastCodes.test(22) || lastCodes.test(32);
    hasEndTangent = lastCodes.test(13) || lastCodes.test(23) || lastCodes.test(33);
    startTangent.Set(d.tangentStartX, d.tangentStartY, d.tangentStartZ);
    endTangent.Set(d.tangentEndX, d.tangentEndY, d.tangentEndZ);
    if (!(InRange(d.tangentStartX) && InRange(d.tangentStartY) && InRange(d.tangentStartZ)
          && InRange(d.tangentEndX) && InRange(d.tangentEndY) && InRange(d.tangentEndZ)))
        splineUsable = false;
    knots.clear();
    controls.clear();
    fits.clear();
}

void Dxf2GCode::addControlPoint(const DL_ControlPointData& d)
{
    if (!inSpline) return;
    if (!(InRange(d.x) && InRange(d.y) && InRange(d.z) && std::isfinite(d.w))) splineUsable = false;
    SplineEval::ControlPoint c;
    c.x = d.x;
    c.y = d.y;
    c.z = d.z;
    c.w = d.w;
    controls.push_back(c);
}

void Dxf2GCode::addFitPoint(const DL_FitPointData& d)
{
    if (!inSpline) return;
    if (!(InRange(d.x) && InRange(d.y) && InRange(d.z))) splineUsable = false;
    Point3 p;
    p.Set(d.x, d.y, d.z);
    fits.push_back(p);
}

void Dxf2GCode::addKnot(const DL_KnotData& d)
{
    if (!inSpline) return;
    if (!InRange(d.k)) splineUsable = false;
    knots.push_back(d.k);
}

void Dxf2GCode::EndSpline()
{
    if (!splinePaper) SampleSpline();
    inSpline = false;
    splinePaper = false;
    splineUsable = true;
    splineFlags = 0;
    splineDegree = 0;
    knotCount = controlCount = fitCount = 0;
    hasStartTangent = hasEndTangent = false;
    knots.clear();
    controls.clear();
    fits.clear();
    current = nullptr;
}

void Dxf2GCode::SampleSpline()
{
    int c = static_cast<int>(controls.size());
    // A degree out of range (the file may give any number) is never turned
    // into an int: it may not fit one.
    const bool degreeOk = splineDegree >= 1 && splineDegree <= degreeLimit;
    int p = degreeOk ? static_cast<int>(splineDegree) : 0;
    juce::String why;
    if (!splineUsable) why = "a value that is not finite or out of range";
    else if (!degreeOk)
        why = "degree " + (std::fabs(splineDegree) < 1e18 ? juce::String(static_cast<juce::int64>(splineDegree))
                                                           : juce::String(splineDegree));
    else if (c < p + 1 && fits.size() >= 2)
    {
        // Many drawings give a spline by the points it passes through alone
        // (with its end tangents or without): the curve CAD builds through
        // them, always a cubic whatever degree the file names, is sampled
        // as any other.
        if (SplineFit::Through(fits, hasStartTangent ? &startTangent : nullptr, hasEndTangent ? &endTangent : nullptr,
                               controls, knots))
        {
            p = SplineFit::degree;
            c = static_cast<int>(controls.size());
        }
        else why = "fit points that make no curve";
    }
    else if (c < p + 1) why = "too few control points";
    if (why.isEmpty())
    {
        if (knots.empty()) why = "no knots";
        else if (static_cast<int>(knots.size()) != c + p + 1) why = "a knot count that does not fit its control points";
    }
    std::vector<Point3> samples;
    if (why.isEmpty())
    {
        double length = 0;
        for (int i = 1; i < c; ++i)
        {
            const SplineEval::ControlPoint& a = controls[static_cast<size_t>(i - 1)];
            const SplineEval::ControlPoint& b = controls[static_cast<size_t>(i)];
            length += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        }
        // The sample count follows the control polygon's length in drawing
        // units; bounded, so a huge or broken drawing cannot run for ever.
        const double wanted = std::max(2.0 * c, std::round(2 * length));
        const int n = static_cast<int>(
            SampleCount(std::isfinite(wanted) && wanted < sampleLimit ? static_cast<long>(wanted) : sampleLimit, 2L * c));
        const SplineEval spline(controls, knots, p);
        samples = spline.Sample(n);
        // Weights and knots far apart can throw the curve far from its
        // control points: such a curve is no drawing.
        for (const Point3& q : samples)
            if (!(InRange(q.x) && InRange(q.y) && InRange(q.z)))
            {
                why = "a curve out of range";
                samples.clear();
                break;
            }
    }
    if (why.isNotEmpty())
        AddNote(juce::String("DXF line ") + juce::String(lastLine) + ": SPLINE with " + why + ", skipped");
    else if (current != nullptr)
        for (const Point3& q : samples) current->AddPoint(q.x, q.y, q.z, 0.0);
}

void Dxf2GCode::addInsert(const DL_InsertData& d)
{
    // Placed in paper space, its block is drawn on the layout only.
    if (LeftOut()) return;
    if (!Usable("INSERT", { 2 }, { d.ipx, d.ipy, d.ipz, d.sx, d.sy, d.sz, d.angle, d.colSp, d.rowSp })) return;
    DxfInsert ins;
    ins.cols = std::max(1, d.cols);
    ins.rows = std::max(1, d.rows);
    ins.colSp = d.colSp;
    ins.rowSp = d.rowSp;
    ins.block = d.name;
    ins.ix = d.ipx;
    ins.iy = d.ipy;
    ins.iz = d.ipz;
    ins.sx = d.sx;
    ins.sy = d.sy;
    ins.sz = d.sz;
    ins.angleDegrees = d.angle;
    ins.mirrored = MirroredOCS();
    if (!blockName.empty())
    {
        // An INSERT inside a block definition belongs to that block: it is
        // placed with the block wherever the block is inserted.
        DxfBlock& b = BlockBeingDefined();
        b.Items.emplace_back();
        b.Items.back().insert = ins;
        return;
    }
    if (blocks.find(ins.block) == blocks.end())
    {
        AddNote(juce::String("DXF line ") + juce::String(lastLine) + ": INSERT of the undefined block \""
                + Printable(ins.block) + "\", skipped");
        return;
    }
    // What the copies leave out is said whether or not they are all made.
    if (const DxfBlock* b = blocks[ins.block].get(); b != nullptr && !ReachesCycle(*b))
        for (const auto& kind : IgnoredIn(*b, 0))
            AddKind(ignoredKinds, kind.first, static_cast<double>(kind.second) * static_cast<double>(ins.Cells()));
    for (long long cell = 0; cell < ins.Cells() && !insertsEnded; ++cell)
    {
        const DxfInsert one = Cell(ins, cell);
        if (CountInsteadOfCopy(one, 0)) continue;
        std::vector<const DxfInsert*> chain;
        CopyBlock(one, *EntityLayer(), chain, 0);
    }
}

void Dxf2GCode::NoteMissingBlock(const std::string& name)
{
    if (missingBlocks.insert(name).second)
        AddNote("DXF: INSERT of the undefined block \"" + Printable(name) + "\" inside a block, left out");
}

bool Dxf2GCode::ReachesCycle(const DxfBlock& root)
{
    if (countedGeneration != blocksGeneration)
    {
        insertCounts.clear();
        ignoredCounts.clear();
        cyclic.clear();
        countedGeneration = blocksGeneration;
    }
    auto known = cyclic.find(&root);
    if (known != cyclic.end()) return known->second;
    // A walk through the blocks' inserts with a stack of its own (a drawing
    // may chain any number of blocks): a block reaches a cycle when an
    // insert below it leads back into the walk's own path, or into a block
    // known to reach one.
    struct Frame
    {
        const DxfBlock* block;
        size_t next;
        bool cycle;
    };
    std::unordered_map<const DxfBlock*, bool> onPath;
    std::vector<Frame> stack{ { &root, 0, false } };
    onPath[&root] = true;
    while (!stack.empty())
    {
        Frame& f = stack.back();
        if (f.next < f.block->Items.size())
        {
            const DxfBlockItem& item = f.block->Items[f.next++];
            if (item.path) continue;
            auto found = blocks.find(item.insert.block);
            if (found == blocks.end() || !found->second) continue;
            const DxfBlock* child = found->second.get();
            auto done = cyclic.find(child);
            if (done != cyclic.end()) f.cycle = f.cycle || done->second;
            else if (onPath.count(child) != 0) f.cycle = true;
            else
            {
                onPath[child] = true;
                stack.push_back({ child, 0, false });
            }
            continue;
        }
        const Frame ended = f;
        stack.pop_back();
        onPath.erase(ended.block);
        cyclic[ended.block] = ended.cycle;
        if (!stack.empty() && ended.cycle) stack.back().cycle = true;
    }
    return cyclic[&root];
}

const Dxf2GCode::InsertCount& Dxf2GCode::Count(const DxfBlock& b, int depth)
{
    // As CopyBlock walks a block that reaches no cycle: every item counts,
    // a block nested too deep is noted, not walked. Below the depth limit,
    // so the recursion is bounded.
    const auto key = std::make_pair(&b, depth);
    auto known = insertCounts.find(key);
    if (known != insertCounts.end()) return known->second;
    InsertCount c;
    const long long cap = insertItemLimit + 1;
    if (depth >= insertDepthLimit) c.deepBlock = b.Name;
    else
        for (const DxfBlockItem& item : b.Items)
        {
            // Each copy of an array counts as an item of its own.
            const long long cells = item.path ? 1 : item.insert.Cells();
            c.items = std::min(cap, c.items + cells);
            if (item.path)
            {
                c.paths = true;
                continue;
            }
            auto found = blocks.find(item.insert.block);
            if (found == blocks.end() || !found->second)
            {
                if (c.missingBlock.empty()) c.missingBlock = item.insert.block;
                continue;
            }
            const InsertCount& inner = Count(*found->second, depth + 1);
            c.items = std::min(cap, c.items + cells * inner.items);
            c.paths = c.paths || inner.paths;
            if (c.deepBlock.empty()) c.deepBlock = inner.deepBlock;
            if (c.missingBlock.empty()) c.missingBlock = inner.missingBlock;
        }
    return insertCounts.emplace(key, std::move(c)).first->second;
}

const Dxf2GCode::KindCounts& Dxf2GCode::IgnoredIn(const DxfBlock& b, int depth)
{
    // Called after ReachesCycle, which cleared the memo of a changed table;
    // below the depth limit, so the recursion is bounded.
    const auto key = std::make_pair(&b, depth);
    auto known = ignoredCounts.find(key);
    if (known != ignoredCounts.end()) return known->second;
    KindCounts c;
    if (depth < insertDepthLimit)
    {
        c = b.Ignored;
        for (const DxfBlockItem& item : b.Items)
        {
            if (item.path) continue;
            auto found = blocks.find(item.insert.block);
            if (found == blocks.end() || !found->second) continue;
            for (const auto& kind : IgnoredIn(*found->second, depth + 1))
                AddKind(c, kind.first, static_cast<double>(kind.second) * static_cast<double>(item.insert.Cells()));
        }
    }
    return ignoredCounts.emplace(key, std::move(c)).first->second;
}

bool Dxf2GCode::CountInsteadOfCopy(const DxfInsert& ins, int depth)
{
    // Blocks that only insert other blocks multiply the work without making
    // a single vertex: such an expansion is counted in one step, with the
    // same notes at the same place of the notes, and the same counters for
    // the limits. One that makes paths or reaches a limit is walked.
    if (insertsEnded) return true;
    auto found = blocks.find(ins.block);
    if (found == blocks.end() || !found->second)
    {
        NoteMissingBlock(ins.block);
        return true;
    }
    const DxfBlock& b = *found->second;
    // A block that reaches no cycle is on no chain of inserts above it
    // either (it would reach itself): CopyBlock would find no cycle.
    if (ReachesCycle(b)) return false;
    const InsertCount& c = Count(b, depth);
    if (c.paths || insertItems + c.items > insertItemLimit) return false;
    insertItems += c.items;
    if (!c.deepBlock.empty() && !insertDepthNoted)
    {
        AddNote("DXF: INSERT of block \"" + Printable(c.deepBlock) + "\" nested too deep, not expanded");
        insertDepthNoted = true;
    }
    if (!c.missingBlock.empty()) NoteMissingBlock(c.missingBlock);
    if (writer.externalStop != nullptr && writer.externalStop->load()) insertsEnded = true;
    return true;
}

void Dxf2GCode::PlaceCopy(ImportPath& copy, const std::vector<const DxfInsert*>& chain)
{
    // Innermost insert first: each places the copy into its parent's
    // coordinates, the outermost into the drawing's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        const DxfInsert& ins = **it;
        const DxfBlock& b = *blocks.find(ins.block)->second;
        AxisVec v;
        v.Clear();
        v.SetXYZ(-b.BaseX, -b.BaseY, -b.BaseZ);
        copy.Translate(v);
        if (ins.sx != 1 || ins.sy != 1 || ins.sz != 1)
        {
            AxisVec f;
            for (double& a : f.axis) a = 1.0;
            f.X() = ins.sx;
            f.Y() = ins.sy;
            f.Z() = ins.sz;
            copy.ScaleEach(f);
            // A mirroring scale turns every arc the other way.
            if (ins.sx * ins.sy < 0)
                for (ImportVertex& vx : copy.Vertices()) vx.bulge = -vx.bulge;
        }
        if (ins.angleDegrees != 0) copy.RotateXY(Units::DegToRad(ins.angleDegrees));
        v.SetXYZ(ins.ix, ins.iy, ins.iz);
        copy.Translate(v);
        if (ins.mirrored)
            for (ImportVertex& vx : copy.Vertices())
            {
                vx.pos.X() = -vx.pos.X();
                vx.pos.Z() = -vx.pos.Z();
                vx.bulge = -vx.bulge;
            }
    }
}

bool Dxf2GCode::CountItem(const ImportPath* path)
{
    // Every item costs work, an empty nested INSERT too: ten blocks that
    // each insert the next ten times are 10^10 calls without a vertex.
    // A copied path costs its vertices and a little more: a copy of a lone
    // point still takes memory.
    if (++insertItems > insertItemLimit || (path != nullptr && (insertVertices += path->Count() + 1) > insertVertexLimit))
    {
        AddNote("DXF: the INSERTs make too many copies; the rest is left out");
        insertsEnded = true;
        return false;
    }
    if ((insertItems & 4095) == 0 && writer.externalStop != nullptr && writer.externalStop->load())
    {
        insertsEnded = true;
        return false;
    }
    return true;
}

void Dxf2GCode::CopyBlock(const DxfInsert& ins, ImportLayer& layer, std::vector<const DxfInsert*>& chain, int depth)
{
    if (insertsEnded) return;
    auto found = blocks.find(ins.block);
    if (found == blocks.end() || !found->second)
    {
        NoteMissingBlock(ins.block);
        return;
    }
    // A block that inserts itself, directly or through others, has no
    // drawing to give: expanded to the depth limit it would only stack
    // copies, twice as many for each level when it inserts itself twice.
    for (const DxfInsert* outer : chain)
        if (outer->block == ins.block)
        {
            if (!insertCycleNoted)
                AddNote("DXF: block \"" + Printable(ins.block) + "\" inserts itself; that INSERT is not expanded");
            insertCycleNoted = true;
            return;
        }
    if (depth >= insertDepthLimit)
    {
        // Said once: every copy of the block above would say it again.
        if (!insertDepthNoted)
            AddNote("DXF: INSERT of block \"" + Printable(ins.block) + "\" nested too deep, not expanded");
        insertDepthNoted = true;
        return;
    }
    chain.push_back(&ins);
    const DxfBlock& b = *found->second;
    for (const DxfBlockItem& item : b.Items)
    {
        // An insert further in may have ended the expansion.
        if (insertsEnded) break;
        if (!item.path)
        {
            for (long long cell = 0; cell < item.insert.Cells() && !insertsEnded; ++cell)
            {
                if (!CountItem(nullptr)) break;
                const DxfInsert one = Cell(item.insert, cell);
                if (!CountInsteadOfCopy(one, depth + 1)) CopyBlock(one, layer, chain, depth + 1);
            }
            continue;
        }
        if (!CountItem(item.path.get())) break;
        ImportPath* copy = item.path->Clone();
        copy->SetState(ImportPath::stateFree);
        PlaceCopy(*copy, chain);
        layer.AddPath(copy);
    }
    chain.pop_back();
}
