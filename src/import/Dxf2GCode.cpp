#include "import/Dxf2GCode.h"
#include "core/MathUtil.h"
#include "core/CoreInstances.h"
#include "core/Units.h"
#include "import/ImportSettings.h"
#include <algorithm>
#include <cmath>

namespace
{
/// Names from the file: bytes that are no valid UTF-8 become "?" (the
/// framework's conversion reads past its buffer on them).
juce::String Utf8(const std::string& s)
{
    if (juce::CharPointer_UTF8::isValidString(s.c_str(), static_cast<int>(s.size())))
        return juce::String::fromUTF8(s.c_str(), static_cast<int>(s.size()));
    std::string ascii = s;
    for (char& c : ascii)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return juce::String(ascii.c_str());
}

/// The block of a layout: "*Paper_Space" (the active one), "*Paper_Space0",
/// "*Paper_Space1", ... for the others, "$PAPER_SPACE" in R12 files.
bool PaperSpaceBlockName(const std::string& name)
{
    const juce::String n = Utf8(name);
    return n.startsWithIgnoreCase("*Paper_Space") || n.equalsIgnoreCase("$PAPER_SPACE");
}
}

Dxf2GCode::Dxf2GCode() = default;
Dxf2GCode::~Dxf2GCode() = default;

juce::String Dxf2GCode::Printable(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c < 32 || c > 126) c = '?';
    return juce::String(out.c_str());
}

void Dxf2GCode::AddNote(const juce::String& text)
{
    if (notes.size() < noteLimit) notes.add(text);
    else ++droppedNotes;
}

long Dxf2GCode::SampleCount(long wanted, long least)
{
    least = std::min(least, wanted);
    long n = wanted;
    if (n > samplesLeft)
    {
        n = std::max(least, static_cast<long>(std::max(0LL, samplesLeft)));
        if (n < wanted && !coarseCurves)
            AddNote(juce::String("DXF line ") + juce::String(lastLine)
                    + ": this curve and those after it are drawn with fewer points than the curve tolerance asks: the drawing's curves reached "
                    + juce::String(sampleBudget) + " points");
        coarseCurves = coarseCurves || n < wanted;
    }
    samplesLeft -= n;
    return n;
}

void Dxf2GCode::IgnoredEntity(const std::string& type, bool inPaperSpace)
{
    // Objects are no drawing, and a viewport is the layout's window onto
    // the model, not a line of it.
    if (type == "XRECORD" || type == "DICTIONARY" || type == "IMAGEDEF" || type == "VIEWPORT") return;
    if (!blockName.empty())
    {
        if (paperBlock) ++paperEntities;
        if (paperBlock || brokenBlock) return;
        // A block's text is drawn where the block is inserted: counted
        // there, once per copy.
        AddKind(BlockBeingDefined().Ignored, type, 1);
        return;
    }
    if (inPaperSpace)
    {
        ++paperEntities;
        return;
    }
    AddKind(ignoredKinds, type, 1);
}

void Dxf2GCode::AddKind(KindCounts& to, const std::string& kind, double n)
{
    constexpr double bound = 1e15;
    for (auto& k : to)
        if (k.first == kind)
        {
            k.second = static_cast<long long>(std::min(bound, static_cast<double>(k.second) + n));
            return;
        }
    to.emplace_back(kind, static_cast<long long>(std::min(bound, n)));
}

juce::String Dxf2GCode::IgnoredNote() const
{
    if (ignoredKinds.empty()) return {};
    long long total = 0;
    bool textOnly = true;
    juce::String list;
    for (size_t k = 0; k < ignoredKinds.size(); ++k)
    {
        const auto& kind = ignoredKinds[k];
        total += kind.second;
        textOnly = textOnly && (kind.first == "TEXT" || kind.first == "MTEXT" || kind.first == "ATTRIB" || kind.first == "ATTDEF");
        list += juce::String(k == 0 ? "" : k + 1 == ignoredKinds.size() ? " and " : ", ") + juce::String(kind.second) + " "
            + Printable(kind.first);
    }
    return "DXF: " + list + (total == 1 ? " entity" : " entities") + " left out: "
        + (textOnly ? "text is not imported"
                    : "only points, lines, arcs, circles, ellipses, polylines, splines and block inserts are imported");
}

