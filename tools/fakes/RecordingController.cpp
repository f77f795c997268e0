/*
 * Carries out controller requests on the spot and writes them down. Open resets the clock,
 * positions and spindle and starts the files; Close finishes them. A move point goes through
 * SetMotor to the published status and then to the points file, while other requests go through
 * Call or CallNoSlot to the calls file. Time moves only in Tick, reached from a point, a dwell or
 * a paused Update. The status is rewritten whenever position or spindle changes, so a reader need
 * not wait for the next poll.
 */
#include "fakes/RecordingController.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "record/MotionCtrl.h"
#include <cmath>
#include <cstdio>

namespace
{
using W = RunTraceWriter;
}

RecordingController::RecordingController(ControllerState& s, std::string points, std::string calls)
    : state(s), files(std::move(points), std::move(calls))
{
    kind = 1;   // reads as the simulator: no hardware behind it
    firmwareVersion = requiredVersion = ControllerState::requiredFirmware;
    serial = 0;
}

// Closing here completes the files even when the owner never called Close.
RecordingController::~RecordingController()
{
    Close();
}

bool RecordingController::Open()
{
    // Completes a recording still open, so opening again does not lose the earlier one.
    Close();
    if (! files.Open()) return false;
    for (int i = 0; i < axes; ++i)
    {
        const double spu = SettingsDataInstance.motorStepsPerUnit[i];
        // SetMotor divides by this, so an axis with no scale set counts one step as one unit.
        stepsPerUnit[i] = spu != 0 ? spu : 1.0;
        motorPos[i] = 0;
    }
    // The clock and the point count restart with the files; the backlash play set by a test is
    // kept.
    cycle = points = 0;
    spindle = SimSpindle();
    open = true;
    ControllerStatus& w = state.Working();
    w.kind = kind;
    w.serial = serial;
    w.firmwareVersion = firmwareVersion;
    w.firmwareAccepted = true;
    WriteStatus();
    return true;
}

void RecordingController::Close()
{
    // Makes a second call harmless: Open, the destructor and the owner may each call this.
    if (! open) return;
    open = false;
    // Close returns nothing, so stderr is the only place a failed write shows up.
    if (! files.Close()) std::fprintf(stderr, "error: the recording files could not be written\n");
}

// Publishes the whole status from this object's own fields. The motor positions must be stored
// before UpdateMachinePos, which brings the machine position in line with them.
void RecordingController::WriteStatus()
{
    ControllerStatus& w = state.Working();
    for (int i = 0; i < axes; ++i)
    {
        w.motorPos[i] = motorPos[i];
        w.backlashPos[i] = backlashPlay[i];
    }
    state.UpdateMachinePos();
    WriteSpindle();
    // These three never change, so a sender always finds room and never waits for the buffer to
    // drain.
    w.bufferAvail = 7;
    w.bufferEmpty = true;
    w.bufferUtil = 0;
    w.statusValid = true;
}

int32_t RecordingController::Update(int32_t /*periodMs*/)
{
    // A paused run makes no points; let time pass so a resume can come.
    if (MotionCtrlInstance != nullptr && MotionCtrlInstance->GetCtrl() == MotionCmd::CtrlPause) Advance(1);
    WriteStatus();
    return 1;
}

void RecordingController::SetBacklashPlay(int axis, double units)
{
    if (axis < 0 || axis >= axes) return;
    // A test may call this from outside the engine, so it takes the mutex itself; the mutex is
    // recursive, so a caller that already holds it is fine too.
    std::lock_guard<std::recursive_mutex> lock(state.GetMutex());
    backlashPlay[axis] = units;
    WriteStatus();
}

// Runs the hook for each cycle passed over, so an event set inside a dwell is not skipped. From
// cycle 5, Advance(3) calls it with 5, 6 and 7 and ends at 8. A count of 0 or less does nothing.
void RecordingController::Advance(int64_t cycles)
{
    for (int64_t k = 0; k < cycles; ++k)
    {
        if (cycleHook) cycleHook(cycle);
        Tick();
    }
}

