#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/ports/ControllerStateView.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "core/SettingsData.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace
{
constexpr int stopTimeoutMs = 30000;
}

void GCode_Loader::Totals::Reset(bool forRun)
{
    // A run starts every minimum above and every maximum below any point, so
    // the first point sets both; between runs everything reads 0.
    for (AxisVec* v : { &fileMin, &traverseMin, &feedMin, &feedPlaneMin })
        forRun ? v->SetHighest() : v->SetZero();
    for (AxisVec* v : { &fileMax, &traverseMax, &feedMax, &feedPlaneMax })
        forRun ? v->SetLowest() : v->SetZero();
    totalLength = 0.0;
    totalTime = 0.0;
    limitLine = -1;
}

GCode_Loader::GCode_Loader(Interpreter::LineListCls* program) : juce::Thread("GCodeLoader"), fixedProgram(program)
{
    ResetTotals();
    const juce::ScopedWriteLock sl(lock);
    ResetLastPoint();
}

GCode_Loader::~GCode_Loader()
{
    cancel = true;
    if (!Cancel())
    {
        // The build checks the request at every line and point, so this only
        // happens when one interpreter step outlasts the time-out. Killing the
        // thread would leave locks held and the store torn: wait it out.
        DBG("GCodeLoader: the build did not stop within 30 s; waiting");
        while (!waitForThreadToExit(1000)) {}
    }
}

Interpreter::LineListCls* GCode_Loader::Program() const
{
    return fixedProgram != nullptr ? fixedProgram : Interpreter::ProgramStoreInstance;
}

void GCode_Loader::ResetLastPoint()
{
    lastLine = -1;
    lastPosition.SetZero();
    lastKind = 0;
    lastLength = 0.0f;
}

void GCode_Loader::ResetTotals()
{
    const std::lock_guard<std::mutex> g(totalsLock);
    totals.Reset(false);
    endNote.clear();
}

void GCode_Loader::PostProgress(double value)
{
    if (PreviewMessages* m = PreviewMessagesInstance) m->Progress(value);
}

void GCode_Loader::PostState(int code, const juce::String& text)
{
    if (PreviewMessages* m = PreviewMessagesInstance) m->State(code, text);
}

bool GCode_Loader::Cancel()
{
    if (!isThreadRunning()) return true;
    cancel = true;
    if (juce::Thread::getCurrentThreadId() == getThreadId()) return false;
    signalThreadShouldExit();
    return waitForThreadToExit(stopTimeoutMs);
}

bool GCode_Loader::CancelForNewProgram()
{
    if (!isThreadRunning()) return true;
    replaced = true;
    return Cancel();
}

void GCode_Loader::Start()
{
    // A build still running works on the store the caller is about to load:
    // it must be gone before the new one starts.
    if (!CancelForNewProgram()) return;
    followBuild = false;
    ++programSerial;
    replaced = false;
    loaded = false;
    PostProgress(100.0);
    processedLines = 0;
    {
        const std::lock_guard<std::mutex> g(totalsLock);
        totals.limitLine = -1;
    }
    cancel = false;
    TakeMachineValues();
    startThread(juce::Thread::Priority::normal);
}

void GCode_Loader::TakeMachineValues()
{
    // The machine's interpreter is changed by the engine thread while it
    // runs and by this thread while it is idle: its values are copied on the
    // engine thread between two of its lines, with this thread waiting, so
    // neither changes them during the copy.
    machineValues.reset();
    startPosition = MachineStandsAt();
    const Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
    if (global == nullptr) return;
    auto copy = std::make_shared<Interpreter::InterpCls>();
    auto take = [copy, global] {
        copy->Init(nullptr, &global->setup, global);
        copy->transform.CopyFrom(global->transform);
    };
    MotionEngine* engine = MotionEngineInstance;
    // A turn that keeps the engine thread this long is waiting for the
    // controller or the operator; the copy is then taken here, as it always
    // was before the engine served it.
    constexpr int engineWaitMs = 2000;
    if (engine == nullptr || !engine->RunOnEngineThread(take, engineWaitMs, true)) take();
    builtWith = OffsetsInForce::Of(copy->state.modal, copy->setup, copy->transform);
    machineValues = std::move(copy);
}

