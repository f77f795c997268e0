// The simulator's requests, its opening and closing, and its status report.
#include "controller/ControllerSim.h"
#include "controller/ControllerState.h"
#include "controller/SpindleSignal.h"
#include "core/AppServices.h"
#include "controller/ControllerSettings.h"
#include "record/MotionCtrl.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

// Turns the caller's requests into packets and either queues them in a ring through Push or
// applies them at once under consumerLock. Open stops any running thread, loads the simulated
// machine from the settings and starts the thread, which takes the packets back out, one per
// cycle. Update copies the simulated fields into the ControllerState working status under the same
// lock, so a report never mixes two cycles. Close ends the thread before it saves the position, so
// the saved value is final.
ControllerSim::ControllerSim(ControllerState& s)
    : juce::Thread("Sim"), state(s)
{
    kind = simKind;
    firmwareVersion = simFirmware;
    requiredVersion = simFirmware;
    serial = simSerial;
}

ControllerSim::~ControllerSim()
{
    StopThread();
    SaveToSettings();
    {
        std::scoped_lock lock(producerLock, consumerLock);
        std::fill(std::begin(occupied), std::end(occupied), false);
    }
}

// The steady clock never steps back, so dwell deadlines and ramp times are unaffected when the
// system time is changed.
int64_t ControllerSim::NowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void ControllerSim::StopThread()
{
    signalThreadShouldExit();
    // Cuts short the timed wait at the end of a pass in run, so the exit request is seen at once.
    notify();
    // The body checks for exit on every pass of about a millisecond, so this
    // is a formality; but never let the object go while the thread runs.
    while (! waitForThreadToExit(2500))
        AppServices::LogAdd("Simulator thread is slow to stop.");
}

bool ControllerSim::Open()
{
    StopThread();
    const ControllerSettings& st = ControllerSettings::Current();
    {
        std::scoped_lock lock(producerLock, consumerLock);
        backlashEnabled = st.simBacklashEnabled != 0;
        backlashType = st.motorBacklashType;
        for (int i = 0; i < axes; ++i)
        {
            // CopyToState divides by this value, so a setting of 0 becomes 1.0 and one step then
            // counts as one unit.
            stepsPerUnit[i] = st.motorStepsPerUnit[i] != 0 ? st.motorStepsPerUnit[i] : 1.0;
            backlashSteps[i] = st.motorBacklash[i] * stepsPerUnit[i];
            // The saved position is in steps, as SaveToSettings hands it out. A NaN or infinity
            // would carry on into every later sum for the axis, so it becomes 0.
            loadPos[i] = std::isfinite(st.simPosition[i]) ? st.simPosition[i] : 0.0;
            // The play taken up cannot exceed the whole play: with backlashSteps at 8, a saved 12
            // becomes 8.
            slack[i] = backlashEnabled ? std::clamp(st.simBacklash[i], 0.0, backlashSteps[i]) : 0.0;
            // The motor stands behind the load by the slack: load 1000 with slack 3 puts the motor
            // at 997. With backlash on, ExecuteMove keeps this relation, so it must hold from the
            // start.
            motorPos[i] = loadPos[i] - slack[i];
        }
        thcValue = speed = accel = 0;
        spindle = SimSpindle();
        outputs = 0;
        std::fill(std::begin(pwmFreq), std::end(pwmFreq), 0);
        std::fill(std::begin(pwmDuty), std::end(pwmDuty), 0);
        std::fill(std::begin(extOut), std::end(extOut), 0);
        std::fill(std::begin(occupied), std::end(occupied), false);
        writeIdx = readIdx = 0;
        sourceIdx = -1;
        delayEndNs = 0;
        dwelling = false;
    }
    // Reports the values as corrected above. It takes consumerLock itself, and a std::mutex cannot
    // be locked twice by one thread, so it must stay outside the block.
    SaveToSettings();
    estop = false;
    cycle = 0;

    ControllerStatus& w = state.Working();
    w.kind = simKind;
    w.serial = simSerial;
    w.firmwareVersion = simFirmware;
    w.firmwareAccepted = true;
    // Publishes a first status before the thread runs, so the loaded position is in the working
    // state when Open returns.
    Update(0);
    startThread(juce::Thread::Priority::high);
    return true;
}

void ControllerSim::Close()
{
    StopThread();
    SaveToSettings();
    state.ResetState();
}

