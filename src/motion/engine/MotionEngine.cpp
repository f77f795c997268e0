// Construction, the thread's life, starting runs and the outer loop. The
// running turn is in MotionEngineRun.cpp, the output to the controller in
// MotionEngineOutput.cpp, immediate records and jogs in MotionEngineJog.cpp.
#include "motion/engine/MotionEngine.h"
#include <cmath>
#include <cstring>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/CommandIds.h"
#include "motion/engine/EngineSettings.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/params/ParamLookup.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngineHost.h"
#include "motion/engine/MotionInterpTrivial.h"

MotionEngine* MotionEngineInstance = nullptr;
MotionEngineHost* MotionEngineHostInstance = nullptr;

namespace
{
constexpr int threadStopMs = 1000;

}

MotionEngine::MotionEngine()
    : juce::Thread("MotionEngine")
{
    buffer.Init(EngineSettings::Current().motionEngineBuffer);
    interp = new MotionInterpTrivial();
    PublishModal();
    StartLoop();
}

MotionEngine::~MotionEngine()
{
    StopLoop();
    ResetRun();
    ClearImmediate();
    if (! interpNotOwned)
        delete interp;
    interp = nullptr;
}

void MotionEngine::StartLoop()
{
    exitRequested = false;
    startThread(juce::Thread::Priority::highest);
}

// Every wait inside the loop is bounded and honours the exit request, so the
// thread ends within milliseconds; should it not within the usual second, we
// keep waiting rather than free what it still uses.
void MotionEngine::StopLoop()
{
    exitRequested = true;
    signalThreadShouldExit();
    if (! waitForThreadToExit(threadStopMs))
    {
        AppServices::LogAdd("WARNING!!! --- MOTION ENGINE THREAD DID NOT STOP IN TIME ---");
        waitForThreadToExit(-1);
    }
}

void MotionEngine::RegisterInterpolator(MotionInterp* p)
{
    StopLoop();
    ResetRun();
    if (! interpNotOwned)
        delete interp;
    if (p != nullptr)
    {
        interp = p;
        interpNotOwned = true;
    }
    else
    {
        interp = new MotionInterpTrivial();
        interpNotOwned = false;
    }
    StartLoop();
}

int32_t MotionEngine::GetInterpolatorState() const
{
    return interp != nullptr ? interp->GetState() : MotionCmd::StateIdle;
}

void MotionEngine::SetMachineRunOptions(InterpSetup& s)
{
    s.optionalBlock = EngineSettings::Current().gcodeOptionalBlock != 0;
    s.saveOnEnd = true;
    s.machineMode = true;
    s.messagesEnabled = true;
    s.scriptsEnabled = true;
    s.runMode = true;
    // A program dialog needs a user interface to show it; a headless run
    // (no presenter published) takes the dialog fields' defaults instead of
    // failing at the dialog.
    s.dialogsEnabled = Interpreter::ProgramDialogHooksInstance != nullptr;
    s.scriptKinematics = false;
    s.loopLimit = 0;
}

void MotionEngine::ShowAlertWindowAsync(bool information, const juce::String& title, const juce::String& text)
{
    if (MotionEngineHostInstance != nullptr)
    {
        MotionEngineHostInstance->ShowAlert(information, title, text);
        return;
    }
    AppServices::LogAdd((title.isNotEmpty() ? title + ": " + text : text).toStdString());
    AlertClosed();
}

void MotionEngine::AlertClosed()
{
    alertPending = false;
}

void MotionEngine::OnCtrlChanged()
{
    // A script of the program holds this thread until it ends, and one that
    // never ends would hold the stop too: every stop ends it first.
    const int32_t ctrl = GetCtrl();
    if (ctrl >= MotionCmd::CtrlStopSoftBegin && Interpreter::InterpreterInstance != nullptr)
        Interpreter::InterpreterInstance->script.RequestStopNoWait();
    // Every pause or stop asked for ends a running jog, whoever asked (a key,
    // a button, the pipe, an input): a key or input still held must not
    // start it again once the planner has braked it. The jog lock is not
    // taken here (the control-word lock is held); the two atomics suffice.
    if ((ctrl == MotionCmd::CtrlPauseBegin || ctrl == MotionCmd::CtrlStopSoftBegin
         || ctrl == MotionCmd::CtrlStopHardBegin)
        && jogBits.load() != 0)
    {
        jogReleaseNeeded = true;
        jogBits = 0;
    }
    if (MotionEngineHostInstance != nullptr)
        MotionEngineHostInstance->RefreshCommands();
}

