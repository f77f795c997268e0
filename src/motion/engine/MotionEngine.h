#pragma once
// The motion engine: the thread ("MotionEngine", highest priority) that runs
// the program-wide interpreter over the loaded program or a code text, keeps
// the records it emits in the ring buffer, steps the interpolator, sends every
// planned record to the controller (InterpolatorOutput) and reacts to the
// interpolator's states: pauses, stops, controller signals, errors and the
// end of a run. It also holds the control words (MotionCtrl), the immediate
// records and the jog state.
//
// Run states: EngineIdle -> EngineStarting (Start) -> EngineRunning ->
// EngineFinishing -> EngineFinished (waiting for the controller to drain) ->
// EngineIdle; EngineDirect is a jog or step jog outside a program.
//
// Every accepted run ends with exactly one call of its completion callback,
// and every refusal or abort (start while running, firmware not accepted,
// interpreter set-up failure, failed pre-scan, disconnection) shows one alert
// and calls the callback once.
//
// Threads and locks: the loop, the interpreter, the ring buffer, the
// interpolator and the output run on the engine thread. Start, RunCode,
// CanRunCode, the control-word setters, PushImmediate and the jog requests
// come from other threads. Lock order: queueLock, then startLock; jogLock,
// then startLock, then the control-word lock. immediateLock is held only to
// add or take records, never across a call into the controller. GetState,
// GetInterpolatorState and the words are read without locks (single words).
//
// A run, jog or immediate record belongs to the controller that was open
// when it was accepted (its open time); its output goes to that controller
// only, whether or not the loop has had a turn since it opened.
//
// Ownership: the engine owns its buffer, the immediate records and an
// interpolator it created; a registered interpolator stays its owner's.
// The destructor and RegisterInterpolator stop the thread first and touch
// nothing the thread uses before it has ended.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <juce_core/juce_core.h>
#include "core/AxisVec.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/state/CannedCycleState.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "motion/engine/ModalTrail.h"
struct PlannerSettings;
#include "interpreter/store/LineListCls.h"
#include "interpreter/ports/MotionBufferView.h"
#include "motion/engine/DwellAllowance.h"
#include "motion/engine/MotionBuffer.h"
#include "motion/engine/MotionInterp.h"
#include "record/MotionCtrl.h"

struct InterpSetup;
class ControllerState;
namespace Interpreter { class InterpCls; struct RecordPart; }
struct ControllerStatus;

class MotionEngine : public juce::Thread, public MotionCtrl
{
public:
    using CompletionFn = void (*)();
    enum EngineState : int32_t
    {
        EngineIdle = 0, EngineStarting = 1, EngineDirect = 2,
        EngineRunning = 3, EngineFinishing = 4, EngineFinished = 5
    };

    /// Sizes the buffer from motionEngineBuffer, creates the built-in
    /// interpolator and starts the thread.
    MotionEngine();
    ~MotionEngine() override;
    /// Stops the thread (bounded by the loop's own waits; see StopLoop). The
    /// shut-down sequence halts the engine before it clears the program-wide
    /// pointers and deletes it.
    void Halt() { StopLoop(); }