OffsetsInForce GCode_Loader::OffsetsNow(int waitMs)
{
    const Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
    if (global == nullptr) return {};
    auto now = std::make_shared<OffsetsInForce>();
    auto take = [now, global] { *now = OffsetsInForce::Of(global->state.modal, global->setup, global->transform); };
    MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr) take();
    else if (!engine->RunOnEngineThread(take, waitMs, true)) return {};
    return *now;
}

GCode_Loader::Placement GCode_Loader::CheckPlacement(bool rebuild)
{
    if (IsRunning()) return Placement::Building;
    if (!IsLoaded() || !builtWith.IsKnown()) return Placement::Unknown;
    // A run that holds at a pause is the preview's own program: the offsets
    // its lines set are in the preview where those lines are, and the
    // interpreter's are those of the line it stands at, not of the program's
    // start. The preview follows what the run changed once it has ended.
    const MotionEngine* engine = MotionEngineInstance;
    if (engine != nullptr && engine->GetState() != MotionEngine::EngineIdle) return Placement::Current;
    // The engine is idle for every caller: it answers within a turn.
    constexpr int engineWaitMs = 500;
    const OffsetsInForce now = OffsetsNow(engineWaitMs);
    if (!now.IsKnown()) return Placement::Unknown;
    if (now == builtWith) return Placement::Current;
    if (rebuild) Recheck();
    return Placement::Changed;
}

void GCode_Loader::FollowOffsets()
{
    const MotionEngine* engine = MotionEngineInstance;
    if (engine != nullptr && engine->GetState() != MotionEngine::EngineIdle) return;
    const uint32_t count = engine != nullptr ? engine->GetInterpreterChangeCount() : 0;
    const bool seen = offsetsCheckedOnce && count == offsetsCheckedAt;
    if (seen && !offsetsNoted.load()) return;
    // A build in hand took its values when it began: what changed since is
    // compared once it has ended.
    if (IsRunning()) return;
    offsetsNoted = false;
    if ((IsLoaded() || HasFailed()) && builtWith.IsKnown())
    {
        // A short wait: this runs on the window's timer.
        constexpr int engineWaitMs = 100;
        const OffsetsInForce now = OffsetsNow(engineWaitMs);
        if (!now.IsKnown())
        {
            offsetsNoted = true;   // asked again at the next tick
            return;
        }
        if (now != builtWith && SettingsDataInstance.displayAutoReload2 != 0) Recheck();
    }
    offsetsCheckedAt = count;
    offsetsCheckedOnce = true;
}

AxisVec GCode_Loader::MachineStandsAt()
{
    const ControllerStateView& controller = ControllerStateView::Current();
    if (controller.GetWord(ControllerStateView::Word::IsValid) != 0)
        return controller.GetAxes(ControllerStateView::Axes::Machine);
    return AxisVec().SetAllNaN();
}

namespace
{
// Closer than this on every axis (mm) and a first arc is judged alike: far
// below what a radius check tells apart.
constexpr double startMoveEpsilon = 1e-4;

bool SamePlace(const AxisVec& a, const AxisVec& b)
{
    for (int k = 0; k < 9; ++k)
    {
        const double x = a.axis[k], y = b.axis[k];
        if (std::isnan(x) != std::isnan(y)) return false;
        if (!std::isnan(x) && std::fabs(x - y) > startMoveEpsilon) return false;
    }
    return true;
}
}

void GCode_Loader::FollowMachine()
{
    const AxisVec here = MachineStandsAt();
    // Only a machine at rest: a position read between two reports of a move
    // that is ending would build, and perhaps refuse, for a place the
    // machine only passed.
    const bool resting = SamePlace(here, lastSeenPosition);
    lastSeenPosition = here;
    if (!resting || !startMatters.load() || IsRunning() || SamePlace(here, startPosition)) return;
    Recheck();
    followBuild = true;
}

void GCode_Loader::Clear()
{
    if (!CancelForNewProgram()) return;
    ++programSerial;
    replaced = false;
    PostProgress(100.0);
    {
        const juce::ScopedWriteLock sl(lock);
        vertices.Clear();
        traverses.clear();
        plunges.clear();
        tools.clear();
        ResetLastPoint();
        newToolpath = false;
        toolpathCleared = true;
    }
    PostState(4);
    if (Interpreter::LineListCls* program = Program())
    {
        const juce::ScopedWriteLock sl(program->GetLock());
        loaded = false;
        failed = false;
    }
    else
    {
        loaded = false;
        failed = false;
    }
    processedLines = 0;
    ResetTotals();
    PostProgress(0.0);
    PostState(0);
}