void MotionEngine::WhileLineWaits()
{
    // Only a line of the engine's own thread stands in for its turns.
    if (juce::Thread::getCurrentThreadId() == getThreadId() && ControllerStateInstance != nullptr)
        ControllerStateInstance->Update();
}

void MotionEngine::ResetRun()
{
    CloseFiles();
    pauseReturnPending = false;
    insertedCodeRuns = false;
    if (statusMessage.isNotEmpty())
    {
        AppServices::SetStatusText({});
        statusMessage.clear();
    }
    std::lock_guard<std::recursive_mutex> g(queueLock);
    alertPending = false;
    waitInputBit = 0;
    syncPending = positionsChanged = restartPending = false;
    dwellWait = dwellHold = dwellSkipped = endedEarly = false;
    homingSearch.clear();
    homingSlot = -1;
    refusedRequest.clear();
    pauseReached = false;
    signalCode = 0;
    probeKind = 0;
    positionOutOfRange = false;
    queuedText.clear();
    textStore.Clear();
    jogRepause = false;
    lastSentTag.store(0, std::memory_order_relaxed);
    firstSentTag = 0;
}

bool MotionEngine::MotionCallback(void* user, MotionCmd::Data* record)
{
    if (user == nullptr || record == nullptr)
        return false;
    auto* e = static_cast<MotionEngine*>(user);
    int64_t tag = 0;
    if (Interpreter::InterpCls* in = Interpreter::InterpreterInstance)
    {
        // What the controller has executed is needed no more; asked only now
        // and then, as the status read takes the controller's lock.
        if (e->modalTrail.Size() > 64 && ControllerStateInstance != nullptr)
        {
            const int64_t executing = e->textRun.load() ? e->lastSentTag.load(std::memory_order_relaxed)
                                                        : e->buffer.GetTagOfIndex(ControllerStateInstance->Snapshot().sourceIdx);
            uint64_t mark = 0;
            if (e->modalTrail.MarkOf(executing, mark))
                in->state.journal.Trim(mark);
            e->modalTrail.Forget(executing);
        }
        const int partCount = in->GetRecordPartCount();
        if (partCount >= 2 && record->type == MotionCmd::MoveLine)
        {
            std::shared_ptr<const MotionBuffer::Parts> parts = e->MergedParts(*record, in->GetRecordParts(), partCount);
            e->buffer.Write(record, parts->parts.front().tag, parts);
            return true;
        }
        tag = e->modalTrail.Note(in->GetRecordModal(), in->GetRecordMark());
    }
    e->buffer.Write(record, tag);
    return true;
}

// Each line a merged feed line spans keeps its own tag: the machine executes
// them one after the other along the line, and a run that ends on one of them
// has not run the lines after it.
std::shared_ptr<const MotionBuffer::Parts> MotionEngine::MergedParts(const MotionCmd::Data& record,
                                                                     const Interpreter::RecordPart* parts, int count)
{
    auto out = std::make_shared<MotionBuffer::Parts>();
    const double* start = record.move.startPosition;
    double length = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        out->start[i] = start[i];
        const double d = record.move.position[i] - start[i];
        out->unit[i] = d;
        length += d * d;
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i)
        out->unit[i] = length > 0.0 ? out->unit[i] / length : 0.0;
    out->parts.reserve((size_t) count);
    for (int k = 0; k < count; ++k)
    {
        const Interpreter::RecordPart& p = parts[k];
        double end = 0.0;
        for (int i = 0; i < 3; ++i)
            end += (p.end[i] - start[i]) * out->unit[i];
        out->parts.push_back({ end, p.line, modalTrail.Note(*p.modal, p.mark) });
    }
    return out;
}