    // ---- runs (any thread)
    /// Starts the program store (empty text) or `text`; false when refused
    /// (alert shown and `callback` called once).
    bool Start(CompletionFn callback, int firstLine, int lastLine, int runCount, const juce::String& text);
    /// Runs `text` now, or queues it while a program stands at a program pause.
    /// With `givesBackMotion` the modes a move goes by (GiveBackMoveModes:
    /// the motion mode, the distance modes, the feed mode, the feed and the
    /// canned cycle) that the text found are in force again when it ends (a
    /// command's script: the next line of bare axis words moves as it would
    /// have before the command). Without it (an MDI line) the text keeps
    /// what it set, as a program's own lines do.
    bool RunCode(const juce::String& text, CompletionFn callback, bool givesBackMotion = false);
    bool CanRunCode();
    void ClearQueuedCode();
    int32_t GetState() const { return state.load(std::memory_order_acquire); }
    bool IsEngineActive() const override { return GetState() != EngineIdle; }
    void WhileLineWaits() override;
    void SetState(int32_t s) { state.store(s, std::memory_order_release); }
    int32_t GetInterpolatorState() const;
    MotionBuffer& GetBuffer() { return buffer; }
    /// The interpreter's view of the ring (the line of a slot, for _line);
    /// the start-up sequence installs it (MotionBufferView::Install) and
    /// removes it before the engine is deleted. Any thread.
    MotionBufferView& GetBufferView() { return bufferView; }
    /// The run count left; the start command starts the next pass while above 0.
    int32_t GetRunKind() const { return repeatCount.load(); }
    void ResetRun();

    /// The interpreter's motion consumer (user pointer: the engine).
    static bool MotionCallback(void* user, MotionCmd::Data* record);
    /// The run options of a machine run, as the start command gives them.
    static void SetMachineRunOptions(InterpSetup& setup);

    // ---- alerts
    /// Shows an alert through the host (or logs it without one).
    void ShowAlertWindowAsync(bool information, const juce::String& title, const juce::String& text);
    /// The host's answer when the operator closed an alert.
    void AlertClosed();

    // ---- interpolator (not from the engine thread)
    void RegisterInterpolator(MotionInterp* p);
    MotionInterp* GetInterpolator() { return interp; }

    // ---- output to the controller (engine thread)
    bool InterpolatorOutput(int slot, MotionCmd::Data* record, const double* positions, bool backlashOnly);
    static bool InterpolatorOutputCB(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly);
    /// Points (move records) handed to the controller since construction.
    int64_t GetPointCount() const { return pointCount.load(std::memory_order_relaxed); }
    /// Turns of the engine loop since construction (for the benchmarks).
    int64_t GetTurnCount() const { return turnCount.load(std::memory_order_relaxed); }

    // ---- immediate records
    /// Takes a heap record; deleted at once unless an accepted controller is
    /// open. An accepted record goes to the controller it was accepted on,
    /// even when the loop has not had a turn since that controller opened;
    /// should that controller be gone by then, the record is dropped with the
    /// disconnection alert.
    void PushImmediate(MotionCmd::Data* record);
    void ProcessImmediate();
    void ClearImmediate();

    // ---- jogging (any thread)
    bool Jog(int32_t bits, double speed);
    bool JogStep(int32_t bits, double distance, double speed);
    bool StartJog(int32_t bits);
    void JogKeepAlive();
    int32_t GetJogDir(double* speed);
    void ClearJogStepHold() { stepHold = false; }
    /// Why a jog asked for now would not move the machine, as a text for the
    /// operator (English, to be translated); null when it would start (or a
    /// jog or step jog of the operator's is running already). Read without
    /// locks, so a moment's answer.
    const char* JogRefusal() const;
    /// A hard stop ends the running jog: its direction is forgotten, and a
    /// jog held through the stop does not move again until it is released
    /// (a Jog with no axes) and asked for anew. Any thread; never waits for
    /// the engine. A pause or a soft stop asked for during a jog does the
    /// same (the planner brakes the jog to rest).
    void DropJogForStop();
    /// The input jog bindings are rebuilt on the next idle turn.
    void ReloadInputMap() { reloadInputMap = true; }

    /// One controller input bound to a jog command.
    struct InputJogBinding
    {
        int32_t commandId = 0;
        uint32_t inputMask = 0;   ///< the inputs (four banks of eight) that trigger it
        int32_t jogBits = 0;
        bool step = false;
    };
    /// The jog of a held jog command (CommandId::IsHeldJog); false for other ids.
    static bool JogOfCommand(int commandId, int32_t& bits, bool& step);
    /// The input mask of a binding value (bank flag plus input number).
    static uint32_t InputMaskOf(int bindingValue);
    /// The controller's jog word as inputs of the 32-input word; 0 when none.
    static uint32_t JogInputsOf(uint16_t jogWord);
    /// Jog speed (units per second) from the potentiometer value 0..1023.
    static double PotSpeed(int pot);

