// The builder's hot path: one call per point the interpreter reports. It
// appends vertices (with a strip-start vertex where the kind changes or a
// chunk begins), extends the line's vertex ranges and the extents and totals.
#include "preview/GCode_Loader.h"
#include "core/Axis.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include <cmath>
#include <new>

namespace
{
constexpr int progressEveryPoints = 256;
constexpr juce::uint32 progressPeriodMs = 100;
constexpr double planeMoveEpsilon = 1e-100;

void Widen(AxisVec& lo, AxisVec& hi, const AxisVec& p)
{
    // Stored whether changed or not, so the compiler can take whole vectors
    // of axes at once (min and max as written here: a NaN never widens).
    for (int k = 0; k < 9; ++k)
    {
        lo.axis[k] = p.axis[k] < lo.axis[k] ? p.axis[k] : lo.axis[k];
        hi.axis[k] = p.axis[k] > hi.axis[k] ? p.axis[k] : hi.axis[k];
    }
}

bool OnlyRotaryMoved(const AxisVec& from, const AxisVec& to)
{
    bool rotary = false;
    for (int k = 0; k < 9; ++k)
    {
        const bool moved = from.axis[k] != to.axis[k];
        if (Axis::IsRotary(k)) rotary = rotary || moved;
        else if (moved) return false;
    }
    return rotary;
}
}

bool GCode_Loader::PreviewCallback(void* user, int line, const AxisVec* position, int kind, double feed)
{
    if (user == nullptr || position == nullptr) return false;
    auto* self = static_cast<GCode_Loader*>(user);
    if (self->buildInterp != nullptr) self->SendTool(self->buildInterp->GetRecordModal());
    return self->pipe != nullptr ? self->QueueMove(line, *position, kind, feed)
                                 : self->AddMove(line, *position, kind, feed);
}

bool GCode_Loader::QueueMove(int line, const AxisVec& p, int kind, double feed)
{
    // What AddMove refuses at once is refused here at once too, so the
    // interpreter stops at the same point either way.
    if (runProgram == nullptr || runProgram->GetLine(line) == nullptr || StopRequested()
        || pipeFailed.load(std::memory_order_relaxed))
        return false;
    pipe->Push(line, p, kind, feed);
    return true;
}

void GCode_Loader::BuildFromPipe()
{
    while (pipe->Take())
    {
        while (const PreviewPointPipe::Point* q = pipe->Next())
        {
            if (q->kind == plungeMarkKind)
            {
                NotePlungeFeed(q->feed);
                continue;
            }
            if (q->kind == clearanceMarkKind)
            {
                NoteClearance(q->feed);
                continue;
            }
            if (q->kind == toolMarkKind)
            {
                NoteTool(q->line, q->feed);
                continue;
            }
            if (!AddMove(q->line, q->position, q->kind, q->feed))
            {
                pipeFailed = true;
                pipe->Abandon();
                return;
            }
        }
        pipe->Done();
    }
}

void GCode_Loader::UpdateProgress(int line)
{
    if (--progressCountdown > 0) return;
    progressCountdown = progressEveryPoints;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (now - lastProgressTime <= progressPeriodMs) return;
    lastProgressTime = now;
    const double f = runLineCount > 0 ? static_cast<double>(line) / runLineCount : 0.0;
    if (f > progress)
    {
        PostProgress(f);
        progress = f;
    }
}

void GCode_Loader::UpdateExtents(const AxisVec& p, int kind)
{
    Widen(acc.fileMin, acc.fileMax, p);
    if (kind == 2) Widen(acc.traverseMin, acc.traverseMax, p);
    if (kind < 3 || kind > 5) return;
    Widen(acc.feedMin, acc.feedMax, p);
    if (lastKind == 0) return;
    for (int k : { 0, 1, 6, 7 })
        if (std::fabs(p.axis[k] - lastPosition.axis[k]) > planeMoveEpsilon)
        {
            Widen(acc.feedPlaneMin, acc.feedPlaneMax, p);
            return;
        }
}

