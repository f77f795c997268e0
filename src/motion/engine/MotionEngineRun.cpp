// The running turn of the motion engine: stepping the interpolator, reacting
// to its states, synchronising with the controller, controller signals, code
// queued at a program pause, executing one program line, and the clean-up at
// the end of a run.
#include <cmath>
#include <cstdio>
#include <string>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Axis.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/state/MoveModes.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include "motion/engine/MotionInterpKin.h"
#include "motion/engine/MotionInterpTrivial.h"

namespace
{
const char* ErrorStateText(int32_t s)
{
    switch (s)
    {
        case MotionCmd::StateErrorZeroSpeed:    return "Can not move with zero speed.";
        case MotionCmd::StateErrorMachineLimit: return "Machine limit reached.";
        case MotionCmd::StateErrorSync:         return "Synchronization failed.";
        case MotionCmd::StateErrorConnection:   return "Connection with controller failed.";
        case MotionCmd::StateErrorNoPosition:   return "Can not move without initial position.";
        case MotionCmd::StateErrorProbe:        return "Probe was expected to trip.";
        default:                                return nullptr;
    }
}

bool ControllerBufferEmpty()
{
    return ControllerStateInstance == nullptr || ControllerStateInstance->IsBufferEmpty();
}

Interpreter::InterpCls& Interp()
{
    return *Interpreter::InterpreterInstance;
}

// After code inserted at a program pause has run, the program pauses again at
// the same place.
void QueuedCodeEnd(Interpreter::LineExecCls& exec)
{
    exec.Cmd_Pause(-1, false);
    if (MotionEngineInstance != nullptr)
        MotionEngineInstance->ClearQueuedCode();
}
}

void MotionEngine::RunningTurn()
{
    buffer.StorePending();
    if (alertPending && GetCtrl() >= MotionCmd::CtrlStopSoftBegin && GetState() == EngineRunning)
    {
        // A stop while the run waits on the program's message box (a tool
        // change's prompt) ends the run here: the lines after the box (the
        // tool change itself) must not run once it is answered, and the box
        // no longer asks anything.
        alertPending = false;
        if (MotionEngineHostInstance != nullptr)
            MotionEngineHostInstance->CloseWaitingAlert();
        FinishRun(false);
        return;
    }
    if ((dwellWait || dwellHold) && DwellTurn())
        return;
    if (waitInputBit != 0)
    {
        const uint16_t inputs = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot().inputs : 0;
        if (((inputs >> (waitInputBit - 1)) & 1) != 0 || GetCtrl() > MotionCmd::CtrlNone)
        {
            syncPending = true;
            waitInputBit = 0;
        }
    }
    if (! syncPending && ! alertPending)
    {
        if (waitInputBit == 0)
            ProcessImmediate();
        if (! syncPending && ! alertPending && waitInputBit == 0)
            StepLoop();
    }
    if (refusedRequest.isNotEmpty() && GetState() == EngineRunning)
    {
        ShowAlertWindowAsync(false, Translation::Tr("Error"), refusedRequest);
        refusedRequest.clear();
        FinishRun(false);
        return;
    }
    const int unread = buffer.GetUnread() + buffer.GetPending();
    if (ReactToInterpolator())
        return;
    if (syncPending && ! Synchronise())
        return;
    if (signalCode != 0 && ControllerBufferEmpty())
    {
        HandleSignal();
        return;
    }
    if (pauseReached)
        HandleQueuedText();
    if (positionsChanged)
    {
        positionsChanged = false;
        buffer.FreeUnread();
        Interp().exec.Cmd_Program_Begin();
        restartPending = true;
        if (jogRepause.exchange(false))
            Interp().exec.Cmd_Pause(-1, false);
    }
    if (unread == 0 && ! alertPending && waitInputBit == 0)
        ExecuteLine();
}

