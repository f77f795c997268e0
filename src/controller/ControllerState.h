#pragma once
// The program-wide controller-state object (ControllerStateInstance): owns the
// current controller, forwards every request to it under one mutex, and holds
// the last status the controller read back.
//
// Threads and locks:
// - `mutex` (recursive) guards the current controller and every call
//   into it. It is taken by every operation below except the readers, from the
//   message thread (open, close, emergency stop), the motion-engine thread
//   (update, records, end of a run) and the firmware-update thread. Lock order:
//   the engine's immediate-record lock, then this mutex, then the control-word
//   lock (MotionCtrl).
// - The status has two copies. Controllers write the working copy
//   (Working()) while they hold the mutex; when the outermost operation ends it
//   is published whole, without a lock (PublishedStatus), as the snapshot that
//   every other reader gets from Snapshot(). A reader therefore never sees half
//   of an update. The few values the engine polls per point are also published
//   as atomics (GetBufferAvail, GetOpenTime, IsConnected, IsBufferEmpty).
// - An emergency stop is never queued behind a slow exchange: it sets a flag
//   that cuts any exchange in progress short (ControllerDevice::urgent); when
//   the mutex stays busy, EmergencyStop raises the hard-stop control word at
//   once and leaves the request to the holder, which sends it the moment its
//   exchange gives up, before it releases the mutex. Until the controller has
//   done it (for an engaged stop: until its status reports the stop), the
//   stop goes out again, every `estopRetryMs`, ahead of every other request,
//   at each take of the mutex (the engine takes it every turn); also to a
//   controller given up (ControllerBase::CanStopWhenLost), which may still
//   move.
// - A close or an open asked for is not queued behind a slow exchange either:
//   while it waits for the mutex, the exchange in progress gives up as it
//   does for an emergency stop (GiveWayCount), so it waits for one slice of
//   an exchange, not for a silent controller's whole retry series.
//
// Results: forwarders return the controller's result (non-zero = done), or 0
// when there is no open controller. Open reports success only through
// `connected`; a failure text is kept for GetOpenError().
#include "controller/ControllerBase.h"
#include "controller/ControllerStatus.h"
#include "controller/PublishedStatus.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ControllerStateView;

class ControllerState
{
public:
    static constexpr int axes = ControllerBase::axes;
    /// Connection types of the controller list.
    enum ConnectionType : int32_t { Simulation = 0, Usb = 1, Network = 4097, PoKeysUsb = 17, PoKeysNetwork = 4113 };
    static constexpr int32_t requiredFirmware = 20180110;

    ControllerState();
    /// Closes the controller (its thread, if any, has stopped when this returns).
    ~ControllerState();
    ControllerState(const ControllerState&) = delete;
    ControllerState& operator=(const ControllerState&) = delete;

    // ---- Opening and closing (message thread; any thread may, under the mutex)

    /// Closes the current controller, then creates one with the factory and
    /// opens it. `flag` is accepted and not used.
    void Open(int32_t connectionType, int32_t modelCode, int32_t serial,
              const std::string& ipAddress, int32_t port, int32_t flag);
    /// Open with the controller the settings name as primary
    /// (`connectionPrimaryDevice`: type in the high 16 bits, model in the low
    /// 16; `connectionPrimarySerial`, `connectionPrimaryIP`, `connectionPrimaryPort`).
    void OpenSaved();
    /// An IPv4 address kept as an integer with the first octet in the lowest
    /// byte, as the settings keep it, in dotted form.
    static std::string IpText(uint32_t address);
    /// The same as Open for a controller made by the caller (test tools).
    void OpenWith(std::unique_ptr<ControllerBase> controller);
    /// OpenWith, unless another open or close was asked for since
    /// GetOpenCount() read `opensSeen` (that choice holds): then `controller`
    /// is dropped unopened and the result is false. Any thread.
    bool OpenWithIf(std::unique_ptr<ControllerBase> controller, uint64_t opensSeen);
    /// Resets the state and deletes the current controller.
    void Close();
    /// How many opens and closes were asked for so far: a caller that
    /// prepared a controller aside sees whether another was chosen meanwhile.
    uint64_t GetOpenCount() const { return openCount.load(std::memory_order_acquire); }
    /// Why the last Open left the state unconnected; empty after a success.
    std::string GetOpenError() const;

    /// The factory: a controller for the connection type, or null with `why`
    /// set. Simulation and the PoKeys types give the simulator; the maker's
    /// own controller on USB (any of its four models) or the network gives
    /// ControllerVantrello; `ipAddress` is dotted IPv4 text.
    static std::unique_ptr<ControllerBase> CreateController(ControllerState& state,
        int32_t connectionType, int32_t modelCode, int32_t serial,
        const std::string& ipAddress, int32_t port, std::string& why);