void RecordingController::Tick()
{
    ++cycle;
    // The cycle time is in seconds and is scaled to milliseconds here: 0.001 ramps the spindle by
    // 1 ms.
    spindle.Ramp(SettingsDataInstance.cycleTime * 1000.0);
    WriteSpindle();
}

void RecordingController::WriteSpindle()
{
    ControllerStatus& w = state.Working();
    w.spindle = spindle.Commanded();
    // The speed is published without its sign; the direction goes separately in spindleDir.
    w.spindleIdxRpm = w.spindleRpm = std::fabs(spindle.actual);
    w.spindleDir = spindle.Sign();
}

void RecordingController::SetMotor(const int32_t steps[axes], uint32_t mask)
{
    // Axes outside the mask keep their position. With 400 steps per unit, 1600 steps read as 4.0.
    for (int i = 0; i < axes; ++i)
        if (mask & (1u << i)) motorPos[i] = steps[i] / stepsPerUnit[i];
    // The buffer always reads empty, so the position must be current too:
    // the engine reads it back at a synchronisation (a dwell, a wait) in the
    // same turn that sent the points, before the next status poll.
    WriteStatus();
}

void RecordingController::Call(const char* operation, int32_t slot, const std::string& args)
{
    // Without a slot-info callback the line is written as -1.
    files.Call(cycle, operation, slot, slotInfo ? slotInfo(slot).line : -1, args);
}

void RecordingController::CallNoSlot(const char* operation, const std::string& args)
{
    files.CallNoSlot(cycle, operation, args);
}

int32_t RecordingController::MovePoint(int32_t slot, const int32_t steps[axes], const int16_t*,
                                       uint8_t, float, float)
{
    // The order matters: the hook comes first so its event precedes the point, and the clock ticks
    // last so the point is recorded in the cycle it ran in.
    if (cycleHook) cycleHook(cycle);
    // 0x1ff has the low nine bits set, one for each axis, so a point sets them all.
    SetMotor(steps, 0x1ff);
    files.Point(cycle, slot, slotInfo ? slotInfo(slot).line : -1, steps);
    Tick();
    ++points;
    return 1;
}

int32_t RecordingController::SendMarker(int32_t slot)
{
    // With no callback, or an empty note, the call is recorded without a record argument.
    std::string note = slotInfo ? slotInfo(slot).note : std::string();
    Call("SendMarker", slot, note.empty() ? "" : "record=" + note);
    return 1;
}

int32_t RecordingController::EmergencyStop(bool on)
{
    CallNoSlot("EmergencyStop", std::string("on=") + (on ? "1" : "0"));
    // The stop is also passed to the motion control as its emergency stop input, so the engine
    // reacts to it; without a motion control it is only recorded.
    if (MotionCtrlInstance != nullptr) MotionCtrlInstance->SetCtrlEStopInput(on);
    return 1;
}

int32_t RecordingController::SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes])
{
    // All nine step values are recorded, including those of axes the mask leaves alone.
    Call("SetPosition", slot, "mask=" + std::to_string(axisMask) + " steps=" + W::Join(steps, axes));
    SetMotor(steps, axisMask);
    return 1;
}

int32_t RecordingController::Begin(int32_t slot, const int32_t steps[axes], int32_t mode)
{
    Call("Begin", slot, "mode=" + std::to_string(mode) + " steps=" + W::Join(steps, axes));
    return 1;
}

int32_t RecordingController::End()
{
    CallNoSlot("End", "");
    return 1;
}

// Points are executed as they arrive, so nothing is held back here and only the call is noted.
int32_t RecordingController::Flush(int32_t slot)
{
    Call("Flush", slot, "");
    return 1;
}

int32_t RecordingController::DiscardPending()
{
    CallNoSlot("DiscardPending", "");
    return 1;
}

// The backlash values are recorded only; the play in the status comes from SetBacklashPlay alone.
int32_t RecordingController::MoveBacklash(int32_t slot, const int16_t backlash[axes])
{
    Call("MoveBacklash", slot, "backlash=" + W::Join16(backlash, axes));
    return 1;
}

