#pragma once
// The built-in simulated controller. It accepts the same requests as a real
// controller, queues them in a ring of 10 places (9 usable) and executes one
// per controller cycle on its own thread "Sim", paced by the real clock, so the
// motion engine sees a buffer that fills and drains like a real one. It keeps
// a simulated position per axis (optionally with mechanical backlash), the
// outputs and a spindle whose speed ramps, reports them into ControllerState
// on Update, and reports its position on open and close for the settings to
// keep (`simPosition`, `simBacklash`, ControllerSettingsReport) so a later
// start continues where this one stopped.
//
// Threads and locks:
// - The ControllerBase operations run on the caller's thread with the
//   ControllerState mutex held (engine or message thread).
// - Requests are pushed under `producerLock`; the "Sim" thread executes them
//   under `consumerLock`, which also guards every simulated field, so Update
//   copies a whole, consistent state. The emergency stop takes both, producer
//   first. Lock order: ControllerState mutex, producerLock, consumerLock, then
//   the control-word lock.
// - The thread never waits on anything but its own time-out: a dwell is a
//   deadline, not a sleep, so stopping takes at most one pass (about 1 ms).
//   The destructor returns only after the thread has ended.
// - The cycle hook runs on the "Sim" thread once per cycle, without any lock
//   of this object; it must not wait on the ControllerState mutex (Close may
//   hold it while waiting for this thread).
// - The observer, when set, is called with consumerLock held (see
//   ControllerSimObserver.h); unset, it costs a pointer test per request.
#include "controller/ControllerBase.h"
#include "controller/ControllerSimObserver.h"
#include "controller/SimPacer.h"
#include "controller/SimSpindle.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class ControllerState;

class ControllerSim : public ControllerBase, private juce::Thread
{
public:
    static constexpr int ringSize = 10;
    /// Cycles with nothing to run that a move's speed is held through, as
    /// a sender a moment late, before the machine counts as standing.
    static constexpr int32_t speedHoldCycles = 100;
    static constexpr int32_t simKind = 1;
    static constexpr int32_t simSerial = 65535;
    static constexpr int32_t simFirmware = 20180110;

    /// `state` outlives this object (it owns it).
    explicit ControllerSim(ControllerState& state);
    ~ControllerSim() override;

    /// Called once per controller cycle with the cycle number (0, 1, ...
    /// since Open), before that cycle's request executes. Set before Open.
    using CycleHook = std::function<void(int64_t cycle)>;
    void SetCycleHook(CycleHook hook) { cycleHook = std::move(hook); }
    /// Told of each request as it runs (see ControllerSimObserver for the
    /// threads); not owned, outlives this object. Set before Open.
    void SetObserver(ControllerSimObserver* o) { observer = o; }

    bool Open() override;
    void Close() override;
    int32_t Update(int32_t periodMs) override;
    bool IsOpen() override { return true; }

    int32_t SendMarker(int32_t slot) override;
    int32_t EmergencyStop(bool on) override;
    int32_t SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes]) override;
    int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode) override;
    int32_t End() override;
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                      uint8_t flags, float velocity, float acceleration) override;
    int32_t MoveBacklash(int32_t slot, const int16_t backlash[axes]) override;
    int32_t Delay(int32_t slot, double seconds) override;
    /// Ends the dwell being made and turns the queued ones into nothing.
    int32_t SkipDwell() override;
    int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed) override;
    int32_t SpindleCmd(int32_t slot, int32_t command, bool immediate) override;
    int32_t Output(int32_t slot, int32_t pin, int32_t value, bool immediate) override;
    int32_t OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty) override;
    int32_t ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length) override;
    // Not acted on (each answers 0 as the base does); only the observer sees them.
    int32_t Flush(int32_t slot) override;
    int32_t DiscardPending() override;
    int32_t Probe(int32_t slot, int32_t probeKind) override;
    int32_t TXOut(int32_t slot, const uint8_t* data, int32_t length) override;
    int32_t I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                int32_t resultParam, int32_t readMode) override;
    int32_t Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t THC(int32_t slot, bool on) override;

    /// Free places of the ring (0..9); any thread.
    int FreePlaces() const;
    /// Cycles run since Open; any thread.
    int64_t GetCycle() const { return cycle.load(std::memory_order_acquire); }

private:
    using Packet = ControllerSimRequest;

    void run() override;
    void StopThread();
    int32_t Push(const Packet& p);
    void WriteBufferFields(int freePlaces);
    void ObserveNow(const Packet& p);   ///< a request not queued; consumerLock held
    void Observe(const Packet& p);      ///< the same, taking consumerLock
    void RunCycle(int64_t cycleStartNs);
    void Execute(const Packet& p, int64_t cycleStartNs);
    void ExecuteMove(const Packet& p);
    void ApplySpindle(int32_t direction, double speed, double frequency, double duty);
    void ApplySpindleCmd(int32_t command);
    void ApplyOutput(int32_t pin, int32_t value);
    void ApplyPWM(int32_t channel, double frequency, double duty);
    void RampSpindle(double elapsedMs);
    void CopyToState();
    void SaveToSettings();
    static int64_t NowNs();

    ControllerState& state;
    CycleHook cycleHook;
    ControllerSimObserver* observer = nullptr;

    // Ring: slots written under producerLock, read and freed under consumerLock.
    std::mutex producerLock, consumerLock;
    Packet ring[ringSize];
    bool occupied[ringSize] = {};
    std::atomic<int> writeIdx { 0 }, readIdx { 0 };

    std::atomic<bool> estop { false };
    std::atomic<int64_t> cycle { 0 };
    SimPacer pacer;              ///< the thread's only
    int64_t delayEndNs = 0;      ///< guarded by consumerLock; 0 = no dwell
    /// A dwell is being made: the buffer counts as busy until it ends, as a
    /// controller that still has work is not done (written under consumerLock).
    std::atomic<bool> dwelling { false };

    // Simulated machine, guarded by consumerLock.
    int32_t sourceIdx = -1;
    double loadPos[axes] = {}, slack[axes] = {}, motorPos[axes] = {};
    double stepsPerUnit[axes] = {}, backlashSteps[axes] = {};
    bool backlashEnabled = false;
    int32_t backlashType = 0;
    double thcValue = 0, speed = 0, accel = 0;
    int32_t idleCycles = 0;      ///< cycles in a row with nothing to run
    SimSpindle spindle;
    int32_t outputs = 0, pwmFreq[3] = {}, pwmDuty[3] = {}, extOut[2] = {};
    uint32_t noise = 12345;      ///< spindle reading noise; touched by Update only
};