    // ---- Polling (motion-engine thread, and machine_Update)

    /// Polls the open controller when its last exchange is over 100 ms old;
    /// resets the state when none is open. A controller given up that
    /// answers again (ControllerBase::AnswersAgain) is opened anew here.
    void Update();
    /// The same with period 0.
    void UpdateNow();

    enum class Room { Available, Closed, Stopped, Exiting, TimedOut };
    /// Waits, polling the controller each millisecond, until it has buffer
    /// room. Gives up when the controller is closed or was reopened (its
    /// `openTime` no longer equals `openTimeAtStart`), when the control word
    /// asks for a hard stop, when `exitRequested` is set, or after `timeoutMs`.
    /// Holds the mutex only for each poll, never across the wait; between two
    /// polls it calls `whileWaiting` when given (the caller's own errands).
    Room WaitForRoom(int64_t openTimeAtStart, int64_t timeoutMs, const std::atomic<bool>* exitRequested,
                     const std::function<void()>& whileWaiting = {});

    /// The device of a hardware controller, or null. The caller uses it only
    /// while it holds GetMutex().
    ControllerDevice* GetDevice();

    // ---- Forwarders (one per request kind; see ControllerBase for arguments)

    int32_t Configure();
    int32_t RawPacket(const uint8_t* request, int32_t length, uint8_t* reply, int32_t replyCapacity);
    int32_t SendMarker(int32_t slot);
    /// Emergency stop on or off; see the header comment for a busy mutex.
    /// Returns 1 when the controller has done it or the request was handed
    /// to the exchange in progress; 0 without an open controller or while
    /// the controller has not done it yet (it is sent again).
    int32_t EmergencyStop(bool on);
    /// Whether the program's own emergency stop (EmergencyStop(true)) is the
    /// last one asked for: an emergency stop the controller reports without
    /// it was raised by the controller itself. Any thread.
    bool EStopAskedByProgram() const { return estopAsked.load(std::memory_order_acquire); }
    /// The emergency stop as the window and the pipe report it. With a
    /// controller open, or one given up (it may still move), the program's
    /// own stop counts only once the controller has confirmed it; a hard stop
    /// the program did not ask for (the controller's e-stop input) counts as
    /// the control word shows it. With no controller at all, the program's
    /// stop holds (latched for the next one) or the control word's hard
    /// stop. Any thread.
    bool IsEStopEngaged() const;
    /// The last request (on or off) is not done by the open controller yet.
    bool IsEStopWaiting() const { return estopWaiting.load(std::memory_order_acquire); }
    /// Whether a controller is being connected beside the window (searched
    /// for, reset, opened): one the program's stop is meant for, which may
    /// still move. Until it has confirmed a stop given meanwhile, the stop
    /// does not count as engaged, and the log and the status line say that
    /// it is not confirmed. Any thread.
    void SetAwaited(bool awaited);
    /// The same as a flag a device watches (ControllerDevice::urgent).
    const std::atomic<bool>& EStopWaitingFlag() const { return estopWaiting; }
    /// How many callers wait for the mutex to close or replace the controller;
    /// a device watches it (ControllerDevice::giveWay) and gives its exchange
    /// up meanwhile, so that a close never waits out a silent controller.
    const std::atomic<int>& GiveWayCount() const { return giveWay; }
    /// The pace at which an emergency stop not yet done is sent again, and how
    /// long the controller may take to confirm an engaged one before the log
    /// and the status line say that it has not.
    static constexpr int64_t estopRetryMs = 10, estopConfirmBoundMs = 500;  // the texts say 0.5 s
    int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode);
    int32_t End();
    int32_t Flush(int32_t slot);
    int32_t DiscardPending();
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                      uint8_t flags, float velocity, float acceleration);
    int32_t MoveBacklash(int32_t slot, const int16_t backlash[axes]);
    int32_t SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes]);
    int32_t Probe(int32_t slot, int32_t probeKind);
    int32_t Delay(int32_t slot, double seconds);
    int32_t SkipDwell();
    int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed);
    int32_t SpindleCmd(int32_t slot, int32_t command, bool immediate);
    int32_t Output(int32_t slot, int32_t pin, int32_t value, bool immediate);
    int32_t OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty);
    int32_t ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length);
    int32_t TXOut(int32_t slot, const uint8_t* data, int32_t length);
    int32_t I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length, int32_t resultParam, int32_t readMode);
    int32_t Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode);
    int32_t ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode);
    int32_t Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode);
    int32_t THC(int32_t slot, bool on);

    /// Forgets the last probe capture (probePos NaN, probed false) before a
    /// probe request.
    void ClearProbe();
    /// When no probe capture is held, takes the current machine position as
    /// the probe position (a probe that did not trip reports where it stopped).
    void SetProbeFromMachine();

    // ---- For controllers (with the mutex held)

    /// The working status; write only while holding the mutex.
    ControllerStatus& Working() { return working; }
    /// Resets the working status to "not connected".
    void ResetState();
    /// Converts `working.motorPos` to `working.machinePos` through the current
    /// kinematics; all NaN when the transform fails or a motor position is unset.
    void UpdateMachinePos();
    std::recursive_mutex& GetMutex() { return mutex; }
    /// The mutex for a caller outside the motion path (a service request, a
    /// report, a dialog that reads the device): the exchange in progress gives
    /// way, so it is had within one slice of an exchange. Any thread.
    std::unique_lock<std::recursive_mutex> LockGivingWayFor()
    {
        LockGivingWay();
        return std::unique_lock<std::recursive_mutex>(mutex, std::adopt_lock);
    }

    // ---- Readers (any thread, no wait on the controller)

    /// The last published status, whole.
    ControllerStatus Snapshot() const;
    int32_t GetBufferAvail() const { return bufferAvail.load(std::memory_order_acquire); }
    bool IsBufferEmpty() const { return bufferEmpty.load(std::memory_order_acquire); }
    int64_t GetOpenTime() const { return openTime.load(std::memory_order_acquire); }
    bool IsConnected() const { return connected.load(std::memory_order_acquire); }
    /// The current controller was given up (it stopped answering), not
    /// closed: a loss to say.
    bool IsControllerLost() const { return controllerLost.load(std::memory_order_acquire); }
    int32_t GetKind() const { return kind.load(std::memory_order_acquire); }

    /// The interpreter's view of this state (system parameters _hw_*, _probe*);
    /// lives as long as this object.
    const ControllerStateView& GetParamView() const;

    /// Milliseconds of the clock used for `openTime`.
    static int64_t NowMs();