// No probe trip is simulated: the position stays and no result is produced.
int32_t RecordingController::Probe(int32_t slot, int32_t probeKind)
{
    Call("Probe", slot, "kind=" + std::to_string(probeKind));
    return 1;
}

int32_t RecordingController::Delay(int32_t slot, double seconds)
{
    // Recorded before the clock moves, so the line carries the cycle in which the dwell starts.
    Call("Delay", slot, "seconds=" + W::Num(seconds));
    const double cycleTime = SettingsDataInstance.cycleTime;
    // The check on cycleTime avoids a division by zero. With a cycle of 0.001 s, a dwell of 0.0024
    // s takes 2 cycles and one of 0.0026 s takes 3.
    if (cycleTime > 0 && seconds > 0) Advance((int64_t) std::llround(seconds / cycleTime));
    return 1;
}

int32_t RecordingController::Spindle(int32_t slot, int32_t direction, bool immediate, float speed)
{
    Call("Spindle", slot, "direction=" + std::to_string(direction) + " immediate=" + (immediate ? "1" : "0")
                              + " speed=" + W::Num(speed));
    // This sets what is commanded; the actual speed follows in Tick, one cycle's ramp at a time.
    // The immediate flag is recorded but changes nothing.
    spindle.Run(direction, speed);
    WriteSpindle();
    return 1;
}

int32_t RecordingController::SpindleCmd(int32_t slot, int32_t command, bool immediate)
{
    Call("SpindleCmd", slot, "command=" + std::to_string(command) + " immediate=" + (immediate ? "1" : "0"));
    spindle.Command(command);
    WriteSpindle();
    return 1;
}

// This request and those after it are only recorded; they change neither the status nor the clock.
int32_t RecordingController::Output(int32_t slot, int32_t pin, int32_t value, bool immediate)
{
    Call("Output", slot, "pin=" + std::to_string(pin) + " value=" + std::to_string(value)
                             + " immediate=" + (immediate ? "1" : "0"));
    return 1;
}

int32_t RecordingController::OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty)
{
    Call("OutputPWM", slot, "channel=" + std::to_string(channel) + " immediate=" + (immediate ? "1" : "0")
                                + " frequency=" + W::Num(frequency) + " duty=" + W::Num(duty));
    return 1;
}

int32_t RecordingController::ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length)
{
    Call("ExtOut", slot, "port=" + std::to_string(port) + " bitMode=" + std::to_string(bitMode)
                             + " length=" + std::to_string(length) + " data=" + W::Hex(data, length));
    return 1;
}

int32_t RecordingController::TXOut(int32_t slot, const uint8_t* data, int32_t length)
{
    Call("TXOut", slot, "length=" + std::to_string(length) + " data=" + W::Hex(data, length));
    return 1;
}

int32_t RecordingController::I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                                 int32_t resultParam, int32_t readMode)
{
    Call("I2C", slot, "address=" + std::to_string(address) + " length=" + std::to_string(length)
                          + " resultParam=" + std::to_string(resultParam) + " readMode=" + std::to_string(readMode)
                          + " data=" + W::Hex(data, length));
    return 1;
}

// No input is read and nothing is stored under resultParam; the number is only written to the
// file. ExtIn, Aux and I2C do the same.
int32_t RecordingController::Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Call("Input", slot, "address=" + std::to_string(address) + " resultParam=" + std::to_string(resultParam)
                            + " readMode=" + std::to_string(readMode));
    return 1;
}

int32_t RecordingController::ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
{
    Call("ExtIn", slot, "bus=" + std::to_string(bus) + " address=" + std::to_string(address)
                            + " resultParam=" + std::to_string(resultParam) + " readMode=" + std::to_string(readMode));
    return 1;
}

int32_t RecordingController::Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Call("Aux", slot, "address=" + std::to_string(address) + " resultParam=" + std::to_string(resultParam)
                          + " readMode=" + std::to_string(readMode));
    return 1;
}

int32_t RecordingController::THC(int32_t slot, bool on)
{
    Call("THC", slot, std::string("on=") + (on ? "1" : "0"));
    return 1;
}
