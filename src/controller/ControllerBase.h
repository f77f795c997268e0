#pragma once
// The interface of a controller: one virtual operation per request kind. The
// real controller, the simulator and the test tools' recording controller sit
// behind it; the motion engine and the commands reach it only through
// ControllerState, which owns the current controller.
//
// Threads: every operation is called with the ControllerState mutex held, so
// no two threads ever enter a controller at once. A controller may run a
// thread of its own (the simulator does); it then guards its own fields.
//
// Results: every operation returns non-zero for success. 0 means "not done":
// the controller refused the request, failed to send it, or does not offer it.
// A controller writes what it reads back into the ControllerStatus it is given
// (ControllerState::Working()), again only while the mutex is held.
//
// Steps: positions are motor steps (axis value x steps per unit, rounded);
// backlash offsets are steps as 16-bit values. "slot" is the ring-buffer slot
// of the record that causes the request (-1: none), reported back as
// `sourceIdx` while the controller executes it.
#include <atomic>
#include <cstdint>

class ControllerDevice;

class ControllerBase
{
public:
    static constexpr int axes = 9;

    ControllerBase() = default;
    virtual ~ControllerBase() = default;
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;

    /// The transport of a hardware controller; null for the simulator and fakes.
    virtual ControllerDevice* GetDevice() { return nullptr; }

    /// The slow part of Open that touches nothing shared (finding the
    /// controller on its connection), made ahead of Open on any thread and
    /// without the ControllerState mutex, so nobody waits for a controller
    /// that does not answer. False when it was not found; Open then fails at
    /// once. `cancel` set gives the search up soon. The simulator has
    /// nothing to prepare.
    virtual bool Prepare(const std::atomic<bool>& cancel) { (void) cancel; return true; }
    /// Connects (or starts) the controller and reads the first status; writes
    /// `kind`, `serial`, `firmwareVersion` and `firmwareAccepted`.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    /// Reads the status when more than `periodMs` passed since the last
    /// exchange; returns whether it did.
    virtual int32_t Update(int32_t periodMs) = 0;
    virtual bool IsOpen() = 0;
    /// A controller that is not open (given up) but can still be sent an
    /// emergency stop: EmergencyStop(true) goes out, nothing else does.
    virtual bool CanStopWhenLost() { return false; }
    /// A controller given up (not open) that answers again and may be opened
    /// anew with Open; asked on every poll, it asks the controller itself at
    /// a slow pace. A controller that cannot come back on its own says false.
    virtual bool AnswersAgain() { return false; }

    virtual int32_t Configure() { return 0; }
    /// One whole request of `length` bytes; the reply (at most `replyCapacity`
    /// bytes) goes to `reply` when it is not null.
    virtual int32_t RawPacket(const uint8_t* request, int32_t length, uint8_t* reply, int32_t replyCapacity)
    { (void) request; (void) length; (void) reply; (void) replyCapacity; return 0; }
    virtual int32_t SendMarker(int32_t slot) { (void) slot; return 0; }
    virtual int32_t EmergencyStop(bool on) { (void) on; return 0; }
    /// `axisMask` bit n selects axis n.
    virtual int32_t SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes])
    { (void) slot; (void) axisMask; (void) steps; return 0; }
    virtual int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode)
    { (void) slot; (void) steps; (void) mode; return 0; }
    virtual int32_t End() { return 0; }
    /// Sends move points held back in a batch; `slot` is the record that follows.
    virtual int32_t Flush(int32_t slot) { (void) slot; return 0; }
    virtual int32_t DiscardPending() { return 0; }
    /// `backlash` is nine offsets or null (none).
    virtual int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                              uint8_t flags, float velocity, float acceleration)
    { (void) slot; (void) steps; (void) backlash; (void) flags; (void) velocity; (void) acceleration; return 0; }
    virtual int32_t MoveBacklash(int32_t slot, const int16_t backlash[axes])
    { (void) slot; (void) backlash; return 0; }
    virtual int32_t Probe(int32_t slot, int32_t probeKind) { (void) slot; (void) probeKind; return 0; }
    virtual int32_t Delay(int32_t slot, double seconds) { (void) slot; (void) seconds; return 0; }
    /// Ends the dwell being made at once and drops the dwells still queued;
    /// every other request runs as queued. For a stop during a dwell: the
    /// machine is at rest, and nothing should keep it waiting. 0 when the
    /// controller cannot (it then makes its dwells to their end).
    virtual int32_t SkipDwell() { return 0; }
    /// `direction` -1, 0, 1; `immediate` applies it at once instead of after
    /// the motion already queued (also for SpindleCmd, Output, OutputPWM).
    virtual int32_t Spindle(int32_t slot, int32_t direction, bool immediate, float speed)
    { (void) slot; (void) direction; (void) immediate; (void) speed; return 0; }
    /// `command` 1 stop, 2 reverse.
    virtual int32_t SpindleCmd(int32_t slot, int32_t command, bool immediate)
    { (void) slot; (void) command; (void) immediate; return 0; }
    virtual int32_t Output(int32_t slot, int32_t pin, int32_t value, bool immediate)
    { (void) slot; (void) pin; (void) value; (void) immediate; return 0; }
    virtual int32_t OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty)
    { (void) slot; (void) channel; (void) immediate; (void) frequency; (void) duty; return 0; }
    virtual int32_t ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length)
    { (void) slot; (void) port; (void) bitMode; (void) data; (void) length; return 0; }
    virtual int32_t TXOut(int32_t slot, const uint8_t* data, int32_t length)
    { (void) slot; (void) data; (void) length; return 0; }
    virtual int32_t I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                        int32_t resultParam, int32_t readMode)
    { (void) slot; (void) address; (void) data; (void) length; (void) resultParam; (void) readMode; return 0; }
    virtual int32_t Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
    { (void) slot; (void) address; (void) resultParam; (void) readMode; return 0; }
    virtual int32_t ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
    { (void) slot; (void) bus; (void) address; (void) resultParam; (void) readMode; return 0; }
    virtual int32_t Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
    { (void) slot; (void) address; (void) resultParam; (void) readMode; return 0; }
    virtual int32_t THC(int32_t slot, bool on) { (void) slot; (void) on; return 0; }

    int32_t GetFirmwareVersion() const { return firmwareVersion; }
    int32_t GetSerial() const { return serial; }
    int32_t GetKind() const { return kind; }

protected:
    int32_t kind = 0;
    int32_t firmwareVersion = 0;
    int32_t requiredVersion = -1;
    int32_t serial = 0;
};