// While the controller dwells the machine is at rest, so a pause is confirmed
// at once (the dwell itself runs on; a resume before its end only clears the
// pause) and holds the run after the dwell until the resume; a stop ends the
// dwell, and the planner then ends the run from rest. True when the turn ends
// here.
bool MotionEngine::DwellTurn()
{
    const int32_t ctrl = GetCtrl();
    if (ctrl == MotionCmd::CtrlPauseBegin)
        dwellHold = SetCtrlPause() || dwellHold;
    else if (ctrl == MotionCmd::CtrlPauseEnd && dwellHold)
        dwellHold = ! SetCtrlPauseNone();
    else if (ctrl >= MotionCmd::CtrlStopSoftBegin)
    {
        dwellHold = false;
        if (dwellWait && ! dwellSkipped && ControllerStateInstance != nullptr)
        {
            ControllerStateInstance->SkipDwell();
            dwellSkipped = true;
        }
    }
    if (dwellWait)
    {
        // Near its end the controller is asked at once, so the run goes on
        // the moment the dwell is over.
        if (ControllerStateInstance != nullptr && dwells.NearEnd(ControllerState::NowMs()))
            ControllerStateInstance->UpdateNow();
        if (! ControllerBufferEmpty())
        {
            juce::Thread::sleep(1);
            return true;
        }
        dwellWait = dwellSkipped = false;
    }
    if (dwellHold)
    {
        juce::Thread::sleep(5);
        return true;
    }
    return false;
}

void MotionEngine::StepLoop()
{
    do
    {
        // Between two steps the interpreter is never inside a line.
        RunQueuedTasks();
        Step();
        if (GetState() == EngineDirect && (inputJogActive || mpgJogActive))
            InputJogKeepAlive();
    }
    while (interp->GetState() == MotionCmd::StateInterpolate && ! syncPending && ! alertPending
           && ! dwellWait && refusedRequest.isEmpty() && waitInputBit == 0 && immediatePending == 0
           && ! exitRequested);
}

void MotionEngine::Step()
{
    const int32_t s = interp->GetState();
    if (restartPending && s == MotionCmd::StateIdle)
    {
        syncPending = true;
        restartPending = false;
        TakeCtrlAbort();
    }
    else if (restartPending && s == MotionCmd::StateRead)
    {
        syncPending = true;
        restartPending = false;
        interp->SetState(MotionCmd::StateIdle);
    }
    HandOverPlannerSettings();
    interp->SwitchState();
}

void MotionEngine::FinishRun(bool keepRepeat)
{
    if (! keepRepeat)
        repeatCount = 0;
    if (GetState() != EngineDirect)
        endedEarly = true;
    interp->SetState(MotionCmd::StateFinish);
    SetState(EngineFinishing);
}