    // ---- speed overrides (any thread; the planner reads them every step)
    static void SetFeedOverride(double factor);
    static void SetTraverseOverride(double factor);

    /// How long a controller that makes no room may keep the engine waiting
    /// before the run is given up as a lost connection (dwells the engine
    /// handed over come on top). Tests shorten it; any thread.
    void SetRoomWaitBound(int ms) { roomWaitBoundMs.store(ms < 0 ? 0 : ms); }
    static constexpr int defaultRoomWaitBoundMs = 5000;

    /// The engine thread's exit request, for bounded waits inside the loop.
    const std::atomic<bool>* ExitFlag() const { return &exitRequested; }

    // ---- work on the engine thread (MotionEngineTasks.cpp; any thread)
    /// Runs `task` on the engine thread between two turns, where the
    /// interpreter is never inside a line; at once on the calling thread when
    /// that is the engine thread or the engine thread does not run. Also
    /// served while the engine waits for room in the controller's buffer (a
    /// long dwell), which is outside a line too. Waits at
    /// most `timeoutMs`: false when the task had not run by then (it still
    /// runs, later, unless the thread ends first; with `withdrawLate` it is
    /// taken back instead and never runs, unless it had already begun, which
    /// counts as taken: the call then waits for its end). Tasks run in call
    /// order.
    bool RunOnEngineThread(std::function<void()> task, int timeoutMs, bool withdrawLate = false);
    /// The spindle or coolant switched by a record sent outside the ring
    /// (PushImmediate) is what the machine does from now on: `change` is made
    /// to the interpreter's modal state and to the states of the records
    /// already queued, so that the displays of the line being executed (and
    /// the commands that switch it again) see it at once, also at a pause.
    /// `change` may touch only the spindle and coolant. As RunOnEngineThread.
    bool ChangeOutputsNow(const std::function<void(ModalState&)>& change, int timeoutMs);

