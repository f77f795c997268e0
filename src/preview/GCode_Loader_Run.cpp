// The builder thread's run: prepare a private interpreter, run the program
// through it into the builder's own vertex store, then colour the path, give
// lines without motion the ranges of the motion before them and publish.
#include "preview/GCode_Loader.h"
#include "preview/GCode_Loader_BuildAids.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/reader/DelimiterEnd.h"
#include "interpreter/store/LineListCls.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr int clockEveryLines = 32;
/// Lines that define nothing pre-scanned in one call.
constexpr int prescanRun = 4096;
/// Programs of this much text or more (some 50,000 lines) get a thread that
/// faults fresh memory in ahead of the builder's writers; below it the memory
/// a build needs costs less than the thread.
constexpr int64_t prefaultProgramBytes = int64_t(1) << 20;

// A plunge feed or a clearance travels in the points' pipe as a point of its
// own kind, placed here: its position is never used.
const AxisVec origin0 = AxisVec().SetZero();

uint64_t NanBits()
{
    const double v = AxisVec::Nan();
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return bits;
}

void LogLine(const juce::String& text)
{
    if (LogSink* log = LogSinkInstance) log->AddLogLine(text.toStdString(), false);
}
}

void GCode_Loader::run()
{
    lastProgressTime = juce::Time::getMillisecondCounter();
    PostProgress(100.0);
    progress = 0.0;
    progressCountdown = 0;
    limitText.clear();
    endText.clear();
    pipeFailed = false;
    memoryFailed = false;
    {
        const std::lock_guard<std::mutex> g(totalsLock);
        errorText.clear();
        endNote.clear();
    }
    runProgram = Program();
    building.Clear();
    buildingTraverses.clear();
    buildingPlunges.clear();
    buildingTools.clear();
    plungeSent = NanBits();
    clearanceSent = NanBits();
    toolSent = -1;
    toolLengthSent = NanBits();
    {
        const juce::ScopedWriteLock sl(lock);
        // The old path's memory takes the new one: already faulted in.
        building.Recycle(vertices);
        traverses.clear();
        plunges.clear();
        tools.clear();
        ResetLastPoint();
        newToolpath = false;
        toolpathCleared = true;
    }
    PostState(4);
    if (runProgram != nullptr)
    {
        const juce::ScopedWriteLock sl(runProgram->GetLock());
        loaded = false;
        failed = false;
    }
    else
        failed = false;
    errorRow = -1;
    acc.Reset(true);
    {
        const std::lock_guard<std::mutex> g(totalsLock);
        totals.Reset(false);
    }
    PostState(0);

    std::unique_ptr<Interpreter::InterpCls> interp;
    RunEnd end = RunEnd::Failure;
    {
        BuildAids aids(*this);
        aids.Begin(runProgram != nullptr && runProgram->GetTotalSize() >= prefaultProgramBytes);
        const int n = runProgram != nullptr ? runProgram->BuildIndex() : 0;
        if (threadShouldExit()) cancel = true;
        if (!cancel && n > 0) aids.FaultInRanges(*runProgram);
        if (!cancel)
        {
            runLineCount = n;
            interp = std::make_unique<Interpreter::InterpCls>();
            int rc = 0;
            if (n == 0 && runProgram != nullptr && runProgram->GetLoadError().isEmpty())
                rc = interp->SetError(1, "run", true, "Program is empty");
            else if (n <= 0)
                rc = interp->SetError(1, "run", true, "Unable to open file");
            else
                rc = RunInterpreter(*interp, aids);
            startMatters = interp->state.firstMoveArc;
            end = Finish(*interp, rc, aids);
        }
    }
    Publish(end);
}

int GCode_Loader::RunInterpreter(Interpreter::InterpCls& interp, BuildAids& aids)
{
    const Interpreter::InterpCls* machine = machineValues.get();
    if (const int rc = interp.Init(runProgram, machine != nullptr ? &machine->setup : nullptr, machine)) return rc;
    interp.SetStartPosition(startPosition);
    // The transformation taken with the machine's values: the offsets the
    // preview is known to be built with are of the same moment.
    if (machine != nullptr) interp.transform.CopyFrom(machine->transform);
    else if (ProgramTransformInstance != nullptr) interp.transform.CopyFrom(*ProgramTransformInstance);
    const SettingsData& s = SettingsDataInstance;
    interp.SetPreviewCallback(this, &GCode_Loader::PreviewCallback, s.displayResolution);
    buildInterp = &interp;
    interp.setup.SetPreviewOptions(s.displayLoopLimit);
    for (int k = 0; k < 9; ++k) origin[k] = static_cast<float>(s.displayAxisOrigin[k]);
    rapidSpeed = s.speedTraverse / 60.0;
    rapidSpeedRotary = s.speedTraverseABC / 60.0;

    int rc;
    // Runs of lines that define nothing go a few thousand at a time, as for
    // any driver that runs a whole program: a stop is still seen within a
    // fraction of a millisecond.
    while ((rc = interp.PrescanLine(prescanRun)) == 0)
    {
        if (StopRequested())
        {
            cancel = true;
            return 2;
        }
    }
    if (rc != -1) return rc;
    return ExecuteLines(interp, aids);
}