// True when the turn ends here.
bool MotionEngine::ReactToInterpolator()
{
    const int32_t s = interp->GetState();
    switch (s)
    {
        case MotionCmd::StateSignalUnexpected:
            if (GetState() != EngineDirect)
                ShowAlertWindowAsync(false, Translation::Tr("Error"), "Signal received but not expected.");
            FinishRun(false);
            return false;
        case MotionCmd::StateSignal:
            if (signalCode == 0)
            {
                if (! ControllerBufferEmpty())
                {
                    juce::Thread::sleep(1);
                    return true;
                }
                const uint32_t code = TakeCtrlAbort();
                signalCode = code != 0 ? (int32_t) code : -1;
                syncPending = true;
            }
            return false;
        case MotionCmd::StatePaused:
            // A jog's own run has nothing to go on with after a Pause: it
            // ends at rest, whether or not its planner had read all of it.
            if (GetState() == EngineDirect)
            {
                FinishRun(false);
                return false;
            }
            juce::Thread::sleep(5);
            return false;
        case MotionCmd::StateStopSoft:
        case MotionCmd::StateStopHard:
            // An emergency stop the controller raised (its input, not the
            // operator's command) ended a run that had not done its work: an
            // error with its reason, never a run that looks done.
            if (s == MotionCmd::StateStopHard && EStopRaisedByController())
                ShowAlertWindowAsync(false, Translation::Tr("Error"), EStopByControllerText());
            // A stopped run is no pass that ended: the passes still to come
            // must not start after a stop or an emergency stop.
            FinishRun(false);
            return false;
        case MotionCmd::StateFinish:
            Cleanup();
            return true;
        default:
            if (const char* text = ErrorStateText(s))
            {
                if (positionOutOfRange.exchange(false) && s == MotionCmd::StateErrorConnection)
                    text = "Position out of the controller's range.";
                int line = -1;
                const juce::String message = s == MotionCmd::StateErrorMachineLimit ? MachineLimitText(line)
                                             : s == MotionCmd::StateErrorSync        ? SyncFailedText()
                                                                                     : juce::String(text);
                // A controller that went away shows as a failed output; the
                // connection check reports it once as a disconnection.
                if (s != MotionCmd::StateErrorConnection || ! ControllerLost(runOpenTime))
                    ShowAlertWindowAsync(false, Translation::Tr("Error"),
                                         s == MotionCmd::StateErrorProbe && homingSearch.isNotEmpty() ? HomeSwitchNotFound() : message);
                if (line >= 0) failedLine = line;
                FinishRun(false);
            }
            return false;
    }
}

bool MotionEngine::EStopRaisedByController()
{
    return IsHardStopFromEStop() && ControllerStateInstance != nullptr && !ControllerStateInstance->EStopAskedByProgram();
}

juce::String MotionEngine::EStopByControllerText()
{
    return Translation::Tr("Emergency stop raised by the controller (its emergency-stop input): the run was ended "
                           "before its end.");
}

// A homing move goes no further than its switch can lie from where it began
// (the span between the axis's limits and the switch hysteresis beyond
// each): ending there untripped, it has searched the whole axis.
juce::String MotionEngine::HomeSwitchNotFound() const
{
    return Translation::Tr("Home switch %s not found: the homing move searched as far as the switch can be, "
                           "and it did not trip. Check the switch, its input and the homing direction.")
        .replace("%s", homingSearch);
}

// False when the turn ends here (the controller has not drained yet).
bool MotionEngine::Synchronise()
{
    if (! ControllerBufferEmpty())
    {
        juce::Thread::sleep(1);
        return false;
    }
    if (GetState() != EngineDirect && probeKind <= 0)
    {
        bool changed = false;
        Interp().UpdateStatePositions(changed);
        positionsChanged = changed;
    }
    else
        positionsChanged = false;
    restartPending = false;
    syncPending = false;
    return true;
}

void MotionEngine::Restart()
{
    positionsChanged = false;
    interp->SetState(MotionCmd::StateIdle);
    SetState(EngineRunning);
    buffer.FreeUnread();
    Interp().exec.Cmd_Program_Begin();
    restartPending = true;
}

void MotionEngine::HandleSignal()
{
    auto finishHere = [&] {
        positionsChanged = false;
        restartPending = false;
        endedEarly = true;
        interp->SetState(MotionCmd::StateFinish);
        SetState(EngineFinishing);
    };
    switch (signalCode)
    {
        case 122: Restart(); break;
        case 201: RecordProbeResult(true); Restart(); break;
        case 102:
            Restart();
            Interp().exec.Cmd_Pause(Interp().state.GetLineNumber(), false);
            break;
        case -1:
            if (probeKind == 3 || probeKind == 5) { RecordProbeResult(false); Restart(); }
            else if (probeKind >= 1 && probeKind <= 4)
            {
                interp->SetState(MotionCmd::StateErrorProbe);
                SetState(EngineFinishing);
            }
            else finishHere();
            break;
        default: finishHere(); break;
    }
    signalCode = 0;
    probeKind = 0;
}