bool MotionEngine::Start(CompletionFn callback, int firstLine, int lastLine, int runCount, const juce::String& text)
{
    // The text store belongs to queueLock, which always comes before startLock.
    std::lock_guard<std::recursive_mutex> q(queueLock);
    std::lock_guard<std::recursive_mutex> g(startLock);
    auto refuse = [&](const juce::String& why) {
        ShowAlertWindowAsync(false, Translation::Tr("Error"), why);
        if (callback != nullptr) callback();
        return false;
    };
    if (GetState() != EngineIdle)
        return refuse("Machine is running!");
    ResetRun();
    repeatCount = 0;
    failedLine = -1;
    const ControllerStatus controller = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot() : ControllerStatus();
    if (! controller.firmwareAccepted || controller.openTime == 0)
        return refuse("Firmware version is not correct!");
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr)
        return refuse("Unknown error!");

    int rc;
    if (text.isEmpty())
    {
        rc = in->Init(Interpreter::ProgramStoreInstance, &in->setup, in);
        textRun = false;
    }
    else
    {
        textStore.Clear();
        juce::StringArray lines;
        lines.addLines(text);
        // In the code page every reader of the store decodes with.
        for (const auto& line : lines)
            textStore.AddLineString(line);
        textStore.BuildIndex();
        rc = in->Init(&textStore, &in->setup, in);
        textRun = true;
    }
    in->SetMotionCallback(this, MotionCallback);
    if (rc != 0)
    {
        // The interpreter recorded why; the caller learns it like every other refusal.
        const juce::String why = in->GetErrorText();
        return refuse(why.isNotEmpty() ? why : juce::String("Unknown error!"));
    }
    SetMachineRunOptions(in->setup);
    in->setup.firstLine = firstLine;
    in->setup.lastLine = lastLine;
    in->setup.runMode = true;
    in->setup.codeTextRun = textRun.load();
    in->state.globals.Set("_start_firstline", 0, 0, firstLine > 0 ? firstLine + 1 : 0);
    in->state.globals.Set("_start_lastline", 0, 0, lastLine > 0 ? lastLine + 1 : 0);
    repeatCount = runCount;
    completionCallback = callback;
    runOpenTime = controller.openTime;
    directRun = false;
    // The interpolator is reset by StartingTurn: it belongs to the engine
    // thread, which may be stepping it in this very moment.
    SetState(EngineStarting);
    return true;
}

bool MotionEngine::CanRunCode()
{
    std::lock_guard<std::recursive_mutex> q(queueLock);
    if (ControllerStateInstance == nullptr)
        return false;
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    if (! s.bufferEmpty || ! s.firmwareAccepted || queuedText.isNotEmpty() || textStore.GetLineCount() > 0)
        return false;
    const int32_t st = GetState();
    return st == EngineIdle
        || (st == EngineRunning && GetInterpolatorState() == MotionCmd::StateProgramPause && pauseReached);
}

bool MotionEngine::RunCode(const juce::String& text, CompletionFn callback, bool givesBackMotion)
{
    std::lock_guard<std::recursive_mutex> q(queueLock);
    if (! CanRunCode())
        return false;
    if (GetState() == EngineIdle)
    {
        // Set before the engine thread can take the run up; read when it ends.
        textGivesBackMotion = givesBackMotion && text.isNotEmpty();
        const bool started = Start(callback, 0, 0, 1, text);
        if (! started)
            textGivesBackMotion = false;
        return started;
    }
    // A code text standing at a pause cannot take another: refusing says so,
    // where accepting would drop the text unseen.
    if (textRun)
        return false;
    queuedText = text;
    queuedGivesBackMotion = givesBackMotion;
    return true;
}

void MotionEngine::ClearQueuedCode()
{
    std::lock_guard<std::recursive_mutex> q(queueLock);
    queuedText.clear();
    textStore.Clear();
    insertedCodeRuns = false;
}