bool GCode_Loader::AppendVertex(const AxisVec& p, int kind, int line, float length)
{
    // Built aside and stored whole: the vertex is then written once.
    PreviewVertex n;
    float* xyz = &n.x;
    for (int k = 0; k < 9; ++k) xyz[k] = static_cast<float>(p.axis[k]) + origin[k];
    n.kind = kind;
    n.line = line;
    n.length = length;
    PreviewVertex* v = building.Append();
    if (v == nullptr)
    {
        memoryFailed = true;
        return false;
    }
    *v = n;
    return true;
}

bool GCode_Loader::AddRange(LineRecord& rec, int line, int kind, bool startAppended)
{
    // The newest range stands at the head while the build runs, so that a
    // line visited many times is extended in constant time; the lists are
    // turned into path order when the build ends.
    const int count = building.GetCount();
    LineVertexRange* head = rec.attachment;
    if (head != nullptr && line == lastLine && kind == lastKind)
    {
        head->vertexCount += startAppended ? 2 : 1;
        return true;
    }
    const bool kindChangeHere = head != nullptr && line == lastLine && startAppended;
    LineVertexRange* r = runProgram->NewRange(kindChangeHere ? count - 1 : count, kindChangeHere ? 2 : 1);
    if (r == nullptr)
    {
        memoryFailed = true;
        return false;
    }
    r->next = head;
    rec.attachment = r;
    return true;
}

void GCode_Loader::NoteClearance(double z)
{
    try
    {
        buildingTraverses.push_back({ building.GetCount(), static_cast<float>(z) });
    }
    catch (const std::bad_alloc&)
    {
        memoryFailed = true;
    }
}

void GCode_Loader::NoteTool(int tool, double length)
{
    try
    {
        buildingTools.push_back({ building.GetCount(), tool, length });
    }
    catch (const std::bad_alloc&)
    {
        memoryFailed = true;
    }
}

void GCode_Loader::NotePlungeFeed(double feed)
{
    try
    {
        buildingPlunges.push_back({ building.GetCount(), static_cast<float>(feed) });
    }
    catch (const std::bad_alloc&)
    {
        memoryFailed = true;
    }
}

bool GCode_Loader::AddMove(int line, const AxisVec& p, int kind, double feed)
{
    LineRecord* rec = runProgram != nullptr ? runProgram->GetLine(line) : nullptr;
    if (rec == nullptr || StopRequested()) return false;
    UpdateProgress(line);
    if (lastKind != 0)
    {
        const double d = lastPosition.Distance(p);
        acc.totalLength += d;
        // Rapids run at the machine's traverse speed whatever F says.
        const double speed = kind == 2 ? (OnlyRotaryMoved(lastPosition, p) ? rapidSpeedRotary : rapidSpeed) : feed / 60.0;
        if (speed > 0.0) acc.totalTime += d / speed;
    }
    UpdateExtents(p, kind);

    const int count = building.GetCount();
    const bool chunkStarts = count % PreviewVertexStore::chunkSize == 0;
    const bool needStart = lastKind != 0 ? (kind != lastKind || chunkStarts) : kind == 4;
    if (needStart)
    {
        // A strip that changes kind on the last slot of a chunk would start
        // its segment in the next chunk without its first point.
        if (count % PreviewVertexStore::chunkSize == PreviewVertexStore::chunkSize - 1
            && !AppendVertex(lastPosition, lastKind, lastLine, lastLength))
            return false;
        if (!AppendVertex(lastPosition, kind, line, lastLength)) return false;
    }
    if (!AddRange(*rec, line, kind, needStart)) return false;
    const float length = static_cast<float>(acc.totalLength);
    if (!AppendVertex(p, kind, line, length)) return false;
    lastLine = line;
    lastPosition = p;
    lastLength = length;
    lastKind = kind;
    return true;
}
