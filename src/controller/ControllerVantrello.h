#pragma once
// The maker's controller (models 49..52) over USB or UDP. Turns each
// ControllerBase operation into a request of ControllerDevice, waits for room
// in the controller's motion buffer before queued requests, packs short moves
// of one record into batches, and reads every reply's status into the
// controller state, raising the engine's control words from the e-stop and
// probe flags.
//
// Threads: every operation is called with the ControllerState mutex held
// (see ControllerBase). Results: 1 done, 0 not done; a failed request closes
// the controller (IsOpen() becomes false, the state is reset).
#include "controller/ControllerBase.h"
#include "controller/ControllerDevice.h"
#include <cstdint>
#include <string>

class ControllerState;

class ControllerVantrello final : public ControllerBase
{
public:
    static constexpr int32_t realKind = 258;
    static constexpr int32_t requiredFirmware = 20180110;
    static constexpr int batchPayload = ControllerDevice::packetSize - 8;

    /// USB: `ipAddress` and `port` 0. Network: the controller's IPv4 address
    /// (first octet in the lowest byte) and UDP port. `serial` -1: any.
    ControllerVantrello(ControllerState& state, int32_t serial, uint32_t ipAddress = 0, uint16_t port = 0);
    ~ControllerVantrello() override;

    /// The device-opening step, replaceable by tests that bring their own
    /// transport; the default opens over USB or UDP as the address says.
    using DeviceOpener = ControllerDevice* (*)(int32_t type, int32_t serial, uint32_t ip, uint16_t port,
                                               const std::atomic<bool>* cancel);
    void SetDeviceOpener(DeviceOpener opener) { openDevice = opener; }
    /// The longest wait for buffer room under the mutex before the controller
    /// counts as lost.
    void SetSpaceTimeoutMs(int ms) { spaceTimeoutMs = ms; }

    ControllerDevice* GetDevice() override { return device; }
    /// Finds the controller (its identification exchange, up to the
    /// exchange's whole bound when nothing answers) into a device that Open
    /// then takes over. Touches no shared state.
    bool Prepare(const std::atomic<bool>& cancel) override;
    bool Open() override;
    void Close() override;
    int32_t Update(int32_t periodMs) override;
    bool IsOpen() override { return device != nullptr; }
    bool CanStopWhenLost() override { return device == nullptr && lostLink != nullptr; }
    /// A network controller given up is asked once a second whether it
    /// answers again; once the same controller (its serial) does, the next
    /// Open takes its link over.
    bool AnswersAgain() override;
    /// The pace of that question (tests hold it off).
    void SetReviveEveryMs(int64_t ms) { reviveEveryMs = ms; }
    int32_t Configure() override;
    int32_t RawPacket(const uint8_t* request, int32_t length, uint8_t* reply, int32_t replyCapacity) override;
    int32_t SendMarker(int32_t slot) override;
    int32_t EmergencyStop(bool on) override;
    int32_t SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes]) override;
    int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode) override;
    int32_t End() override;
    int32_t Flush(int32_t slot) override;
    int32_t DiscardPending() override;
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                      uint8_t flags, float velocity, float acceleration) override;
    int32_t MoveBacklash(int32_t, const int16_t*) override { return 0; }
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

    /// The step period sent with a move whose largest delta is `largest`
    /// steps, at `cycleTicks` controller ticks per cycle.
    static uint32_t StepPeriod(uint32_t cycleTicks, uint32_t largest);
    int32_t GetConnectionType() const { return connectionType; }
    int32_t GetModelCode() const { return modelCode; }

private:
    void Poll();
    bool WaitForSpace();
    void ReadStatus();
    void ReadDataBlock(bool& captured);
    void AddToBatch(int32_t slot, uint8_t flags, const uint8_t* entry, bool withBacklash, float velocity, float acceleration);
    /// After a request: close on failure (0), else read the status (1).
    int32_t Finish(int32_t result);
    /// A request result that means the connection is lost.
    static bool Lost(int32_t result);
    /// Closes after the lost `result`, saying why.
    void CloseLost(int32_t result);
    /// Closes a controller that stopped answering (or refusing): the status
    /// line and the log say `why` and how it comes back, when it was open.
    void GiveUp(const std::string& why);
    /// "at <address>:<port>" or "on USB".
    std::string Where() const;
    /// Wait for room, then the request; 0 without room.
    template <typename Request> int32_t Queued(Request&& request);

    ControllerState& state;
    ControllerDevice* device = nullptr;
    /// The link of a network controller given up: a controller that stopped
    /// answering may still move, so emergency stops still go out over it
    /// (nothing else does). Dropped by the next open and the destructor.
    ControllerDevice* lostLink = nullptr;
    /// Found by Prepare, not yet taken over by Open; -1 state: Prepare not
    /// made, 0 made and nothing found, 1 found.
    ControllerDevice* prepared = nullptr;
    int preparedState = -1;
    DeviceOpener openDevice;
    uint32_t ipAddress;
    uint16_t port;
    int32_t connectionType = 0;
    int32_t modelCode = 0;
    int64_t lastPollTime = 0;
    int32_t lastPos[axes] = {};
    int32_t lastBacklash[axes] = {};
    uint8_t batch[batchPayload] = {};
    uint8_t batchCount = 0;
    // The last move put into a batch. Kept per controller (and reset at open
    // and Begin) so a reopened controller never compares against a move of
    // the previous connection.
    int32_t lastBatchSlot = 0;
    uint8_t lastBatchFlags = 0;
    bool lastBatchBacklash = false;
    int spaceTimeoutMs = 5000;
    /// When the emergency stops sent since went unanswered; 0 while answered.
    int64_t estopUnansweredSince = 0;
    /// Open has succeeded and no Close followed: a loss now is one to say.
    bool opened = false;
    /// The open under way takes over a link given up that answered again.
    bool reviving = false;
    int64_t nextRevivalTry = 0;
    int64_t reviveEveryMs = 1000;
    /// The lost link's emergency-stop sends while it was open.
    int32_t openEstopSends = 10;
};