void MotionEngine::run()
{
    // No ResetRun here: the constructor and RegisterInterpolator have reset
    // before starting the thread, and a run or code text accepted before the
    // thread's first turn must not be emptied by it.
    lastOpenTime = 0;
    interp->SetState(MotionCmd::StateIdle);
    while (! threadShouldExit() && ! exitRequested)
    {
        turnCount.fetch_add(1, std::memory_order_relaxed);
        RunQueuedTasks();
        // An idle engine leaves the interpreter alone (others may change it
        // then); any other turn may have run lines.
        const bool active = GetState() != EngineIdle;
        if (ControllerStateInstance != nullptr)
            ControllerStateInstance->Update();
        // However the hard stop came (the e-stop key, the pipe, the
        // controller's own input), the jog it ended is over.
        if (jogBits.load() != 0 && GetCtrl() >= MotionCmd::CtrlStopHardBegin)
            DropJogForStop();
        if (GetCtrl() >= MotionCmd::CtrlStopHardBegin)
            ClearOutputsAfterHardStop();
        if (! CheckConnection())
            IdleTurn();
        else
            switch (GetState())
            {
                case EngineIdle:     IdleTurn(); break;
                case EngineStarting: StartingTurn(); break;
                case EngineFinished: FinishedTurn(); break;
                default:             RunningTurn(); break;
            }
        if (active)
        {
            PublishModal();
            // What the lines changed is the interpreter's now; those who
            // follow it look once it is idle.
            if (GetState() == EngineIdle)
                interpreterChanges.fetch_add(1, std::memory_order_acq_rel);
        }
        else
            PublishTransform();
    }
}

void MotionEngine::PublishModal()
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr)
        return;
    // Most turns change nothing the copies hold: they spare the readers the lock.
    const bool modalChanged = ! (modalSeenValid && modalSeen == in->state.modal);
    const bool transformChanged = TransformChanged(in->transform);
    if (! modalChanged && ! transformChanged)
        return;
    if (modalChanged)
    {
        modalSeenValid = true;
        std::memcpy(&modalSeen, &in->state.modal, sizeof(ModalState));
    }
    {
        std::lock_guard<std::mutex> g(modalLock);
        if (modalChanged)
            std::memcpy(&modalCopy, &modalSeen, sizeof(ModalState));
        if (transformChanged)
            transformCopy.CopyFrom(in->transform);
        modalKnown = true;
    }
    interpreterChanges.fetch_add(1, std::memory_order_acq_rel);
}

void MotionEngine::TakeIdleInterpreterState()
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || GetState() != EngineIdle)
        return;
    // The engine's own last copy (modalSeen) stays as it is: its next
    // publication compares with it and takes the same values again.
    {
        std::lock_guard<std::mutex> g(modalLock);
        std::memcpy(&modalCopy, &in->state.modal, sizeof(ModalState));
        transformCopy.CopyFrom(in->transform);
        modalKnown = true;
    }
    interpreterChanges.fetch_add(1, std::memory_order_acq_rel);
}

void MotionEngine::PublishTransform()
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || ! TransformChanged(in->transform))
        return;
    {
        std::lock_guard<std::mutex> g(modalLock);
        transformCopy.CopyFrom(in->transform);
    }
    interpreterChanges.fetch_add(1, std::memory_order_acq_rel);
}

bool MotionEngine::TransformChanged(const ProgramTransform& live)
{
    // The inverse follows from the forward matrix; the warp grid plays no
    // part in the conversion the copy serves.
    const Matrix4 now = live.GetMatrix();
    if (transformSeenValid && std::memcmp(&now, &transformSeen, sizeof(Matrix4)) == 0)
        return false;
    transformSeenValid = true;
    transformSeen = now;
    return true;
}

void MotionEngine::ClearOutputsAfterHardStop()
{
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr)
        return;
    ModalState& m = in->state.modal;
    if (m.spindle == 0 && m.mist == 0 && m.flood == 0)
        return;
    m.spindle = 0;
    m.mist = 0;
    m.flood = 0;
    PublishModal();
}

bool MotionEngine::GetExecutingModalState(int executingSlot, ModalState& out) const
{
    if (GetState() != EngineIdle)
    {
        const int64_t tag = ExecutingTag(executingSlot);
        if (tag > 0 && modalTrail.Find(tag, out))
            return true;
    }
    return GetModalState(out);
}

int64_t MotionEngine::ExecutingTag(int executingSlot) const
{
    if (textRun.load())
        return lastSentTag.load(std::memory_order_relaxed);
    ControllerStatus s;
    return buffer.LocateInSlot(executingSlot, PositionWhileIn(executingSlot, s)).tag;
}

const double* MotionEngine::PositionWhileIn(int slot, ControllerStatus& s)
{
    if (ControllerStateInstance == nullptr)
        return nullptr;
    s = ControllerStateInstance->Snapshot();
    return s.sourceIdx == slot ? s.machinePos : nullptr;
}