void MotionEngine::RecordProbeResult(bool allZeroWhenNotProbed)
{
    if (ControllerStateInstance == nullptr)
        return;
    ControllerStateInstance->SetProbeFromMachine();
    if (probeFile == nullptr)
        return;
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    std::string line;
    char number[400];
    for (double v : s.probePos)
    {
        if (! std::isfinite(v) || std::fabs(v) < 1e-7 || (allZeroWhenNotProbed && ! s.probed))
            v = 0;
        std::snprintf(number, sizeof number, "%lf ", v);
        line += number;
    }
    if (! s.probed)
        line += ";INVALID";
    WriteDataFile(probeFile, probeFileName, (line + "\n").c_str());
}

void MotionEngine::HandleQueuedText()
{
    if (interp->GetState() == MotionCmd::StateProgramPause && ControllerBufferEmpty())
    {
        juce::Thread::sleep(1);
        std::lock_guard<std::recursive_mutex> q(queueLock);
        if (queuedText.isNotEmpty())
        {
            if (textRun)
                queuedText.clear();
            else
            {
                // The interpreter wraps the text as a temporary subroutine
                // between two lines; its end pauses the program again.
                Interpreter::LineExecCls& exec = Interp().exec;
                InterpState& st = Interp().state;
                const ModalState before = st.modal;
                const CannedCycleState cycle = st.cycle;
                const bool giveBack = queuedGivesBackMotion;
                if (SubRecord* sub = exec.CreateTempSubFromText(queuedText))
                {
                    sub->endCallback = [&exec, &st, before, cycle, giveBack] {
                        if (giveBack)
                            GiveBackMoveModes(st, before, cycle);
                        QueuedCodeEnd(exec);
                    };
                    insertedCodeRuns = true;
                }
                queuedText.clear();
                queuedGivesBackMotion = false;
            }
            SetCtrlPauseEnd();
        }
    }
    if (interp->GetState() != MotionCmd::StateProgramPause)
        pauseReached = false;
}

void MotionEngine::ExecuteLine()
{
    if (GetState() == EngineDirect)
    {
        // The direct move is complete once nothing is left to read and the
        // planner has stopped producing points (a jog still held goes on).
        if (interp->GetState() != MotionCmd::StateInterpolate)
        {
            interp->SetState(MotionCmd::StateFinish);
            SetState(EngineFinishing);
        }
        return;
    }
    const int32_t s = interp->GetState();
    if ((s != MotionCmd::StateIdle && s != MotionCmd::StateRead) || restartPending || GetState() != EngineRunning
        || StopPointUnsent())
        return;
    if (ReturnToPause())
        return;
    const int r = Interp().ProcessLine();
    if (r == 0)
        return;
    const InterpError& e = Interp().error;
    if (r != -1 && ! textRun.load() && e.textName.empty() && e.lineNumber >= 0)
        failedLine = e.lineNumber;
    Interp().exec.Cmd_Program_End(r);
    // The end of the text lets the End record run out through the planner;
    // any other result stops the run here, so a line the interpreter refused
    // never leaves the run waiting for an End record that was not emitted.
    if (r != -1)
        FinishRun(false);
    else
        buffer.FlushHeld();
}

// A stop point the planner has read but not yet handed to the controller
// (after a resume the planner reads again from where it came to rest, with
// nothing left unread). The synchronisation at such a record takes the
// machine's position as the interpreter's: a line executed before it would
// be taken for a change of position, and its records dropped.
bool MotionEngine::StopPointUnsent() const
{
    const int size = buffer.GetSize();
    if (size == 0)
        return false;
    const int last = (buffer.GetReadIdx() - 1 + size) % size;
    const MotionCmd::Data* r = buffer.Peek(last);
    return r != nullptr && (r->IsSpeedZero() || r->type == MotionCmd::End) && lastOutputSlot != last;
}