// The settings keep the position so a later open continues from it: it is
// reported on open and close only, by the thread that holds the
// ControllerState mutex, never by the "Sim" thread while others read it.
void ControllerSim::SaveToSettings()
{
    double position[axes], backlash[axes];
    {
        std::lock_guard<std::mutex> lock(consumerLock);
        std::copy(std::begin(loadPos), std::end(loadPos), position);
        std::copy(std::begin(slack), std::end(slack), backlash);
    }
    // Called on the copies after consumerLock is released, so the receiver's work cannot hold up
    // the "Sim" thread.
    if (ControllerSettingsReport* report = ControllerSettings::Reports::Get())
        report->SimulatorPosition(position, backlash);
}

// One place always stays empty, so that equal indexes can only mean an empty ring. With read 2 and
// write 5 the result is (2 + 9 - 5) % 10 = 6 free, 3 taken; equal indexes give 9. Adding ringSize
// - 1 first keeps the dividend from going negative.
int ControllerSim::FreePlaces() const
{
    return (readIdx.load() + ringSize - 1 - writeIdx.load()) % ringSize;
}

void ControllerSim::WriteBufferFields(int freePlaces)
{
    ControllerStatus& w = state.Working();
    // Holds two places back from the sender: 9 free are reported as 7, 3 as 1, and 2 or fewer as
    // 0.
    w.bufferAvail = freePlaces >= 3 ? freePlaces - 2 : 0;
    // A delay leaves the ring as soon as it starts, so the ring alone would look finished while
    // the dwell still runs.
    w.bufferEmpty = freePlaces == ringSize - 1 && ! dwelling.load();
    // Occupied share of the usable places, so it always lies in 0..1.
    w.bufferUtil = double(ringSize - 1 - freePlaces) / double(ringSize - 1);
}

int32_t ControllerSim::Push(const Packet& p)
{
    if (estop) return 1;  // discarded: nothing runs in emergency stop
    std::lock_guard<std::mutex> lock(producerLock);
    const int w = writeIdx.load();
    {
        // The place's flag belongs to the consumer's side; the packet itself
        // is published by setting the flag under the consumer's lock.
        std::lock_guard<std::mutex> consumer(consumerLock);
        if (occupied[w])
        {
            AppServices::LogAdd("WARNING!!! --- SIMULATOR BUFFER FAILURE ---");
            return 0;
        }
        // The flag test above does not catch a full ring: with 9 places taken, the write place is
        // the one kept empty and its flag is clear. Filling it would make the indexes equal, which
        // reads as empty.
        if (FreePlaces() == 0) return 0;
        ring[w] = p;
        // RunCycle looks at this flag and not at writeIdx, so the packet must be complete before
        // the flag is set.
        occupied[w] = true;
        // Before the "Sim" thread can take it, while the engine holds its record.
        if (observer != nullptr) observer->Accepted(p);
    }
    writeIdx.store((w + 1) % ringSize);
    WriteBufferFields(FreePlaces());
    return 1;
}

// ---------------------------------------------------------------- requests

int32_t ControllerSim::SendMarker(int32_t slot)
{
    Packet p;
    // Execute does nothing for a marker, but RunCycle still sets sourceIdx to its slot, which
    // shows how far the queue has run.
    p.type = Packet::PktMarker;
    p.slot = slot;
    return Push(p);
}

int32_t ControllerSim::SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes])
{
    Packet p;
    p.type = Packet::PktSetPosition;
    p.slot = slot;
    // Bit i selects axis i, so a mask of 5 sets axes 0 and 2. All the steps are copied, but
    // Execute skips the axes not selected.
    p.mask = axisMask;
    std::copy(steps, steps + axes, p.steps);
    return Push(p);
}

int32_t ControllerSim::Begin(int32_t slot, const int32_t steps[axes], int32_t mode)
{
    // Begin changes nothing in the simulated machine, so without an observer there is nothing to
    // do.
    if (observer == nullptr) return 1;
    Packet p;
    p.type = Packet::PktBegin;
    p.slot = slot;
    p.mode = mode;
    if (steps != nullptr) std::copy(steps, steps + axes, p.steps);
    std::lock_guard<std::mutex> lock(consumerLock);
    ObserveNow(p);
    return 1;
}

int32_t ControllerSim::End()
{
    std::lock_guard<std::mutex> lock(consumerLock);
    // Requests still queued set this again as they run.
    sourceIdx = -1;
    // The run is over: no later point is coming to carry a held speed on.
    if (! occupied[readIdx.load()]) speed = accel = 0;
    Packet p;
    p.type = Packet::PktEnd;
    ObserveNow(p);
    return 1;
}

int32_t ControllerSim::MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                                 uint8_t /*flags*/, float velocity, float acceleration)
{
    Packet p;
    p.type = Packet::PktMove;
    p.slot = slot;
    // The steps are absolute targets, not distances from the point before.
    std::copy(steps, steps + axes, p.steps);
    // Without a backlash array the packet keeps zeros. ExecuteMove reads these values only for
    // backlash type 2.
    if (backlash != nullptr) std::copy(backlash, backlash + axes, p.backlash);
    p.velocity = velocity;
    p.acceleration = acceleration;
    return Push(p);
}