bool MotionEngine::GetExecutingTransform(int executingSlot, ProgramTransformSaved& out) const
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || GetState() == EngineIdle)
        return false;
    uint64_t mark = 0;
    const int64_t tag = ExecutingTag(executingSlot);
    return tag > 0 && modalTrail.MarkOf(tag, mark) && in->state.journal.TransformAt(mark, out);
}

int MotionEngine::GetExecutingLine(int executingSlot) const
{
    if (GetState() == EngineIdle || textRun.load() || executingSlot < 0)
        return -1;
    ControllerStatus s;
    return buffer.LocateInSlot(executingSlot, PositionWhileIn(executingSlot, s)).line;
}

int MotionEngine::GetExecutingLine(const ControllerStatus& s) const
{
    if (GetState() == EngineIdle || textRun.load() || s.sourceIdx < 0)
        return -1;
    return buffer.LocateInSlot(s.sourceIdx, s.machinePos).line;
}

void MotionEngine::RestoreModalAfterEarlyEnd()
{
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (runModalKnown && in != nullptr)
    {
        ModalState executed = runModalBefore;
        uint64_t mark = 0;
        const int64_t tag = ExecutedTag();
        const bool found = tag > 0 && modalTrail.Find(tag, executed) && modalTrail.MarkOf(tag, mark);
        if (! found)
        {
            executed = runModalBefore;
            mark = 0;
        }
        // The tables, parameters and the transformation first, as the lines
        // up to the executed record left them: the modal state takes the
        // active system's offsets and the tools' values from them.
        in->TakeBackChanges(mark);
        // A script's own modes stay with it, as they would after its M72;
        // what the machine has (tool, outputs, stored homes) is the executed
        // record's either way.
        const ModalState& target = textRun.load() ? runModalBefore : executed;
        in->exec.RestoreAfterEarlyEnd(target, executed);
        // A program end read ahead has written the files with values of
        // lines the machine never reached. Left so, the next start would
        // take them up: the operator must hear of it. A file that end could
        // not write either holds nothing of the run, and is not said to.
        // An error of that end can only be its own failed write, which
        // this message reports again as it now stands: shown as well, it
        // would say the same thing twice, or name a file written since.
        const bool endWriteFailed = in->state.endSaved && in->HasError();
        const Interpreter::EarlyEndSave unsaved = in->exec.SaveAfterEarlyEnd();
        if (endWriteFailed)
            in->ClearError();
        juce::String text;
        if (! unsaved.stale.empty())
            text << unsaved.stale << ".\n\n"
                 << Translation::Tr("The program ended early: what is on disk still holds values of "
                                    "lines the machine never ran.");
        if (! unsaved.unwritten.empty())
            text << (text.isEmpty() ? "" : "\n\n") << unsaved.unwritten << ".\n\n"
                 << Translation::Tr("Nothing of this run was written there: the values of the lines the machine ran "
                                    "are not saved.");
        if (text.isNotEmpty())
            ShowAlertWindowAsync(false, Translation::Tr("Error"), text);
    }
    runModalKnown = false;
    if (in != nullptr)
        in->state.journal.End();
}

int64_t MotionEngine::ExecutedTag()
{
    const ControllerStatus s = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot() : ControllerStatus();
    const int64_t sent = lastSentTag.load(std::memory_order_relaxed);
    // A controller in its emergency stop runs nothing it still holds.
    if (s.statusValid && s.sourceIdx >= 0 && (s.bufferEmpty || IsHardStopFromEStop()))
    {
        const int64_t executed = buffer.LocateInSlot(s.sourceIdx, s.machinePos).tag;
        return executed >= firstSentTag && executed <= sent ? executed : 0;
    }
    return sent;
}

bool MotionEngine::GetModalState(ModalState& out) const
{
    std::lock_guard<std::mutex> g(modalLock);
    if (! modalKnown)
        return false;
    out = modalCopy;
    return true;
}