private:
    class Session;
    class ParamView;

    /// Takes the mutex (once more than the caller's Session will) while the
    /// exchange in progress gives way; the caller unlocks it once.
    void LockGivingWay();
    void SetOpenError(const std::string& why);
    void CloseLocked();
    void OpenLocked(std::unique_ptr<ControllerBase> created);
    /// What follows a successful ControllerBase::Open of `controller`.
    void OpenedLocked();
    void Publish();
    /// Sends the emergency stop not yet done to the open controller and says
    /// when the controller is late to confirm it. A request already tried is
    /// tried `again` only, at most once per `estopRetryMs`. Under the mutex.
    void DeliverPendingEStop(bool again);
    /// A new request (or the latched one for a controller just opened).
    void AskEStop(bool on);
    ControllerBase* OpenController() const;
    /// Runs `call` on the open controller under the mutex; 0 without one.
    template <typename Call> int32_t Forward(Call&& call);

    mutable std::recursive_mutex mutex;
    int depth = 0;                               ///< nesting of sessions; guarded by mutex
    std::unique_ptr<ControllerBase> controller;  ///< guarded by mutex
    ControllerStatus working;                    ///< guarded by mutex
    mutable std::mutex openErrorLock;
    std::string openError;                       ///< guarded by openErrorLock
    int64_t lastOpenTime = 0;                    ///< the latest open's time; guarded by mutex

    PublishedStatus published;                   ///< written under mutex, read by anyone
    std::atomic<int32_t> bufferAvail { 0 }, kind { 0 };
    std::atomic<bool> bufferEmpty { false }, connected { false };
    /// The current controller is one given up (not open), which may still move.
    std::atomic<bool> controllerLost { false };
    /// A controller is being connected (SetAwaited).
    std::atomic<bool> awaited { false };
    std::atomic<int64_t> openTime { 0 };

    // The emergency stop asked for. `estopLock` guards the request against a
    // holder that finishes an attempt meanwhile; it is never held across an
    // exchange.
    mutable std::mutex estopLock;
    std::atomic<bool> estopAsked { false };
    uint64_t estopGeneration = 0;                ///< counts requests; guarded by estopLock
    int64_t estopAskedAt = 0;                    ///< guarded by estopLock
    std::atomic<bool> estopWaiting { false };    ///< the request is not done by the open controller
    std::atomic<bool> estopConfirmed { false };  ///< an engaged stop the open controller reported
    uint64_t estopTried = 0;                     ///< the request last attempted; guarded by mutex
    int64_t estopNextTry = 0;                    ///< guarded by mutex
    bool estopLateSaid = false;                  ///< guarded by mutex
    std::atomic<uint64_t> openCount { 0 };
    std::atomic<int> giveWay { 0 };
    std::unique_ptr<ParamView> paramView;
};