int32_t ControllerSim::MoveBacklash(int32_t slot, const int16_t backlash[axes])
{
    Packet p;
    p.type = Packet::PktBacklash;
    p.slot = slot;
    // The load stays where it is and the motor makes up the difference: going from slack 3 to 8
    // moves the motor back by 5.
    std::copy(backlash, backlash + axes, p.backlash);
    return Push(p);
}

int32_t ControllerSim::Delay(int32_t slot, double seconds)
{
    Packet p;
    p.type = Packet::PktDelay;
    p.slot = slot;
    // The time counts from the cycle that runs the packet, rounded to whole milliseconds, so
    // 0.0004 s makes no dwell.
    p.seconds = seconds;
    return Push(p);
}

int32_t ControllerSim::SkipDwell()
{
    std::lock_guard<std::mutex> lock(consumerLock);
    delayEndNs = 0;
    dwelling = false;
    // Queued delays keep their places with a time of 0 instead of being removed, so the order and
    // the slots reported stay intact and each costs one cycle.
    for (int i = 0; i < ringSize; ++i)
        if (occupied[i] && ring[i].type == Packet::PktDelay)
            ring[i].seconds = 0;
    WriteBufferFields(FreePlaces());
    return 1;
}

int32_t ControllerSim::Spindle(int32_t slot, int32_t direction, bool immediate, float speedIn)
{
    // Worked out when the request is made, so a settings change while it is queued does not alter
    // its speed, frequency or duty.
    const SpindleSignal sig = SpindleSignal::Compute(direction, speedIn, ControllerSettings::Current());
    Packet p;
    p.type = Packet::PktSpindle;
    p.slot = slot;
    p.direction = direction;
    p.speed = sig.speed;
    p.frequency = sig.frequency;
    p.duty = sig.duty;
    p.requestedSpeed = speedIn;
    if (immediate)
    {
        // Makes IsQueued false for the observer. An immediate request skips the ring and takes
        // effect ahead of everything still queued.
        p.immediate = true;
        std::lock_guard<std::mutex> lock(consumerLock);
        ApplySpindle(direction, sig.speed, sig.frequency, sig.duty);
        ObserveNow(p);
        return 1;
    }
    return Push(p);
}

int32_t ControllerSim::SpindleCmd(int32_t slot, int32_t command, bool immediate)
{
    Packet p;
    p.type = Packet::PktSpindleCmd;
    p.slot = slot;
    p.command = command;
    if (immediate)
    {
        p.immediate = true;
        std::lock_guard<std::mutex> lock(consumerLock);
        ApplySpindleCmd(command);
        ObserveNow(p);
        return 1;
    }
    return Push(p);
}

int32_t ControllerSim::Output(int32_t slot, int32_t pin, int32_t value, bool immediate)
{
    Packet p;
    p.type = Packet::PktOutput;
    p.slot = slot;
    // Pins 1 to 32 address single bits, so pin 3 switches the bit worth 4. A pin of 0 or less
    // replaces the whole output word with the value.
    p.pin = pin;
    p.value = value;
    if (immediate)
    {
        p.immediate = true;
        std::lock_guard<std::mutex> lock(consumerLock);
        ApplyOutput(pin, value);
        ObserveNow(p);
        return 1;
    }
    return Push(p);
}

int32_t ControllerSim::OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty)
{
    Packet p;
    p.type = Packet::PktPWM;
    p.slot = slot;
    p.channel = channel;
    // ApplyPWM stores tenths of the frequency and thousandths of the duty, so 50.5 and 0.25 become
    // 505 and 250.
    p.frequency = frequency;
    p.duty = duty;
    if (immediate)
    {
        p.immediate = true;
        std::lock_guard<std::mutex> lock(consumerLock);
        ApplyPWM(channel, frequency, duty);
        ObserveNow(p);
        return 1;
    }
    return Push(p);
}

