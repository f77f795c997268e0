// The layer table, the preparation of the geometry and the walks that turn a
// layer into moves.
#include "import/GCodeImportWriter.h"
#include "core/Units.h"
#include "import/BulgeArc.h"
#include "import/NearestPathIndex.h"
#include "core/MathUtil.h"
#include "core/Tolerance.h"
#include <cfloat>
#include <cmath>

// Finds the layer or creates it, so asking for a name adds it to the table; HasLayer asks without
// adding. The writer keeps ownership, and the pointer stays good while other layers are added
// because the map holds each layer by unique_ptr.
ImportLayer* GCodeImportWriter::GetLayer(const juce::String& layerName)
{
    auto& slot = layers[layerName.toStdString()];
    if (!slot) slot = std::make_unique<ImportLayer>(layerName);
    return slot.get();
}

ImportLayer* GCodeImportWriter::NextLayer()
{
    // Valid only after BeginLayerIteration has set iter. Layers come in the sorted order of their
    // names, not in the order they were created.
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
    // The limits start at the wrong ends so that the first coordinate met can replace both.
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

int GCodeImportWriter::InterpolateArcs(double tolerance)
{
    // One budget shared by address: what the paths of the first layers use up is no longer there
    // for later ones.
    long long budget = maxInterpolatedPoints;
    int kept = 0;
    for (auto& l : layers)
        for (int i = 0; i < l.second->Count(); ++i) kept += l.second->Path(i)->InterpolateArcs(tolerance, &budget);
    return kept;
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

// The order of the steps matters: the extents are measured before the shift that depends on them,
// paths are ordered before they are joined, and tabs come last so that they are laid on the joined
// paths. Scale is applied only when moves are written, so the offset here is in unscaled
// coordinates.
void GCodeImportWriter::Prepare()
{
    offset.Clear();
    if (Extents != 0)
    {
        AxisVec min, max;
        ComputeExtents(min, max);
        auto set = [](double v) { return std::fabs(v) < DBL_MAX; };
        // Without geometry the limits keep their extreme starting values; the offset then stays
        // zero instead of becoming huge.
        if (set(min.X()) && set(min.Y()) && set(max.X()) && set(max.Y()))
        {
            // The case picks the point of the bounding box that lands on the origin. For X 10 to
            // 50 and Y 20 to 40, case 1 shifts by -10, -40 (left, top), case 3 by -30, -30
            // (centre) and case 4 by -10, -20 (left, bottom). Other values shift nothing.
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
// Works on a copy, so the stored path stays unscaled and can be written again in another pass. An
// unset axis stays unset, since NaN times a factor is NaN.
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
    // On an arc the knife must face along the tangent at its start, not along the chord; MoveArc
    // then turns it through the sweep.
    if (std::fabs(from.bulge) > ImportGeometry::arcBulge)
        direction = BulgeArc(a.X(), a.Y(), b.X(), b.Y(), from.bulge).startDir;
    else
    {
        const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
        // Two points in the same place give no direction, so the knife keeps its angle.
        if (std::fabs(dx) <= Tolerance::SamePosition && std::fabs(dy) <= Tolerance::SamePosition) return;
        direction = MathUtil::AngleOf(dx, dy);
    }
    direction = Units::RadToDeg(direction);
    if (std::isnan(direction)) return;
    const double angle = AxisVec::IsSetValue(knifeAngle) ? knifeAngle : 0.0;
    // Brings the turn into -180 to just under 180 so the knife takes the short way. From 350 to a
    // direction of 10: 10 - 350 + 180 = -160, plus 360 is 200, minus 180 leaves a turn of 20.
    double delta = std::fmod(direction - angle + 180.0, 360.0);
    if (delta < 0) delta += 360.0;
    delta -= 180.0;
    // A turn of 0.01 degree is written even when the angle's arithmetic
    // leaves it a hair below.
    if (std::fabs(delta) < 0.01 - 1e-9) return;
    // Within a path the knife is lifted out, turned and lowered again, as turning it at depth
    // would twist it in the material. The caller passes inPlace when it has not gone down yet.
    if (!inPlace) MoveUp();
    // Adds the turn instead of storing the direction, so the angle may pass 360: the example above
    // ends at C370.0, where C10.0 would send the axis back almost a full turn.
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

void GCodeImportWriter::WriteLayer(const juce::String& layerName, int loop)
{
    auto found = layers.find(layerName.toStdString());
    // An unknown or empty layer leaves before LayerChange, so it causes no tool change and no
    // comments.
    if (found == layers.end() || found->second->Count() == 0) return;
    ImportLayer& layer = *found->second;
    LayerChange(layer, loop);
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
        const ImportPath& path = *layer.Path(p);
        if (path.Count() == 0) continue;
        AxisVec p0 = Scaled(path.Vertex(0)->pos, Scale);
        const double z0 = p0.Z();
        // Keeps the approach at the present height. current is in output units and Move converts
        // from millimetres, so the value has to be turned back first.
        if (SafeHeightEnabled) p0.Z() = Units::FromShown(current.Z(), UnitsInch);
        Move(true, p0);
        if (SafeHeightEnabled && Mode == 1)
        {
            // The traverse used a borrowed height; the point's own Z is needed again as the depth
            // to descend to.
            p0.Z() = z0;
            MoveDown(p0);
        }
        else if (Mode == 0)
        {
            // Turned before the descent, so the knife enters the material already facing along the
            // first segment.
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
                // A centre that coincides with the start has no radius, so the segment is written
                // as a straight move.
                arc = !(i == 0 && j == 0);
            }
            // Called for each segment but writes only at real corners: after an arc that runs on
            // smoothly the angle already matches, because MoveArc added the sweep.
            if (TangKnifeEnabled && Mode == 0) KnifeAlign(sv, ev, false);
            if (arc) MoveArc(sv.bulge > 0, i, j, e, sweep);
            else Move(false, e);
        }
        // In Mode 0 this is called even without a safe height, since MoveUp then still applies the
        // events that end a cut.
        if (SafeHeightEnabled || Mode == 0) MoveUp();
    }
}

// Treats each vertex of each path as a hole of its own, with a traverse, a descent and a lift; the
// segments between the vertices and their bulges play no part.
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
            // As in WriteLayer, the traverse to the hole stays at the present height.
            if (SafeHeightEnabled) pt.Z() = Units::FromShown(current.Z(), UnitsInch);
            Move(true, pt);
            MoveDown(pt);
            MoveUp();
        }
}