void Dxf2GCode::Convert(const ImportCADOptions& o, ImportLineSink& out)
{
    juce::StringArray all = notes;
    if (droppedNotes > 0) all.add("DXF: " + juce::String(droppedNotes) + " more warnings");
    // The program is cut without them: said in the window as any entity
    // left out.
    if (const juce::String ignored = IgnoredNote(); ignored.isNotEmpty()) all.add(ignored);
    juce::StringArray remarks;
    if (paperEntities > 0)
        remarks.add("DXF: " + juce::String(paperEntities) + (paperEntities == 1 ? " entity" : " entities")
                    + " of paper space (a layout's frame, title block or notes) not imported: only the model space is");
    CadProgram::Write(writer, o, out, false, all, remarks);
}

bool Dxf2GCode::Usable(const char* kind, std::initializer_list<int> required, std::initializer_list<double> values)
{
    bool ok = !lastBad;
    for (int code : required) ok = ok && lastCodes.test(static_cast<size_t>(code));
    for (double v : values) ok = ok && std::isfinite(v) && std::fabs(v) <= coordinateLimit;
    if (!ok)
        AddNote(juce::String("DXF line ") + juce::String(lastLine) + ": " + kind
                + " with a missing or unusable value, skipped");
    return ok;
}

bool Dxf2GCode::PositiveRadius(const char* kind, double radius)
{
    // An arc of no radius would be written as one that no controller takes.
    if (radius > 1e-9) return true;
    AddNote(juce::String("DXF line ") + juce::String(lastLine) + ": " + kind + " with a radius of 0 or less, skipped");
    return false;
}

ImportLayer* Dxf2GCode::EntityLayer()
{
    // Entities come in runs of one layer: the last layer is kept at hand
    // (its tool is set already, and layers stay where they are).
    const std::string& name = getAttributes().getLayer();
    if (lastLayer != nullptr && name == lastLayerName) return lastLayer;
    // Drawings also take turns between a few layers entity by entity: each
    // name is looked up by its bytes once.
    ImportLayer*& layer = layerOfName[name];
    if (layer == nullptr)
    {
        layer = writer.GetLayer(Utf8(name));
        if (layer->GetTool() < 1) layer->SetTool(CadProgram::ToolOfLayerName(layer->GetName()), 0.0);
    }
    lastLayer = layer;
    lastLayerName = name;
    return layer;
}

DxfBlock& Dxf2GCode::BlockBeingDefined()
{
    std::unique_ptr<DxfBlock>& b = blocks[blockName];
    if (!b)
    {
        b.reset(new DxfBlock());
        b->Name = blockName;
    }
    BlocksChanged();
    return *b;
}

ImportPath* Dxf2GCode::NewPath(int vertices)
{
    if (!blockName.empty())
    {
        DxfBlock& b = BlockBeingDefined();
        b.Items.emplace_back();
        b.Items.back().path.reset(new ImportPath());
        return b.Items.back().path.get();
    }
    ImportPath* p = EntityLayer()->AddPath();
    // The few vertices of a plain entity in one allocation, not three.
    if (vertices > 0) p->Vertices().reserve(static_cast<size_t>(vertices));
    return p;
}

bool Dxf2GCode::MirroredOCS()
{
    // The arbitrary-axis rule maps the object coordinates of an entity drawn
    // with the extrusion (0, 0, -1) to world X = -x, Y = y, Z = -z; tilted
    // extrusions are not planar in X/Y and are taken as they come.
    const DL_Extrusion* e = getExtrusion();
    if (e == nullptr) return false;
    const double* d = e->getDirection();
    return d != nullptr && d[2] < 0 && std::fabs(d[0]) < 1.0 / 64 && std::fabs(d[1]) < 1.0 / 64;
}