void MotionEngine::Cleanup()
{
    // Taken before anything more goes to the controller, whose end and
    // last requests make it forget the record it executed.
    if (endedEarly)
    {
        RestoreModalAfterEarlyEnd();
        positionsAtRestPending = ! textRun.load();
    }
    else if (runModalKnown && textRun.load() && textGivesBackMotion.load() && Interpreter::InterpreterInstance != nullptr)
        GiveBackMoveModes(Interp().state, runModalBefore, runCycleBefore);
    textGivesBackMotion = false;
    runModalKnown = false;
    // A run that reached its end executed every line it ran.
    if (Interpreter::InterpreterInstance != nullptr)
        Interp().state.journal.End();
    // Still part of the program the controller is given, before its end.
    if (endedEarly)
        SwitchOffAfterEarlyEnd();
    if (ControllerStateInstance != nullptr)
    {
        ControllerStateInstance->End();
        ControllerStateInstance->DiscardPending();
    }
    if (Interpreter::InterpreterInstance != nullptr)
        Interp().exec.Cmd_Clear();
    buffer.FreeUnread();
    buffer.Free(buffer.GetWriteIdx());
    alertPending = false;
    waitInputBit = 0;
    ClearImmediate();
    TakeCtrlAbort();
    ClearPauseAndSoftStop();
    ResetRun();
    finishTime = juce::Time::currentTimeMillis();
    finishRoom = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot().bufferAvail : 0;
    if (repeatCount > 0)
        --repeatCount;
    SetState(EngineFinished);
}

// "Machine limit reached." followed by the axis (or the motor, where the
// motor-space planner stopped on a motor's own limit) and the limit it would
// have crossed and the program line that asked for it, as far as the planner
// knows them (a planner of another kind, registered from outside, tells
// neither).
juce::String MotionEngine::MachineLimitText(int& line) const
{
    juce::String text = "Machine limit reached.";
    int axis = -1, side = 0;
    line = -1;
    bool motor = false;
    const MotionInterp* planner = interp;
    if (const auto* trivial = dynamic_cast<const MotionInterpTrivial*>(planner))
    {
        const Backlash& b = trivial->Planner().backlash;
        axis = b.limitAxis;
        side = b.limitSide;
        line = b.limitLine;
    }
    else if (const auto* kin = dynamic_cast<const MotionInterpKin*>(planner))
    {
        const Interpolator_v2::LimitStop stop = kin->Planner().GetLimitStop();
        axis = stop.axis;
        side = stop.side;
        line = stop.line;
        // Behind a kinematics a motor is no axis: its limits are the motor's.
        motor = stop.motor;
    }
    if (axis >= 0 && axis < 9)
    {
        text << (motor ? " Motor " : " Axis ") << Axis::LetterText(axis);
        if (side != 0) text << (side < 0 ? ", negative limit" : ", positive limit");
        text << ".";
    }
    // A code text's lines are not the program's.
    if (textRun.load())
        line = -1;
    if (line >= 0)
        text << " Program line " << (line + 1) << ".";
    return text;
}

// "Synchronization failed." followed by the reason, when the planner knows
// one: a rigid tap that stood still because the spindle did not turn.
juce::String MotionEngine::SyncFailedText() const
{
    juce::String text = "Synchronization failed.";
    const auto* trivial = dynamic_cast<const MotionInterpTrivial*>(static_cast<MotionInterp*>(interp));
    if (trivial == nullptr || trivial->Planner().syncFailure != SyncFailure::SpindleStill)
        return text;
    const Interpolator_v1& p = trivial->Planner();
    const int line = p.syncFailureLine;
    const juce::String where = line >= 0 && ! textRun.load()
                                   ? Translation::Tr("The rigid tap (G33.1) of program line %d").replace("%d", juce::String(line + 1))
                                   : Translation::Tr("The rigid tap (G33.1)");
    text << " " << Translation::Tr("%s waited %t s without moving: the spindle is not turning. "
                                   "Start the spindle (M3 or M4) before the tap.")
                       .replace("%s", where)
                       .replace("%t", juce::String(p.syncFailureWait, 1));
    return text;
}