int GCode_Loader::ExecuteLines(Interpreter::InterpCls& interp, BuildAids& aids)
{
    const juce::uint32 started = juce::Time::getMillisecondCounter();
    interp.ResetLevels();
    int rc = interp.exec.Cmd_Program_Begin();
    // An arc at the very start draws from where the machine stands (the
    // start position taken with the machine's values), not from the origin.
    if (AxisVec::IsFinite(&interp.state.MachinePosition)) lastPosition = interp.state.MachinePosition;
    // The vertex work runs beside the interpreter when a second thread can be
    // had; without one this thread does it point by point, to the same result.
    aids.StartVertexThread();
    return ExecuteLinesFrom(interp, rc, started);
}

int GCode_Loader::ExecuteLinesFrom(Interpreter::InterpCls& interp, int rc, juce::uint32 started)
{
    const SettingsData& s = SettingsDataInstance;
    const int lineLimit = s.displayLineLimit;
    const int timeLimitMs = s.displayTimeLimit * 1000;
    int count = 0;
    while (rc == 0)
    {
        SendCatchUpValues(interp);
        rc = interp.ProcessLine();
        if (rc != 0) break;
        // A count for other threads to show, ordered with nothing: a plain
        // store, not the full barrier after every line that `=` would be.
        processedLines.store(++count, std::memory_order_relaxed);
        const bool overLines = lineLimit != 0 && count >= lineLimit;
        // The clock is read every few dozen lines: read at every line it cost
        // a twentieth of the whole run, and the limit is whole seconds.
        const bool overTime = timeLimitMs > 0 && count % clockEveryLines == 0
                           && juce::Time::getMillisecondCounter() - started >= static_cast<juce::uint32>(timeLimitMs);
        if (overLines || overTime)
        {
            acc.limitLine = interp.state.CurrentLineCounter();
            const juce::String why = overLines ? "the limit of " + juce::String(lineLimit) + " executed lines"
                                               : "the time limit of " + juce::String(s.displayTimeLimit) + " s";
            limitText = "The preview stopped at line " + juce::String(acc.limitLine + 1) + ": " + why
                      + " was reached. Only the path up to that line is shown.";
            // The last executed line's move may still be held back for
            // merging; it belongs to what was built.
            rc = interp.exec.FlushPendingMoves(false);
            if (rc == 0) rc = 2;
            break;
        }
        if (StopRequested())
        {
            cancel = true;
            rc = 2;
            break;
        }
    }
    const int ended = interp.exec.Cmd_Program_End(rc);
    if (rc == -1 && interp.state.delimiterEndRow >= 0)
        endText = Interpreter::DelimiterEndNote(*runProgram, interp.state.delimiterEndRow,
                                                [this] { return StopRequested(); });
    return rc == -1 && ended != 0 ? ended : rc;
}

void GCode_Loader::SendCatchUpValues(const Interpreter::InterpCls& interp)
{
    // The interpreter notes a plunge when it makes the line (a restart from a
    // later line reads the same value); a line's points may leave after the
    // next line is read, so a new value reaches the path no later than the
    // points of the line that plunged. The feed is the one a run started
    // after the lines so far would enter the work at, and the height the one
    // it would cross at: a move to a point of the path goes by the same
    // heights as a run from its line.
    const Interpreter::FlowExec& flow = interp.exec.Flow();
    SendMark(flow.CatchUpPlungeFeed(interp.state.modal), plungeMarkKind, plungeSent);
    SendMark(flow.ProgramClearanceZ(interp.state.modal), clearanceMarkKind, clearanceSent);
}