bool MotionEngine::ReadExecutedParam(int slot, double& value, int& units) const
{
    const Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || ControllerStateInstance == nullptr || GetState() == EngineIdle
        || ! ParamLookup::FollowsExecutedLine(slot))
        return false;
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    ModalState modal;
    if (! s.statusValid || ! GetExecutingModalState(s.sourceIdx, modal))
        return false;
    AxisVec machine;
    for (int i = 0; i < 9; ++i)
        machine.axis[i] = s.machinePos[i];
    AxisVec work;
    ProgramTransformSaved executing;
    if (GetExecutingTransform(s.sourceIdx, executing))
    {
        ProgramTransform transform;
        transform.Restore(executing);
        ParamLookup::MachineToWorkOf(modal, transform, machine, work, true);
        value = in->lookup.GetExecutedParam(slot, modal, transform, work, machine);
    }
    else
    {
        std::lock_guard<std::mutex> g(modalLock);
        ParamLookup::MachineToWorkOf(modal, transformCopy, machine, work, true);
        value = in->lookup.GetExecutedParam(slot, modal, transformCopy, work, machine);
    }
    units = modal.units;
    return true;
}

bool MotionEngine::MachineToWork(const AxisVec& machine, AxisVec& work) const
{
    // The offsets of the record the machine executes: those of lines read
    // ahead (a G55, a G43 or a G92 still to come) are not yet in force.
    const int slot = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot().sourceIdx : -1;
    ModalState modal;
    if (! GetExecutingModalState(slot, modal))
        return false;
    // Nor is a G10 L3 read ahead.
    ProgramTransformSaved executing;
    if (GetExecutingTransform(slot, executing))
    {
        ProgramTransform transform;
        transform.Restore(executing);
        ParamLookup::MachineToWorkOf(modal, transform, machine, work, true);
        return true;
    }
    std::lock_guard<std::mutex> g(modalLock);
    ParamLookup::MachineToWorkOf(modal, transformCopy, machine, work, true);
    return true;
}

// False when the turn is to be the idle turn: a controller has just been
// opened.
bool MotionEngine::CheckConnection()
{
    const int64_t t = ControllerStateInstance != nullptr ? ControllerStateInstance->GetOpenTime() : 0;
    if (t == 0)
    {
        if (GetState() != EngineIdle)
            Disconnect();
        // A controller that stopped answering while the machine stood is as
        // lost as one lost under a run, and is said the same way.
        else if (lastOpenTime != 0 && lossSaidFor != lastOpenTime && ControllerStateInstance != nullptr
                 && ControllerStateInstance->IsControllerLost())
        {
            lossSaidFor = lastOpenTime;
            ShowAlertWindowAsync(false, Translation::Tr("Error"), "Controller disconnected!");
            if (MotionEngineHostInstance != nullptr)
                MotionEngineHostInstance->RefreshCommands();
        }
    }
    else if (lastOpenTime == 0)
    {
        // The first controller seen. A run accepted in the moment before this
        // turn (Start needs an accepted controller, so it saw this one) is
        // kept: resetting it here would lose it without its completion.
        lastOpenTime = t;
        return GetState() != EngineIdle;
    }
    // A run accepted on a controller opened a moment ago is that controller's
    // run, even if the loop had not seen it open yet.
    else if (t != lastOpenTime && GetState() != EngineIdle && t != runOpenTime)
        Disconnect();
    // Dwells handed to another controller keep nobody busy now.
    if (t != lastOpenTime) dwells.Reset();
    lastOpenTime = t;
    return true;
}

// The controller went away (or another was opened) under a run: nothing of the
// run may reach the next one, so the records and the planner are reset here.
void MotionEngine::Disconnect()
{
    ClearImmediate();
    repeatCount = 0;
    if (Interpreter::InterpreterInstance != nullptr)
        Interpreter::InterpreterInstance->exec.Cmd_Clear();
    RestoreModalAfterEarlyEnd();
    buffer.FreeUnread();
    buffer.Free(buffer.GetWriteIdx());
    interp->SetState(MotionCmd::StateIdle);
    ResetRun();
    PublishModal();
    SetState(EngineIdle);
    lossSaidFor = lastOpenTime;
    ShowAlertWindowAsync(false, Translation::Tr("Error"), "Controller disconnected!");
    if (CompletionFn cb = completionCallback.exchange(nullptr))
        cb();
    else if (MotionEngineHostInstance != nullptr)
        MotionEngineHostInstance->RefreshCommands();
}

void MotionEngine::ClearPauseAndSoftStop()
{
    std::lock_guard<std::recursive_mutex> g(GetCtrlLock());
    SetCtrlPauseNone();
    SetCtrlStopSoftNone();
}