    // ---- the interpreter's modal state for other threads (any thread)
    /// The interpreter's modal values as the engine thread last left them.
    /// The engine thread changes them while it runs a program, a code text or
    /// a jog, so other threads read this copy and never the interpreter's own:
    /// it is taken when the engine is made, after every turn that was not
    /// idle and after work handed over through RunOnEngineThread. False (and
    /// `out` untouched) before the first copy.
    bool GetModalState(ModalState& out) const;
    /// Takes the copy GetModalState and the work readouts use from the
    /// interpreter now, for a thread that has just changed the interpreter
    /// while the engine is idle (its profile's files loaded, the G92 offset
    /// among them): the readouts and the pipe show the change from their
    /// first look, not from the engine's next run. Nothing while the engine
    /// runs.
    void TakeIdleInterpreterState();
    /// Grows whenever the machine's interpreter may have had its offsets,
    /// tool or transformation changed: a run, code text or jog came to its
    /// end, or the modal state or the transformation's matrix the engine
    /// publishes changed. Only ever grows; any thread.
    uint32_t GetInterpreterChangeCount() const { return interpreterChanges.load(std::memory_order_acquire); }
    /// A machine position in work coordinates as the work readouts show it,
    /// converted with the modal state of the record the controller executes
    /// (GetExecutingModalState: the published copy when the engine is idle)
    /// and the program transformation in force there: the copy of the
    /// interpreter's (its matrices follow the operator's changes within a
    /// turn, idle or not), or what it was before a line read ahead of the
    /// machine changed it. False (and `work` untouched) before the first copy.
    bool MachineToWork(const AxisVec& machine, AxisVec& work) const;
    /// A system parameter that holds a position or a mode (ParamLookup::
    /// FollowsExecutedLine) as the line the controller executes has it, the
    /// state the work readouts and the active codes show: the interpreter
    /// has its values of the lines it read ahead. `units` the modal units
    /// there. False when the engine is idle (the interpreter's own values
    /// are the machine's then), for any other slot, or with no status yet.
    bool ReadExecutedParam(int slot, double& value, int& units) const;
    /// The modal state of the line the controller executes (`executingSlot`,
    /// the slot its status reports): the state the interpreter had when it
    /// made that record, which the interpreter itself has long left behind
    /// while the planner and the controller work through its records. The
    /// live copy (GetModalState) when the engine is idle or the state is no
    /// longer kept. A code text's records reach the controller without their
    /// slots: for it, the record last handed to the controller counts.
    bool GetExecutingModalState(int executingSlot, ModalState& out) const;
    /// The program transformation as it was when the record the controller
    /// executes was made, when a line read since has changed it; false when
    /// none has (the live one is in force) or the engine is idle.
    bool GetExecutingTransform(int executingSlot, ProgramTransformSaved& out) const;
    /// The program line of the record the controller executes; -1 when none
    /// does: the engine is idle (the slot the controller reported last stays
    /// in its status after the run), a code text runs, or the slot is unknown.
    /// Of a merged feed line, the line whose share the machine is on.
    int GetExecutingLine(int executingSlot) const;
    /// The same for the slot and position of one controller status.
    int GetExecutingLine(const ControllerStatus& s) const;
    /// The program line (0-based) that the last run's error names, a line
    /// the machine never executed (a move beyond a travel limit, a line the
    /// interpreter refused, a request the controller cannot answer); -1 when
    /// it ended without one. Kept until the next start. Any thread.
    int GetFailedLine() const { return failedLine.load(std::memory_order_acquire); }

protected:
    void OnCtrlChanged() override;

private:
    void run() override;
    void StartLoop();
    void StopLoop();
    bool CheckConnection();
    void Disconnect();
    void IdleTurn();
    void StartingTurn();
    void FinishedTurn();
    void RunningTurn();
    void StepLoop();
public:
    /// The settings record the engine's planners plan with (eng_GetPlannerSettings).
    static PlannerSettings& PlannerRecord();
private:
    void Step();
    bool ReactToInterpolator();
    /// `line`: the program line it names (0-based), -1 when none.
    juce::String MachineLimitText(int& line) const;
    /// Whether the hard stop in force was raised by the controller's
    /// emergency stop without the program asking for one.
    bool EStopRaisedByController();
    static juce::String EStopByControllerText();
    juce::String SyncFailedText() const;
    bool Synchronise();
    void HandleSignal();
    void RecordProbeResult(bool allZeroWhenNotProbed);
    void HandleQueuedText();
    void Restart();
    void FinishRun(bool keepRepeat);
    void SwitchOffAfterEarlyEnd();
    void ExecuteLine();
    bool StopPointUnsent() const;
    bool DwellTurn();
    void Cleanup();
    void EndRun(bool alertInterpreterError);
    void ClearPauseAndSoftStop();
    bool OutputTransfer(int slot, const MotionCmd::Data& record);
    void Refused(int slot, const MotionCmd::Data& record);
    void ReleaseBehind(int slot);
    void CommentAction(const MotionCmd::Data& record);
    std::FILE* OpenDataFile(const MotionCmd::Data& record, const juce::String& name, bool append, juce::String& path);
    void WriteDataFile(std::FILE*& file, const juce::String& path, const char* text);
    /// The jog at a program pause (jogLock held, engine thread): the first one notes where
    /// the program stands, each its speed.
    void NotePauseForJog(const Interpreter::InterpCls& in, double speed);
    /// Posts a refresh of the commands when a jog starts its own run.
    static void RefreshCommandsForJog();
    /// A jog at a program pause (jogLock not held): emit runs on the engine
    /// thread once the pause has settled, after the pause is noted; then the
    /// pause ends. False when the run left the pause or did not settle
    /// within jogAtPauseWaitMs.
    bool EmitAtPause(double speed, const std::function<void(Interpreter::InterpCls&)>& emit);
    static constexpr int jogAtPauseWaitMs = 1000;
    /// Before the next line after a pause that jogs moved away from: the
    /// moves back to where the program paused. True when it emitted them
    /// (the line waits for the next turn). Engine thread.
    bool ReturnToPause();
    void RebuildInputBindings();
    void InputJogIdle();
    void InputJogKeepAlive();
    int32_t InputJogBits(uint32_t inputs, bool continuousOnly, bool* step) const;
    bool HandWheelJog(const struct ControllerStatus& s, int32_t& bits, int& position) const;
    void RunExternalProgram(const juce::String& text, bool wait);
    /// True when the controller that work was accepted on (its open time)
    /// is no longer the open one.
    static bool ControllerLost(int64_t acceptedOn);
    bool Output(int64_t acceptedOn, int slot, MotionCmd::Data* record, const double* positions, bool backlashOnly);
    void CloseFiles();
    void RunQueuedTasks();
    /// Before every planner step: the planners' settings record rebuilt when
    /// the settings may have changed (a task ran, or the planner is idle),
    /// else only the values the operator changes while a run goes on.
    void HandOverPlannerSettings();
    /// Copies the interpreter's modal state for GetModalState when it
    /// changed: the engine thread, or the constructing thread before it runs.
    void PublishModal();
    /// The transformation's part of PublishModal alone, for idle turns: the
    /// transformation guards itself, so it may be read while others change
    /// the interpreter. Engine thread.
    void PublishTransform();
    /// Whether the interpreter's transformation differs from the last copy;
    /// notes it as seen. PublishModal's and PublishTransform's alone.
    bool TransformChanged(const ProgramTransform& live);
    /// A hard stop has stopped the spindle and the coolant: the modal state
    /// the interpreter and the displays go by says so. Engine thread.
    void ClearOutputsAfterHardStop();
    /// The states the records in the ring were made under (MotionCallback).
    ModalTrail modalTrail;
    /// A run that ended early leaves the modal state of what the machine
    /// executed, never that of lines the interpreter had read ahead: a
    /// program's last executed record's (the state the run began with when
    /// none was), a code text's (a machine script, an MDI line) the state it
    /// began with. The tables, the parameters and the stored homes, of a
    /// program and a text alike, are as the lines up to the last executed
    /// record left them. Engine thread.
    void RestoreModalAfterEarlyEnd();
    /// The modal tag of the last record the machine executed, taken when a
    /// run ends: the record the controller reports once it holds nothing
    /// more (it has run out, or an emergency stop dropped the rest); while it
    /// still holds records it runs them out, so the record last handed to
    /// it. 0 when none. Engine thread.
    int64_t ExecutedTag();
    /// The tag of the record the controller executes, as the displays take
    /// it (GetExecutingModalState).
    int64_t ExecutingTag(int executingSlot) const;
    /// The machine position of a status read now (`s`) when the controller
    /// executes `slot`, else null.
    static const double* PositionWhileIn(int slot, ControllerStatus& s);
    /// The parts of a merged feed line as the buffer keeps them, each with
    /// the tag of its state and mark. Engine thread.
    std::shared_ptr<const MotionBuffer::Parts> MergedParts(const MotionCmd::Data& record,
                                                           const Interpreter::RecordPart* parts, int count);
    /// The message when a homing move ended without its switch tripping.
    juce::String HomeSwitchNotFound() const;
    mutable std::mutex modalLock;
    ModalState modalCopy {};                          ///< guarded by modalLock
    bool modalKnown = false;                          ///< guarded by modalLock
    ModalState modalSeen {};                          ///< the last copy, for PublishModal alone
    bool modalSeenValid = false;                      ///< for PublishModal alone
    ProgramTransform transformCopy;                   ///< its matrices guarded by modalLock
    Matrix4 transformSeen {};                         ///< the last copied forward matrix, for PublishModal alone
    bool transformSeenValid = false;                  ///< for PublishModal alone
    struct QueuedTask;
    std::mutex taskLock;
    std::vector<std::shared_ptr<QueuedTask>> tasks;   ///< guarded by taskLock
    std::atomic<bool> tasksQueued { false };          ///< spares the lock on every step
    std::atomic<bool> plannerSettingsStale { true };  ///< a settings change may have run