bool Dxf2GCode::LeftOut()
{
    if (!blockName.empty() && brokenBlock) return true;
    if (!(getAttributes().isInPaperSpace() || (!blockName.empty() && paperBlock))) return false;
    ++paperEntities;
    return true;
}

void Dxf2GCode::addBlock(const DL_BlockData& data)
{
    blockName = data.name;
    // Its entities are left out; the block itself stays known, empty, so
    // that an INSERT of it is no INSERT of an undefined block.
    paperBlock = PaperSpaceBlockName(data.name) || getAttributes().isInPaperSpace();
    // Its base point may be the value that is no number: placed at 0 its
    // copies would be cut elsewhere.
    brokenBlock = lastBad && !paperBlock;
    if (brokenBlock)
        AddNote(juce::String("DXF line ") + juce::String(lastLine) + ": BLOCK \"" + Printable(data.name)
                + "\" with a missing or unusable value: its entities are skipped");
    std::unique_ptr<DxfBlock>& b = blocks[blockName];
    if (b) return;
    BlocksChanged();
    b.reset(new DxfBlock());
    b->Name = data.name;
    const bool finite = std::isfinite(data.bpx) && std::isfinite(data.bpy) && std::isfinite(data.bpz);
    b->BaseX = finite ? data.bpx : 0;
    b->BaseY = finite ? data.bpy : 0;
    b->BaseZ = finite ? data.bpz : 0;
}

void Dxf2GCode::endBlock()
{
    blockName.clear();
    paperBlock = false;
    brokenBlock = false;
}

void Dxf2GCode::addPoint(const DL_PointData& d)
{
    if (LeftOut()) return;
    if (!Usable("POINT", { 10, 20 }, { d.x, d.y, d.z })) return;
    NewPath()->AddPoint(d.x, d.y, d.z);
}

void Dxf2GCode::addLine(const DL_LineData& d)
{
    if (LeftOut()) return;
    if (!Usable("LINE", { 10, 20, 11, 21 }, { d.x1, d.y1, d.z1, d.x2, d.y2, d.z2 })) return;
    ImportPath* p = NewPath(2);
    p->AddPoint(d.x1, d.y1, d.z1);
    p->AddPoint(d.x2, d.y2, d.z2);
}

void Dxf2GCode::addArc(const DL_ArcData& d)
{
    if (LeftOut()) return;
    if (!Usable("ARC", { 10, 20, 40, 50, 51 }, { d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2 })) return;
    if (!PositiveRadius("ARC", d.radius)) return;
    double cx = d.cx, cz = d.cz, a1 = d.angle1, a2 = d.angle2;
    if (MirroredOCS())
    {
        // Counter-clockwise in the mirrored plane is clockwise in the world:
        // the same arc runs counter-clockwise from 180 - a2 to 180 - a1.
        cx = -cx;
        cz = -cz;
        a1 = 180.0 - d.angle2;
        a2 = 180.0 - d.angle1;
    }
    double sweep = a2 - a1;
    if (sweep < 0) sweep += 360.0;
    const double r1 = Units::DegToRad(a1), r2 = Units::DegToRad(a2);
    ImportPath* p = NewPath(2);
    p->AddPoint(cx + d.radius * std::cos(r1), d.cy + d.radius * std::sin(r1), cz, std::tan(Units::DegToRad(sweep) / 4));
    p->AddPoint(cx + d.radius * std::cos(r2), d.cy + d.radius * std::sin(r2), cz);
}

void Dxf2GCode::addCircle(const DL_CircleData& d)
{
    if (LeftOut()) return;
    if (!Usable("CIRCLE", { 10, 20, 40 }, { d.cx, d.cy, d.cz, d.radius })) return;
    if (!PositiveRadius("CIRCLE", d.radius)) return;
    const bool m = MirroredOCS();
    const double cx = m ? -d.cx : d.cx, cz = m ? -d.cz : d.cz;
    ImportPath* p = NewPath(3);
    p->AddPoint(cx, d.cy + d.radius, cz, 1.0);
    p->AddPoint(cx, d.cy - d.radius, cz, 1.0);
    p->AddPoint(cx, d.cy + d.radius, cz, 0.0);
}