void GCode_Loader::Reload()
{
    if (!IsLoaded()) return;
    const uint32_t same = programSerial;
    Clear();
    Start();
    programSerial = same;
}

void GCode_Loader::Recheck()
{
    const Interpreter::LineListCls* program = Program();
    if (program == nullptr || program->GetLineCount() <= 0 || (!IsLoaded() && !HasFailed() && !IsRunning())) return;
    const uint32_t same = programSerial;
    Clear();
    Start();
    programSerial = same;
}

AxisVec GCode_Loader::GetExtent(Extent which) const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    switch (which)
    {
        case Extent::FileMin: return totals.fileMin;
        case Extent::FileMax: return totals.fileMax;
        case Extent::TraverseMin: return totals.traverseMin;
        case Extent::TraverseMax: return totals.traverseMax;
        case Extent::FeedMin: return totals.feedMin;
        case Extent::FeedMax: return totals.feedMax;
    }
    return {};
}

AxisVec GCode_Loader::GetFileMin() const { return GetExtent(Extent::FileMin); }
AxisVec GCode_Loader::GetFileMax() const { return GetExtent(Extent::FileMax); }
AxisVec GCode_Loader::GetTraverseMin() const { return GetExtent(Extent::TraverseMin); }
AxisVec GCode_Loader::GetTraverseMax() const { return GetExtent(Extent::TraverseMax); }
AxisVec GCode_Loader::GetFeedMin() const { return GetExtent(Extent::FeedMin); }
AxisVec GCode_Loader::GetFeedMax() const { return GetExtent(Extent::FeedMax); }

double GCode_Loader::GetTotalLength() const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    return totals.totalLength;
}

double GCode_Loader::GetTotalTime() const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    return totals.totalTime;
}

int GCode_Loader::GetLimitLine() const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    return totals.limitLine;
}

juce::String GCode_Loader::GetErrorText() const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    return errorText;
}

juce::String GCode_Loader::GetEndNote() const
{
    const std::lock_guard<std::mutex> g(totalsLock);
    return endNote;
}

double GCode_Loader::TraverseHeightBefore(int vertex) const
{
    const auto after = std::upper_bound(traverses.begin(), traverses.end(), vertex,
                                        [](int v, const TraverseMark& m) { return v < m.vertex; });
    if (after == traverses.begin()) return AxisVec::Nan();
    return std::prev(after)->z;
}

double GCode_Loader::PlungeFeedAt(int vertex) const
{
    const auto after = std::upper_bound(plunges.begin(), plunges.end(), vertex,
                                        [](int v, const PlungeMark& m) { return v < m.vertex; });
    if (after == plunges.begin()) return AxisVec::Nan();
    return std::prev(after)->feed;
}

bool GCode_Loader::ToolAt(int vertex, int& tool, double& length) const
{
    const auto after = std::upper_bound(tools.begin(), tools.end(), vertex,
                                        [](int v, const ToolMark& m) { return v < m.vertex; });
    if (after == tools.begin()) return false;
    tool = std::prev(after)->tool;
    length = std::prev(after)->length;
    return true;
}

int GCode_Loader::FindVertexByLength(float x) const
{
    const int chunkCount = vertices.GetChunkCount();
    if (chunkCount == 0 || vertices.GetCount() == 0) return 0;
    // The last chunk whose first length is at most x (lengths never fall
    // along the path); chunk 0 when x lies before the start.
    int lo = 0, hi = chunkCount - 1;
    while (lo < hi)
    {
        const int mid = (lo + hi + 1) / 2;
        int n = 0;
        if (vertices.GetChunk(mid, n)[0].length <= x) lo = mid;
        else hi = mid - 1;
    }
    int n = 0;
    const PreviewVertex* chunk = vertices.GetChunk(lo, n);
    if (n == 0) return vertices.GetCount() - 1;   // the count fills its last chunk exactly
    const int base = lo * PreviewVertexStore::chunkSize;
    const int last = n - 1;
    if (x <= chunk[0].length) return base;
    if (x >= chunk[last].length) return base + last;
    // First vertex beyond x: it ends the segment that holds x.
    const PreviewVertex* end = std::upper_bound(chunk + 1, chunk + last + 1, x,
                                                [](float v, const PreviewVertex& p) { return v < p.length; });
    return base + static_cast<int>(end - chunk);
}