    std::recursive_mutex startLock;
    std::recursive_mutex queueLock;
    std::recursive_mutex immediateLock;
    std::recursive_mutex jogLock;

    std::atomic<int32_t> state { EngineIdle };
    MotionBuffer buffer;
    struct BufferLines : MotionBufferView
    {
        explicit BufferLines(MotionBuffer& b) : ring(b) {}
        int GetLineOfIndex(int index) override { return ring.GetLineOfIndex(index); }
        MotionBuffer& ring;
    } bufferView { buffer };
    int64_t lastOpenTime = 0;                ///< the controller the loop saw last (engine thread)
    int64_t lossSaidFor = 0;                 ///< the controller whose loss was told (engine thread)
    /// The controller a run or jog was accepted on; its output goes to that
    /// controller only. Written before the state leaves EngineIdle.
    std::atomic<int64_t> runOpenTime { 0 };
    std::atomic<CompletionFn> completionCallback { nullptr };
    int64_t finishTime = 0;                  ///< the run's cleanup, then the buffer's last progress (engine thread)
    int32_t finishRoom = 0;                  ///< the most free places seen since the cleanup (engine thread)
    int64_t runStartTime = 0;
    std::atomic<int32_t> repeatCount { 0 };
    juce::String queuedText;                 ///< guarded by queueLock
    bool queuedGivesBackMotion = false;      ///< guarded by queueLock
    Interpreter::LineListCls textStore;      ///< guarded by queueLock
    std::atomic<bool> textRun { false };     ///< a code text (or step jog) runs: slots go out as -1
    std::atomic<bool> alertPending { false };
    std::atomic<int32_t> waitInputBit { 0 };
    bool syncPending = false;
    bool positionsChanged = false;
    bool restartPending = false;
    std::atomic<bool> pauseReached { false };
    int32_t signalCode = 0;
    int32_t probeKind = 0;
    // A dwell handed to the controller: the planner is not stepped until the
    // controller has made it, so nothing waits behind it that a pause or a
    // stop would have to take back (engine thread).
    bool dwellWait = false;
    bool dwellHold = false;      ///< a pause confirmed during the dwell holds the run after it
    /// A request the controller cannot answer (a probe, an input read): the
    /// run ends with this text, and nothing more is sent (engine thread).
    juce::String refusedRequest;
    /// The run is ending before its program's end (a stop, an error): the
    /// clean-up switches spindle and coolant off (engine thread).
    bool endedEarly = false;
    /// The modal state a run began with (engine thread); valid while
    /// `runModalKnown`.
    ModalState runModalBefore {};
    CannedCycleState runCycleBefore {};
    bool runModalKnown = false;
    /// The running code text gives back the modes a move goes by that it
    /// found (RunCode's `givesBackMotion`).
    std::atomic<bool> textGivesBackMotion{ false };
    /// A program ended early: once the machine is at rest, the interpreter's
    /// positions are the machine's, not those of lines read ahead (engine
    /// thread).
    bool positionsAtRestPending = false;
    /// The direction of the last probing move handed to the controller when
    /// it was a homing move ("X-"), else empty: the message when a switch is
    /// not found names it (engine thread). `homingSlot` is that move's slot.
    juce::String homingSearch;
    int homingSlot = -1;
    bool dwellSkipped = false;   ///< a stop asked the controller to end its dwell
    /// The ring slot of the record last handed to the controller in a run
    /// (engine thread); -1 before the first.
    int lastOutputSlot = -1;
    /// The modal tag of the record last handed to the controller: what a
    /// code text executes, as its records reach the controller without slots.
    std::atomic<int64_t> lastSentTag { 0 };
    /// The modal tag of the first record of the run handed to the
    /// controller: a slot the controller reports from before the run (it
    /// has executed nothing of it) maps to an older one (engine thread).
    int64_t firstSentTag = 0;
    std::atomic<int> failedLine { -1 };   ///< GetFailedLine; written by the engine thread and Start
    /// The output refused a position the controller cannot count; the
    /// failed output is then reported as that.
    std::atomic<bool> positionOutOfRange { false };
    /// The interpolator; swapped only while the thread is stopped, but read
    /// by other threads (GetInterpolatorState), so the pointer is atomic.
    struct InterpHolder
    {
        std::atomic<MotionInterp*> p { nullptr };
        MotionInterp* operator->() const { return p.load(std::memory_order_acquire); }
        operator MotionInterp*() const { return p.load(std::memory_order_acquire); }
        InterpHolder& operator=(MotionInterp* q) { p.store(q, std::memory_order_release); return *this; }
    } interp;
    bool interpNotOwned = false;
    std::atomic<bool> exitRequested { false };
    std::atomic<int> roomWaitBoundMs { defaultRoomWaitBoundMs };
    DwellAllowance dwells;                   ///< engine thread
    std::atomic<int64_t> pointCount { 0 };
    std::atomic<int64_t> turnCount { 0 };
    std::atomic<uint32_t> interpreterChanges { 0 };

