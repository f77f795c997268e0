#pragma once
// A controller for the test tools (vtrun, tests, benchmarks), not for the
// product: it always has buffer room, accepts every request at once, and keeps
// a virtual clock instead of the real one, so a run costs CPU time only and
// gives the same files every time.
//
// The virtual clock counts output cycles from 0. A move point is executed in
// the cycle the clock shows, then the clock advances by one. A dwell of s
// seconds advances it by round(s / cycleTime) cycles (the setting
// `cycleTime`). While the engine's control word shows a pause (the planner
// has stopped for it), each status poll advances it by one idle cycle, so a
// paused run still sees time pass and a resume can come. Nothing else moves it.
//
// The reported status is always that of a drained buffer: the machine position
// is the last point or SetPosition received, published as it is received.
// The spindle is the simulated one (controller/SimSpindle.h): Spindle and
// SpindleCmd requests act on it when received, and its actual speed ramps by
// one cycle's worth each time the clock advances; it is reported as the
// simulator reports it, without the reading noise.
//
// The cycle hook is called each time the clock reaches a cycle, before what
// executes in that cycle (so an event "at cycle 5" is applied before point 5
// is recorded, and point 5 is the last one planned without it). It runs on
// the thread that calls the controller (the motion engine's), with the
// ControllerState mutex held: it may set control words and call
// ControllerState (the mutex is recursive), and must not wait for the engine.
//
// Files (both optional; an empty path writes nothing). Each is written to
// "<path>.tmp" and renamed into place when the controller closes, so a file
// that exists is complete.
//
// Points file: a header line, then one row per move point:
//     cycle,slot,line,X,Y,Z,A,B,C,U,V,W
//     0,3,12,10.000000,0.000000,...
//   cycle   the virtual cycle of the point (see above)
//   slot    the ring-buffer slot of the record (-1 for a code-text run)
//   line    the program line of that slot, from the slot-info callback (-1 without)
//   X..W    the machine position, mm or degrees, "%.6f": the motor steps as
//           sent, divided by `motorStepsPerUnit`, through the current
//           kinematics' forward transform ("nan" when that fails)
//
// Calls file: one line per other request, in the order made:
//     cycle=<n> <Operation> slot=<s> line=<l> <name>=<value> ...
//   Operation is the ControllerBase name. Arguments by operation:
//     Begin          slot line mode steps=<9 integers, comma-separated>
//     End            (none)
//     Flush          slot line
//     DiscardPending (none)
//     SendMarker     slot line [record=<slot-info note>]  (comments, pauses,
//                    synchronisation and other markers carry the note, e.g.
//                    "record=Comment subtype=3")
//     SetPosition    slot line mask steps=<9 integers>
//     MoveBacklash   slot line backlash=<9 integers>
//     Probe          slot line kind
//     Delay          slot line seconds=%.6f
//     Spindle        slot line direction immediate speed=%.6f
//     SpindleCmd     slot line command immediate
//     Output         slot line pin value immediate   (coolant is an Output of its pin)
//     OutputPWM      slot line channel immediate frequency=%.6f duty=%.6f
//     ExtOut         slot line port bitMode length data=<hex bytes>
//     TXOut          slot line length data=<hex bytes>
//     I2C            slot line address length resultParam readMode data=<hex bytes>
//     Input          slot line address resultParam readMode
//     ExtIn          slot line bus address resultParam readMode
//     Aux            slot line address resultParam readMode
//     THC            slot line on
//     EmergencyStop  on
//   Flags and booleans are 0 or 1. Every request returns 1.
#include "controller/ControllerBase.h"
#include "controller/SimSpindle.h"
#include "fakes/RunTraceWriter.h"
#include <cstdint>
#include <functional>
#include <string>

class ControllerState;

class RecordingController : public ControllerBase
{
public:
    using SlotInfo = RunTraceWriter::SlotInfo;
    using SlotInfoFn = std::function<SlotInfo(int slot)>;
    using CycleHook = std::function<void(int64_t cycle)>;

    /// `state` owns this controller once it is opened with OpenWith.
    RecordingController(ControllerState& state, std::string pointsPath, std::string callsPath);
    ~RecordingController() override;

    /// Set before opening.
    void SetSlotInfo(SlotInfoFn fn) { slotInfo = std::move(fn); }
    void SetCycleHook(CycleHook hook) { cycleHook = std::move(hook); }

    /// Creates the temporary files; false when one cannot be created.
    bool Open() override;
    /// Completes the files and renames them into place.
    void Close() override;
    int32_t Update(int32_t periodMs) override;
    bool IsOpen() override { return open; }

    int32_t Configure() override { return 1; }
    int32_t SendMarker(int32_t slot) override;
    int32_t EmergencyStop(bool on) override;
    int32_t SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes]) override;
    int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode) override;
    int32_t End() override;
    int32_t Flush(int32_t slot) override;
    int32_t DiscardPending() override;
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                      uint8_t flags, float velocity, float acceleration) override;
    int32_t MoveBacklash(int32_t slot, const int16_t backlash[axes]) override;
    int32_t Probe(int32_t slot, int32_t probeKind) override;
    int32_t Delay(int32_t slot, double seconds) override;
    int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed) override;
    int32_t SpindleCmd(int32_t slot, int32_t command, bool immediate) override;
    int32_t Output(int32_t slot, int32_t pin, int32_t value, bool immediate) override;
    int32_t OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty) override;
    int32_t ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length) override;
    int32_t TXOut(int32_t slot, const uint8_t* data, int32_t length) override;
    int32_t I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                int32_t resultParam, int32_t readMode) override;
    int32_t Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode) override;
    int32_t THC(int32_t slot, bool on) override;

    /// The virtual clock: cycles so far.
    int64_t GetCycle() const { return cycle; }
    /// Move points recorded so far.
    int64_t GetPoints() const { return points; }
    /// The backlash play the status reports taken up on `axis` (units), as a
    /// controller reports what its mechanics hold; 0 until set. Set while
    /// no run goes on; it stays until set again.
    void SetBacklashPlay(int axis, double units);

private:
    void Call(const char* operation, int32_t slot, const std::string& args);
    void CallNoSlot(const char* operation, const std::string& args);
    void Advance(int64_t cycles);
    /// The clock moves on by one cycle.
    void Tick();
    void WriteSpindle();
    void SetMotor(const int32_t steps[axes], uint32_t mask);
    void WriteStatus();

    ControllerState& state;
    RunTraceWriter files;
    SlotInfoFn slotInfo;
    CycleHook cycleHook;
    bool open = false;
    int64_t cycle = 0, points = 0;
    double motorPos[axes] = {};     ///< machine units
    double stepsPerUnit[axes] = {};
    double backlashPlay[axes] = {};
    SimSpindle spindle;
};