void Dxf2GCode::addEllipse(const DL_EllipseData& d)
{
    if (LeftOut()) return;
    if (!Usable("ELLIPSE", { 10, 20, 11, 21, 40 }, { d.cx, d.cy, d.cz, d.mx, d.my, d.ratio, d.angle1, d.angle2 }))
        return;
    const double a = std::sqrt(d.mx * d.mx + d.my * d.my), b = d.ratio * a, theta = std::atan2(d.my, d.mx);
    const double t1 = d.angle1, t2 = d.angle2;
    double sweep = t2 - t1;
    if (sweep < 0) sweep += 2 * MathUtil::Pi;
    const double te = t2 >= t1 ? t2 : t2 + 2 * MathUtil::Pi;
    // The minor axis is the extrusion crossed with the major one: with the
    // extrusion (0, 0, -1) the parameter runs clockwise in the world.
    const double minorSign = MirroredOCS() ? -1.0 : 1.0;
    const double tolerance = ImportSettings::Current().curveTolerance;
    const double cosine = 1.0 - tolerance / a;
    long n = 1;
    // Below half the tolerance (or at 0) the step bound is no angle: such an
    // ellipse becomes one segment from its start to its end.
    if (a > 0 && cosine >= -1.0 && cosine < 1.0)
    {
        const double steps = std::ceil(sweep / std::acos(cosine));
        n = steps < 1 ? 1 : (steps > sampleLimit ? sampleLimit : static_cast<long>(steps));
        n = SampleCount(n, leastEllipseSteps);
    }
    const double step = sweep / static_cast<double>(n);
    ImportPath* p = NewPath();
    const double ct = std::cos(theta), st = std::sin(theta);
    // The parameter of each point is computed, not added up, and the last is
    // the end itself: rounding can neither add a point nor miss the end.
    for (long k = 0; k <= n; ++k)
    {
        const double u = k == n || t1 + static_cast<double>(k) * step >= te ? te : t1 + static_cast<double>(k) * step;
        const double x = a * std::cos(u), y = minorSign * b * std::sin(u);
        p->AddPoint(d.cx + x * ct - y * st, d.cy + x * st + y * ct, d.cz);
        if (u >= te) break;
    }
}

void Dxf2GCode::addPolyline(const DL_PolylineData& d)
{
    // The vertices of a polyline left out go nowhere; so do those of one
    // with a value that is no number (an LWPOLYLINE's vertices are its own
    // values: one lost would shift the others).
    const bool leftOut = LeftOut();
    const bool usable = leftOut || Usable(lastType == "LWPOLYLINE" ? "LWPOLYLINE" : "POLYLINE", {}, {});
    current = leftOut || !usable ? nullptr : NewPath();
    inPolyline = true;
    polylineFlags = d.flags;
    // 3D polylines and meshes are in world coordinates; only the plane
    // polylines live in the object coordinates of their extrusion.
    polylineMirrored = (d.flags & (8 | 16 | 64)) == 0 && MirroredOCS();
}

void Dxf2GCode::addVertex(const DL_VertexData& d)
{
    if (!inPolyline || current == nullptr) return;
    const DL_Extrusion* e = getExtrusion();
    const double z = d.z == 0.0 && e != nullptr ? e->getElevation() : d.z;
    if (!Usable("VERTEX", { 10, 20 }, { d.x, d.y, z, d.bulge })) return;
    if (polylineMirrored) current->AddPoint(-d.x, d.y, -z, -d.bulge);
    else current->AddPoint(d.x, d.y, z, d.bulge);
}

void Dxf2GCode::EndPolyline()
{
    if ((polylineFlags & 1) != 0 && current != nullptr && current->Count() > 0)
    {
        const ImportVertex first = *current->First();
        current->AddVertexCopy(first, first.bulge);
    }
    inPolyline = false;
    polylineFlags = 0;
    polylineMirrored = false;
    current = nullptr;
}

void Dxf2GCode::endEntity()
{
    if (inPolyline) EndPolyline();
    else if (inSpline) EndSpline();
}
