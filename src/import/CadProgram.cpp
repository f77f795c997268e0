/*
 * Writes a drawing's layers as a program. Write copies the options into the writer first, then
 * converts arcs and axes, prepares the elements and adds the remarks, and returns early when there
 * are no elements. Otherwise it sorts the layers by tool and name and writes them all once per
 * loop at each depth, until the cut height is reached, the writer fails or a stop is asked for.
 */
#include "import/CadProgram.h"
#include "core/CoreInstances.h"
#include "core/Units.h"
#include "import/ImportSettings.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/// A stopped import ends between layers: the next import waits for it.
bool Stopped(const GCodeImportWriter& w)
{
    return w.externalStop != nullptr && w.externalStop->load();
}
}

bool CadProgram::LayerOrder(const ImportLayer* a, const ImportLayer* b)
{
    // Layers of one tool stay together, which avoids needless tool changes. The name comparison is
    // case-sensitive.
    if (a->GetTool() != b->GetTool()) return a->GetTool() < b->GetTool();
    return a->GetName().compare(b->GetName()) < 0;
}

int CadProgram::ToolOfLayerName(const juce::String& name)
{
    int end = name.length();
    int start = end;
    while (start > 0 && juce::CharacterFunctions::isDigit(name[start - 1])) --start;
    if (start == end) return 0;
    // A minus sign before the digits would make a negative tool ("T-2"), and
    // a long digit run would overflow: neither is a tool the writer can use.
    if (start > 0 && name[start - 1] == '-') return 0;
    // The limit is checked after each digit, so `value` itself cannot overflow. "Cut12" gives 12,
    // while a name ending in 2147483648 gives 0.
    long long value = 0;
    for (int k = start; k < end; ++k)
    {
        value = value * 10 + (name[k] - '0');
        if (value > 2147483647LL) return 0;
    }
    return static_cast<int>(value);
}

// Must run before the arcs are converted and Prepare is called. A scale of zero or less counts as
// 1.
void CadProgram::Settings(GCodeImportWriter& w, const ImportCADOptions& o, bool passToolChangePause)
{
    w.name = o.FilePath;
    w.ScriptEnabled = o.ScriptEnabled;
    w.Mode = o.Mode;
    w.Plane = o.Plane;
    w.AxesXYZ = true;
    w.AxesABC = false;
    w.AxesUVW = false;
    // The writer takes millimetres and converts to the machine's units itself.
    w.Scale = (o.Scale > 0 ? o.Scale : 1.0) * (o.UnitsMM ? 1.0 : Units::MmPerInch);
    w.Extents = o.Extents;
    w.TabEnabled = o.TabEnabled;
    w.TabDistance = o.TabDistance;
    w.TabSize = o.TabSize;
    w.TangKnifeEnabled = o.TangKnifeEnabled;
    w.FeedSpeed = o.FeedSpeed;
    w.PlungeSpeed = o.PlungeSpeed;
    w.UseToolChange = o.UseToolChange;
    w.UseToolChangePause = passToolChangePause && o.UseToolChangePause;
    w.UseSpindle = o.UseSpindle;
    w.SpindleSpeed = o.SpindleSpeed;
    w.UseFlood = o.UseFlood;
    w.UseMist = o.UseMist;
    w.BottomOff = o.BottomOff;
    w.TopOff = o.TopOff;
    w.TopOn = o.TopOn;
    w.BottomOn = o.BottomOn;
    w.SafeHeightEnabled = o.SafeHeightEnabled;
    w.SafeHeight = o.SafeHeight;
    w.StartHeight = o.StartHeight;
    w.CutHeight = o.CutHeight;
}

void CadProgram::Write(GCodeImportWriter& w, const ImportCADOptions& o, ImportLineSink& out, bool passToolChangePause,
                       const juce::StringArray& notes, const juce::StringArray& remarks)
{
    w.SetOutput(&out);
    w.AddLine("%");
    for (const juce::String& n : notes) w.AddLine(("; " + n).toRawUTF8());
    Settings(w, o, passToolChangePause);
    // UVW output needs the arcs as lines even when the option for it is off. The copy to UVW comes
    // afterwards, so it takes the converted elements.
    if (o.InterpolateArcs || o.UseUVW)
    {
        const double tolerance = ImportSettings::Current().curveTolerance;
        const int kept = w.InterpolateArcs(tolerance);
        if (kept > 0)
            w.AddLine(("; " + juce::String(kept) + " arc(s) kept as arcs: as lines they need more than "
                       + juce::String(GCodeImportWriter::maxInterpolatedPoints) + " points at the curve tolerance "
                       + juce::String(tolerance) + "; raise the tolerance")
                          .toRawUTF8());
    }
    if (o.UseUVW)
    {
        w.AxesUVW = true;
        w.CopyXYZToUVW();
    }
    w.Prepare();
    const bool empty = w.GetElementCount() <= 0;
    for (const juce::String& r : remarks)
    {
        if (empty)
        {
            w.AddLine(("; " + r).toRawUTF8());
            continue;
        }
        w.AddText("; %s", r.toRawUTF8());
        w.EndNote();
    }
    if (empty)
    {
        w.AddLine("(no elements)");
        w.AddLine("%");
        return;
    }
    w.Write();
    // The direction comes from the two heights and the sign of StepDown is ignored, so the passes
    // always move from the start height towards the cut height.
    const int dir = o.CutHeight - o.StartHeight > 0 ? 1 : (o.CutHeight - o.StartHeight < 0 ? -1 : 0);
    const double step = std::fabs(o.StepDown) * dir;
    const int loops = o.Loops < 1 ? 1 : o.Loops;
    std::vector<ImportLayer*> order;
    w.BeginLayerIteration();
    while (ImportLayer* l = w.NextLayer()) order.push_back(l);
    std::stable_sort(order.begin(), order.end(), LayerOrder);
    int pass = 0;
    // Stays true when the depth is not stepped, which ends the loop below after one pass.
    bool last = true;
    // The pass count follows from the heights: a tiny step over a large depth
    // would otherwise write for ever; a bound of passes keeps it finite.
    for (int guard = 0; guard < 1000000; ++guard)
    {
        w.StartHeight = o.StartHeight;
        if (w.Mode != 0 || dir == 0 || o.StepDown == 0)
            w.CutHeight = o.CutHeight;
        else
        {
            ++pass;
            // Computed from the pass number, so rounding errors do not add up. Start 0, cut -5 and
            // step 2 give -2, -4 and then -6, which is past the end and becomes -5.
            const double h = o.StartHeight + pass * step;
            last = (dir == 1 && h >= o.CutHeight) || (dir == -1 && h <= o.CutHeight);
            w.CutHeight = last ? o.CutHeight : h;
        }
        // Every loop over all layers is done at one depth before the next pass goes deeper. A
        // single loop is passed as number 0, several as 1, 2 and so on.
        for (int l = 1; l <= loops && !Stopped(w); ++l)
            for (ImportLayer* layer : order) w.WriteLayer(layer->GetName(), loops == 1 ? 0 : l);
        if (last || w.Failed() || Stopped(w)) break;
    }
    // Reached after a stop or a failure too, so the footer and the closing "%" are still
    // requested.
    w.End();
    w.AddLine("%");
}