void MotionEngine::IdleTurn()
{
    juce::Thread::sleep(1);
    if (GetCtrl() != MotionCmd::CtrlNone)
    {
        std::lock_guard<std::recursive_mutex> g(GetCtrlLock());
        ClearPauseAndSoftStop();
        if (GetCtrl() == MotionCmd::CtrlStopHardBegin)
            SetCtrlStopHard();
        // A completed hard stop that software asked for has nothing to wait
        // for; one the emergency-stop input holds stays until it is released.
        else if (GetCtrl() == MotionCmd::CtrlStopHard && ! IsHardStopFromEStop())
            SetCtrlStopHardNone();
    }
    interp->SetState(MotionCmd::StateIdle);
    ProcessImmediate();
    InputJogIdle();
}

void MotionEngine::StartingTurn()
{
    const bool accepted = ControllerStateInstance != nullptr && ControllerStateInstance->Snapshot().firmwareAccepted;
    auto fail = [&](const juce::String& why) {
        repeatCount = 0;
        SetState(EngineIdle);
        ShowAlertWindowAsync(false, Translation::Tr("Error"), why);
        if (CompletionFn cb = completionCallback.exchange(nullptr)) cb();
    };
    if (! accepted)
        return fail("Firmware version is not correct!");
    interp->SetState(MotionCmd::StateIdle);
    // Whatever an earlier run or a jog left in the ring must not reach this one.
    buffer.FreeUnread();
    buffer.Free(buffer.GetWriteIdx());
    juce::Thread::sleep(1);
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    int rc;
    while ((rc = in->PrescanLine()) == 0 && ! exitRequested) {}
    if (rc != -1 || exitRequested)
    {
        // The user must learn why the program cannot start, not only that.
        juce::String why = Translation::Tr("Error") + "!";
        if (rc != -1 && in->GetErrorText().isNotEmpty())
            why << "\n" << in->GetErrorText();
        return fail(why);
    }
    runStartTime = juce::Time::currentTimeMillis();
    SetState(EngineRunning);
    runModalKnown = true;
    runModalBefore = in->state.modal;
    runCycleBefore = in->state.cycle;
    in->state.journal.Begin();
    in->ResetLevels();
    if (in->exec.Cmd_Program_Begin() != 0)
    {
        in->exec.Cmd_Program_End(1);
        FinishRun(false);
        return;
    }
    if (! textRun && in->setup.firstLine == 0 && MotionEngineHostInstance != nullptr)
    {
        const juce::String script = MotionEngineHostInstance->GetCommandScript(CommandId::ProgramStart);
        if (script.isNotEmpty())
            in->exec.CreateTempSubFromText(script);
    }
}

void MotionEngine::FinishedTurn()
{
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        const int64_t now = juce::Time::currentTimeMillis();
        // A controller that is still working through its buffer (free places
        // coming back) is still moving the machine: a Stop or a program end
        // with more queued than a second's motion must not hand back the
        // controls, nor take the positions at rest, while it runs. The second
        // counts from its last progress, so one that never reports empty
        // still lets the run end.
        if (s.statusValid && s.bufferAvail > finishRoom)
        {
            finishRoom = s.bufferAvail;
            finishTime = now;
        }
        if (s.statusValid && ! s.bufferEmpty && now - finishTime <= 999)
        {
            juce::Thread::sleep(1);
            return;
        }
    }
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (positionsAtRestPending && in != nullptr)
    {
        // Where the machine came to rest, not where the lines read ahead
        // would have taken it (the _x and _machine_x parameters).
        bool changed = false;
        in->UpdateStatePositions(changed);
    }
    positionsAtRestPending = false;
    if (in != nullptr && in->GetErrorText().isNotEmpty())
        ShowAlertWindowAsync(false, Translation::Tr("Error"), in->GetErrorText());
    CompletionFn cb = completionCallback.exchange(nullptr);
    // An idle engine has an idle interpolator before anyone can start again,
    // and its last changes of the offsets published: whoever sees the
    // machine idle (an MDI line's end) reads them.
    interp->SetState(MotionCmd::StateIdle);
    PublishModal();
    SetState(EngineIdle);
    if (cb != nullptr)
        cb();
    // A jog's run has nobody to be told of its end: the commands follow it.
    else if (MotionEngineHostInstance != nullptr)
        MotionEngineHostInstance->RefreshCommands();
}