    // output (engine thread)
    std::FILE* logFile = nullptr;
    std::FILE* probeFile = nullptr;
    juce::String logFileName, probeFileName;   ///< for the message when a write fails
    juce::String statusMessage;

    // immediate records
    struct ImmediateRecord
    {
        MotionCmd::Data* record;   ///< owned
        int64_t openTime;          ///< the controller it was accepted on
    };
    std::vector<ImmediateRecord> immediateList;  ///< guarded by immediateLock
    std::atomic<int32_t> immediatePending { 0 };

    // jog state (jogLock)
    std::atomic<int32_t> jogBits { 0 };
    double jogSpeed = 0;
    uint32_t jogKeepAlive = 0;
    std::atomic<bool> jogRepause { false };
    /// A jog at a program pause leaves the machine elsewhere than where the
    /// program stands: before the program goes on, the machine goes back to
    /// where it paused (ReturnToPause), so that no line after the pause runs
    /// from where the jog left it. Guarded by jogLock; a jog notes it with
    /// startLock held too, so a Start (which holds startLock, never jogLock)
    /// may forget a way back left from the last run by its flag alone.
    struct PauseReturn
    {
        AxisVec machine;      ///< where the program paused (machine coordinates)
        double speed = 0;     ///< the jog's speed (units per second)
    } pauseReturn;
    std::atomic<bool> pauseReturnPending { false };
    /// Code the operator ran at a program pause runs (as a temporary
    /// subroutine): its lines run where the operator asked, with no return.
    std::atomic<bool> insertedCodeRuns { false };
    std::atomic<bool> directRun { false };  ///< the run now or last was a jog outside a program (EngineDirect)
    std::atomic<bool> stepHold { false };
    /// Set by a stop or pause that ended a jog, cleared by Jog(0) (the keys,
    /// buttons or inputs released). Stored before `jogBits` is cleared and
    /// read after it is set, so no jog request slips past a stop.
    std::atomic<bool> jogReleaseNeeded { false };
    std::atomic<bool> reloadInputMap { true };
    std::atomic<bool> inputJogActive { false };
    std::atomic<bool> mpgJogActive { false };
    std::vector<InputJogBinding> inputBindings;   ///< engine thread only
};