int32_t ControllerSim::ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length)
{
    // The value is the first four data bytes; a shorter block gives the bytes
    // it has (the rest 0) rather than reading past its end.
    if (data == nullptr || length <= 0) return 0;
    Packet p;
    p.type = Packet::PktExtOut;
    p.slot = slot;
    p.port = port;
    // 1 to 32 changes one bit of the port's word, 0 or less writes the whole value, and anything
    // higher changes nothing.
    p.pin = bitMode;
    uint8_t bytes[4] = {};
    std::memcpy(bytes, data, (size_t) std::min(length, 4));
    // Lowest byte first: the bytes 1, 2 give 1 + 2 * 256 = 513. The shifts are done unsigned so
    // that a high fourth byte cannot overflow a signed value.
    p.value = (int32_t) ((uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 | (uint32_t) bytes[3] << 24);
    p.SetData(data, length);
    return Push(p);
}

int32_t ControllerSim::EmergencyStop(bool on)
{
    // Set before the locks are taken, so new requests are already being discarded while the ring
    // is cleared.
    estop = on;
    Packet p;
    p.type = Packet::PktEmergencyStop;
    p.mode = on ? 1 : 0;
    if (on)
    {
        std::scoped_lock lock(producerLock, consumerLock);
        std::fill(std::begin(occupied), std::end(occupied), false);
        // The indexes go back together with the flags: FreePlaces counts by the indexes, RunCycle
        // goes by the flags, and the two must agree.
        writeIdx = 0;
        readIdx = 0;
        delayEndNs = 0;
        dwelling = false;
        WriteBufferFields(FreePlaces());
        // consumerLock is already held here, so Observe, which takes it, would deadlock.
        ObserveNow(p);
    }
    else
        Observe(p);
    if (MotionCtrlInstance != nullptr) MotionCtrlInstance->SetCtrlEStopInput(on);
    return 1;
}

// ---------------------------------------------------------------- status

int32_t ControllerSim::Update(int32_t /*periodMs*/)
{
    CopyToState();
    return 1;
}

void ControllerSim::CopyToState()
{
    ControllerStatus& w = state.Working();
    const bool hardStopped = MotionCtrlInstance != nullptr && MotionCtrlInstance->GetCtrl() == MotionCmd::CtrlStopHard;
    const ControllerSettings& st = ControllerSettings::Current();
    std::unique_lock<std::mutex> lock(consumerLock);
    if (hardStopped)
    {
        // A finished hard stop leaves the spindle and coolant off, as the
        // controller's own emergency handling does.
        ApplySpindleCmd(1);
        spindle.set = 0;
        // A pin of 0 or less must be skipped, because ApplyOutput would then overwrite the whole
        // output word.
        for (int pin : { SettingsData::LoadShared(st.ioOutputFloodPin), SettingsData::LoadShared(st.ioOutputMistPin) })
            if (pin > 0) ApplyOutput(pin, 0);
    }
    // A whole load: the message thread may hand in new settings meanwhile.
    const int thcAxis = SettingsData::LoadShared(st.thcAxis);
    for (int i = 0; i < axes; ++i)
    {
        // The reported position is that of the load, so it stands still while the motor takes up
        // play. 4000 steps at 400 per unit read as 10.
        w.motorPos[i] = loadPos[i] / stepsPerUnit[i];
        w.backlashPos[i] = slack[i] / stepsPerUnit[i];
        w.thcPos[i] = i == thcAxis ? thcValue / stepsPerUnit[i] : 0.0;
    }
    w.speed = speed;
    w.accel = accel;
    w.spindle = spindle.Commanded();
    WriteBufferFields(FreePlaces());
    w.sourceIdx = sourceIdx;
    w.outputs = outputs;
    w.outFreq1 = pwmFreq[0]; w.outDuty1 = pwmDuty[0];
    w.outFreq2 = pwmFreq[1]; w.outDuty2 = pwmDuty[1];
    w.outFreq3 = pwmFreq[2]; w.outDuty3 = pwmDuty[2];
    w.extIn1 = w.extIn2 = 0;
    w.extOut1 = extOut[0];
    w.extOut2 = extOut[1];
    w.inputs = w.limits = w.jog = w.jogPot = 0;
    w.ctrl = 0;
    w.aux1 = w.aux2 = w.aux3 = w.aux4 = 0;
    w.error = false;

    double reading = std::fabs(spindle.actual);
    if (reading > 20)
    {
        // A linear congruential step; unsigned arithmetic wraps by definition, so the overflow is
        // harmless.
        noise = noise * 1103515245u + 12345u;
        const int r = int((noise >> 16) & 0x7fff);
        // The offset runs from -5.00 to +4.99: an r of 734 adds 2.34. The sign is dropped because
        // spindleDir carries the direction.
        reading = std::fabs(spindle.actual + double(r % 1000 - 500) / 100.0);
    }
    w.spindleIdxRpm = w.spindleRpm = reading;
    w.spindleDir = spindle.Sign();
    w.spindleIdxVal = w.spindleVal = 0;
    w.mpgRpm = w.encRpm = 0;
    w.mpgDir = w.encDir = 0;
    w.mpgVal = w.encVal = 0;
    w.statusValid = true;
    // The simulated fields are all copied by now, so the "Sim" thread need not wait for the
    // machine position.
    lock.unlock();
    state.UpdateMachinePos();
}