// A move to a point of the path places the machine as the program's tool
// stood there: a tool of another length in the spindle would not end where
// the program's did. Sent with the point, from the state its move was made
// under: a feed move held back for merging leaves after the line that
// changes the tool has changed the state in force.
void GCode_Loader::SendTool(const ModalState& m)
{
    const double length = std::isfinite(m.toolOffset.Z()) ? m.toolOffset.Z() : 0.0;
    uint64_t bits;
    std::memcpy(&bits, &length, sizeof(bits));
    if (m.currentTool == toolSent && bits == toolLengthSent) return;
    toolSent = m.currentTool;
    toolLengthSent = bits;
    if (pipe == nullptr) NoteTool(m.currentTool, length);
    else if (!pipeFailed.load(std::memory_order_relaxed)) pipe->Push(m.currentTool, origin0, toolMarkKind, length);
}

void GCode_Loader::SendMark(double value, int kind, uint64_t& sent)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    if (bits == sent) return;
    sent = bits;
    if (pipe == nullptr)
    {
        if (kind == plungeMarkKind) NotePlungeFeed(value);
        else NoteClearance(value);
    }
    else if (!pipeFailed.load(std::memory_order_relaxed)) pipe->Push(-1, origin0, kind, value);
}

GCode_Loader::RunEnd GCode_Loader::Finish(Interpreter::InterpCls& interp, int rc, BuildAids& aids)
{
    // The vertex thread applies the points still in the pipe and goes on to
    // colour the path while this thread gives the lines without motion their
    // ranges.
    aids.DrainVertexThread();
    if (cancel) return RunEnd::Failure;
    if (memoryFailed)
    {
        // The interpreter only learnt that its point was refused.
        const std::lock_guard<std::mutex> g(totalsLock);
        errorText = "Out of memory";
        return RunEnd::Failure;
    }
    if (interp.HasError())
    {
        // A line of a subroutine file is no row of the program.
        const InterpError& e = interp.error;
        errorRow = e.textName.empty() && e.lineNumber < runLineCount ? e.lineNumber : -1;
        const std::lock_guard<std::mutex> g(totalsLock);
        errorText = interp.GetErrorText();
        return RunEnd::Failure;
    }
    if (rc == 1)
    {
        const std::lock_guard<std::mutex> g(totalsLock);
        errorText = "Unknown error!";
        return RunEnd::Failure;
    }
    const bool filled = FillLinesWithoutRanges(runLineCount);
    const bool coloured = aids.JoinVertexThread();
    for (AxisVec* v : { &acc.fileMin, &acc.fileMax, &acc.traverseMin, &acc.traverseMax, &acc.feedMin, &acc.feedMax,
                        &acc.feedPlaneMin, &acc.feedPlaneMax })
        v->ZeroHuge();
    if (!filled || (!coloured && !ColourVertices())) return RunEnd::Failure;
    return RunEnd::Success;
}

void GCode_Loader::Publish(RunEnd end)
{
    if (end == RunEnd::Success)
    {
        building.TrimTail();
        {
            const juce::ScopedWriteLock sl(lock);
            vertices.Swap(building);
            traverses.swap(buildingTraverses);
            plunges.swap(buildingPlunges);
            tools.swap(buildingTools);
            newToolpath = vertices.GetCount() > 0;
            toolpathCleared = !newToolpath;
        }
        building.Clear();
        PostState(4);
        PostProgress(0.0);
        progress = 0.0;
        {
            const std::lock_guard<std::mutex> g(totalsLock);
            totals = acc;
        }
        if (limitText.isNotEmpty()) LogLine(limitText);
        {
            const std::lock_guard<std::mutex> g(totalsLock);
            endNote = endText;
        }
        {
            const juce::ScopedWriteLock sl(runProgram->GetLock());
            loaded = true;
        }
        PostState(1, limitText);
        return;
    }
    building.Clear();
    PostProgress(0.0);
    progress = 0.0;
    {
        const juce::ScopedWriteLock sl(lock);
        newToolpath = false;
        toolpathCleared = true;
    }
    // The program text stays: it may exist nowhere else (editor, pasted or
    // piped text). Without the loaded flag nobody runs it; after an error the
    // line list still shows it, with the line that failed.
    if (runProgram != nullptr)
    {
        const juce::ScopedWriteLock sl(runProgram->GetLock());
        loaded = false;
        failed = !cancel;
    }
    processedLines = 0;
    juce::String text;
    {
        const std::lock_guard<std::mutex> g(totalsLock);
        totals.Reset(false);
        if (cancel) errorText.clear();
        text = errorText;
    }
    const bool wasCancelled = cancel;
    cancel = false;
    PostState(!wasCancelled ? 2 : replaced ? 0 : 3, text);
}
