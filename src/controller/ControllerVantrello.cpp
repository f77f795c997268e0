// The maker's controller: open and close, polling, and the requests that map
// one to one onto the request library.
#include "controller/ControllerVantrello.h"
#include "controller/ControllerState.h"
#include "controller/SpindleSignal.h"
#include "core/AppServices.h"
#include "controller/ControllerSettings.h"
#include "record/MotionCtrl.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

ControllerVantrello::ControllerVantrello(ControllerState& s, int32_t serialIn, uint32_t ip, uint16_t p)
    : state(s), openDevice(&ControllerDevice::Open), ipAddress(ip), port(p)
{
    // The shared status is left alone: until this controller is opened it
    // belongs to whichever controller is current, under the state's mutex.
    kind = realKind;
    requiredVersion = requiredFirmware;
    serial = serialIn;
}

ControllerVantrello::~ControllerVantrello()
{
    // Only an open controller is the current one whose status is to be reset;
    // one that never opened may be destroyed on any thread.
    if (device != nullptr)
        Close();
    ControllerDevice::Close(lostLink);
    if (prepared != nullptr) ControllerDevice::Close(prepared);
}

bool ControllerVantrello::Prepare(const std::atomic<bool>& cancel)
{
    if (prepared != nullptr) ControllerDevice::Close(prepared);
    const bool udp = ipAddress != 0 && port != 0;
    prepared = openDevice(udp ? ControllerDevice::TypeUdp : ControllerDevice::TypeUsb, serial, ipAddress, port, &cancel);
    preparedState = prepared != nullptr ? 1 : 0;
    return prepared != nullptr;
}

bool ControllerVantrello::Open()
{
    const int32_t wantedSerial = serial;
    if (device != nullptr) Close();
    ControllerDevice::Close(lostLink);
    lostLink = nullptr;
    const bool udp = ipAddress != 0 && port != 0;
    const bool revived = reviving;
    reviving = false;
    // What Prepare found (or did not find) is taken as it is: the search is
    // not made a second time under the mutex.
    if (preparedState >= 0)
    {
        device = prepared;
        prepared = nullptr;
        preparedState = -1;
    }
    else
        device = openDevice(udp ? ControllerDevice::TypeUdp : ControllerDevice::TypeUsb, wantedSerial, ipAddress, port,
                            nullptr);
    if (device == nullptr)
    {
        Close();
        return false;
    }
    // A close or another open asked for meanwhile wins over this one: a
    // controller that answered the search and then fell silent holds nobody
    // for its configuration's retries.
    device->giveWay = &state.GiveWayCount();
    connectionType = udp ? 4097 : 1;
    switch (device->SubType)
    {
        case 6: modelCode = 49; break;
        case 7: modelCode = 50; break;
        case 8: modelCode = 51; break;
        case 9: modelCode = 52; break;
        default: Close(); return false;
    }
    batchCount = 0;
    std::memset(batch, 0, sizeof batch);
    lastBatchSlot = 0;
    lastBatchFlags = 0;
    lastBatchBacklash = false;
    if (ControllerDevice::ReadConfig(device) < 0)
    {
        Close();
        return false;
    }
    if (Configure() == 0) return false;
    serial = device->Serial;
    firmwareVersion = device->VersionMain;
    requiredVersion = requiredFirmware;
    ControllerStatus& w = state.Working();
    w.kind = realKind;
    w.serial = serial;
    w.firmwareVersion = firmwareVersion;
    w.firmwareAccepted = firmwareVersion == requiredVersion;
    Update(0);
    // From now on an emergency stop waiting to go out cuts any exchange short.
    if (device != nullptr) device->urgent = &state.EStopWaitingFlag();
    opened = device != nullptr;
    if (opened && revived)
        AppServices::SetStatusText("The controller " + Where() + " answers again and is connected.");
    return opened;
}

std::string ControllerVantrello::Where() const
{
    if (ipAddress != 0 && port != 0) return "at " + ControllerState::IpText(ipAddress) + ":" + std::to_string(port);
    return "on USB";
}

bool ControllerVantrello::AnswersAgain()
{
    if (device != nullptr || lostLink == nullptr) return false;
    const int64_t now = ControllerState::NowMs();
    if (now < nextRevivalTry) return false;
    nextRevivalTry = now + reviveEveryMs;
    if (ControllerDevice::IdentifyOnce(lostLink) != ControllerDevice::Accepted) return false;
    auto word = [this](int offset) {
        int32_t v;
        std::memcpy(&v, lostLink->reply + offset, sizeof v);
        return v;
    };
    // Another controller answering at the same address is not this one back.
    if (word(12) != lostLink->Serial || word(8) != lostLink->SubType) return false;
    std::memcpy(lostLink->identity, lostLink->reply + 8, sizeof lostLink->identity);
    lostLink->VersionMain = word(16);
    lostLink->estopSends = openEstopSends;
    prepared = lostLink;
    preparedState = 1;
    lostLink = nullptr;
    reviving = true;
    return true;
}

void ControllerVantrello::Close()
{
    state.ResetState();
    if (device != nullptr)
    {
        ControllerDevice::Close(lostLink);
        lostLink = nullptr;
        // A USB device is released, so that the controller can be opened
        // again; a socket costs nothing to keep.
        if (device->Type == ControllerDevice::TypeUsb) ControllerDevice::Close(device);
        else
        {
            lostLink = device;
            // One send a try: the state tries again every few milliseconds.
            openEstopSends = lostLink->estopSends;
            lostLink->estopSends = 1;
            nextRevivalTry = ControllerState::NowMs() + reviveEveryMs;
        }
        device = nullptr;
        state.ResetState();
    }
    serial = firmwareVersion = 0;
    connectionType = modelCode = 0;
    batchCount = 0;
    std::memset(batch, 0, sizeof batch);
    std::fill(std::begin(lastPos), std::end(lastPos), 0);
    std::fill(std::begin(lastBacklash), std::end(lastBacklash), 0);
    requiredVersion = requiredFirmware;
    estopUnansweredSince = 0;
    opened = false;
}

int32_t ControllerVantrello::Update(int32_t periodMs)
{
    // Period 0 asks for a poll now, even within the millisecond of the last.
    if (periodMs <= 0 || ControllerState::NowMs() - lastPollTime > periodMs)
    {
        Poll();
        return 1;
    }
    return 0;
}

void ControllerVantrello::Poll()
{
    if (device == nullptr) return;
    const int32_t r = ControllerDevice::ReadStatus(device);
    if (r == ControllerDevice::Interrupted) return;
    if (r < 0)
    {
        CloseLost(r);
        return;
    }
    ReadStatus();
    lastPollTime = ControllerState::NowMs();
}

// Room is normally awaited by the engine outside the mutex; this wait only
// covers the gap between that check and the request. It gives up on a hard
// stop or an emergency stop waiting to be sent (so an e-stop is never held
// behind it) and after a bounded time, when a controller that never frees a
// place counts as lost.
bool ControllerVantrello::WaitForSpace()
{
    const int64_t deadline = ControllerState::NowMs() + spaceTimeoutMs;
    while (device != nullptr && device->StatusU16(8) == 0)
    {
        if (MotionCtrlInstance != nullptr && MotionCtrlInstance->GetCtrl() >= MotionCmd::CtrlStopHardBegin)
            return false;
        if (state.IsEStopWaiting() || state.GiveWayCount().load(std::memory_order_acquire) > 0) return false;
        if (ControllerState::NowMs() > deadline)
        {
            GiveUp("The controller's buffer stayed full; the connection is closed.");
            return false;
        }
        std::this_thread::yield();
        Poll();
    }
    return device != nullptr;
}

bool ControllerVantrello::Lost(int32_t result)
{
    return result < 0 && result != ControllerDevice::Interrupted;
}

void ControllerVantrello::CloseLost(int32_t result)
{
    // A controller that answers is given up for a reason nobody would guess
    // from "Controller disconnected!".
    if (result == ControllerDevice::StayedBusy)
        GiveUp("The controller refused every request for 5 s (\"not accepted now\"); the connection is closed.");
    else
        GiveUp("The controller " + Where() + " stopped answering; the connection is lost.");
}

void ControllerVantrello::GiveUp(const std::string& why)
{
    // Said once, by the loss of an open controller: an open that fails says
    // its own failure, and a link given up that fails again while it is
    // being taken back is still the loss already said.
    if (opened)
    {
        const bool comesBack = device != nullptr && device->Type != ControllerDevice::TypeUsb;
        AppServices::SetStatusText(why + (comesBack ? " It is connected again as soon as it answers."
                                                    : " Connect it again with Reconnect in the Controller menu."));
    }
    Close();
}

int32_t ControllerVantrello::Finish(int32_t result)
{
    // A request cut short for an emergency stop is not done, but the
    // controller is still there.
    if (result == ControllerDevice::Interrupted) return 0;
    if (result < 0)
    {
        CloseLost(result);
        return 0;
    }
    ReadStatus();
    lastPollTime = ControllerState::NowMs();
    return 1;
}

template <typename Request>
int32_t ControllerVantrello::Queued(Request&& request)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    return Finish(request());
}

int32_t ControllerVantrello::RawPacket(const uint8_t* request, int32_t length, uint8_t* reply, int32_t replyCapacity)
{
    if (device == nullptr || request == nullptr) return 0;
    std::memset(device->request, 0, sizeof device->request);
    std::memcpy(device->request, request, (size_t) std::clamp(length, 0, ControllerDevice::packetSize));
    const int32_t r = ControllerDevice::Exchange(device);
    if (r == ControllerDevice::Interrupted) return 0;
    if (r < 0)
    {
        CloseLost(r);
        return 0;
    }
    if (r == 0 && reply != nullptr && replyCapacity > 0)
        std::memcpy(reply, device->reply, (size_t) std::min(replyCapacity, device->replyReceived));
    return 1;
}

int32_t ControllerVantrello::SendMarker(int32_t slot)
{
    return Queued([&] { return ControllerDevice::Marker(device, slot); });
}

// Done only when the controller has answered; an emergency stop is done only
// when its status reports the stop. Anything less returns 0 and the state
// sends it again. A lost stop is no reason to give the controller up (a
// closed controller can no longer be stopped); one that answers nothing (or
// only "not accepted now") for as long as any exchange would wait is. Its
// link stays, and the stop still goes out over it until it is confirmed.
int32_t ControllerVantrello::EmergencyStop(bool on)
{
    if (device == nullptr)
    {
        if (lostLink == nullptr) return 0;
        // A release is not sent to a controller given up: nothing would
        // watch the machine it sets free.
        if (! on) return 1;
        const int32_t r = ControllerDevice::EmergencyStop(lostLink, true);
        return r == ControllerDevice::Accepted && (lostLink->StatusI32(16) & 1) != 0 ? 1 : 0;
    }
    const int32_t r = ControllerDevice::EmergencyStop(device, on);
    const int64_t now = ControllerState::NowMs();
    if (r == ControllerDevice::NoReply || r == ControllerDevice::Interrupted || r == ControllerDevice::StayedBusy)
    {
        const int64_t bound = r == ControllerDevice::StayedBusy ? device->busyBoundMs : device->GiveUpMs();
        if (estopUnansweredSince == 0) estopUnansweredSince = now;
        else if (now - estopUnansweredSince > bound)
        {
            GiveUp(r == ControllerDevice::StayedBusy
                       ? "The controller did not accept the emergency stop for 5 s; the connection is closed."
                       : "The controller did not answer the emergency stop; the connection is closed.");
        }
        return 0;
    }
    if (r < 0)
    {
        CloseLost(r);
        return 0;
    }
    estopUnansweredSince = 0;
    // A duplicate carries no status: the next repetition is a new request.
    if (r != ControllerDevice::Accepted) return 0;
    ReadStatus();
    lastPollTime = now;
    return ! on || (device != nullptr && (device->StatusI32(16) & 1) != 0) ? 1 : 0;
}

int32_t ControllerVantrello::SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes])
{
    return Queued([&] { return ControllerDevice::SetPosition(device, slot, axisMask, steps); });
}

int32_t ControllerVantrello::Begin(int32_t slot, const int32_t steps[axes], int32_t mode)
{
    DiscardPending();
    if (device == nullptr) return 0;
    // The controller's own positions, not the caller's: the moves that follow
    // are deltas from where the controller stands.
    for (int i = 0; i < axes; ++i)
    {
        lastPos[i] = device->StatusI32(20 + 4 * i);
        lastBacklash[i] = device->StatusI16(56 + 2 * i);
    }
    lastBatchSlot = 0;
    lastBatchFlags = 0;
    lastBatchBacklash = false;
    return Queued([&] { return ControllerDevice::BeginProgram(device, slot, steps, mode); });
}

int32_t ControllerVantrello::End()
{
    return Queued([&] { return ControllerDevice::EndProgram(device); });
}

int32_t ControllerVantrello::Probe(int32_t slot, int32_t probeKind)
{
    return Queued([&] { return ControllerDevice::Probe(device, slot, probeKind); });
}

int32_t ControllerVantrello::Delay(int32_t slot, double seconds)
{
    return Queued([&] { return ControllerDevice::Dwell(device, slot, seconds); });
}

int32_t ControllerVantrello::Spindle(int32_t slot, int32_t direction, bool immediate, float speed)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    // The controller gets the speed as asked; the ratio carries the override.
    const SpindleSignal sig = SpindleSignal::Compute(direction, speed, ControllerSettings::Current());
    return Finish(ControllerDevice::Spindle(device, slot, immediate, direction, std::fabs(speed), (float) sig.ratio,
                                            sig.frequency, sig.duty));
}

int32_t ControllerVantrello::SpindleCmd(int32_t slot, int32_t command, bool immediate)
{
    return Queued([&] { return ControllerDevice::SpindleCmd(device, slot, immediate, command); });
}

int32_t ControllerVantrello::Output(int32_t slot, int32_t pin, int32_t value, bool immediate)
{
    return Queued([&] { return ControllerDevice::Output(device, slot, immediate, pin, value); });
}

int32_t ControllerVantrello::OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty)
{
    return Queued([&] { return ControllerDevice::OutputPWM(device, slot, immediate, channel, frequency, duty); });
}

int32_t ControllerVantrello::ExtOut(int32_t slot, int32_t port_, int32_t bitMode, const uint8_t* data, int32_t length)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (length < 0 || length > ControllerDevice::maxDataLength || data == nullptr || (port_ != 1 && port_ != 2)) return 0;
    return Finish(ControllerDevice::ExtOut(device, slot, port_, bitMode, data, length));
}

int32_t ControllerVantrello::TXOut(int32_t slot, const uint8_t* data, int32_t length)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (length <= 0 || length > ControllerDevice::maxDataLength || data == nullptr) return 0;
    return Finish(ControllerDevice::TXOut(device, slot, data, length));
}

int32_t ControllerVantrello::I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                                 int32_t resultParam, int32_t readMode)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (length <= 0 || length > ControllerDevice::maxDataLength || data == nullptr || readMode > ControllerDevice::maxDataLength
        || readMode < 0)
        return 0;
    return Finish(ControllerDevice::I2C(device, slot, address, data, length, resultParam, readMode));
}

int32_t ControllerVantrello::Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (readMode < 0 || readMode > ControllerDevice::maxDataLength) return 0;
    return Finish(ControllerDevice::ReadInputs(device, 75, slot, address, resultParam, 0, readMode));
}

int32_t ControllerVantrello::ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (readMode < 0 || readMode > ControllerDevice::maxDataLength) return 0;
    return Finish(ControllerDevice::ReadInputs(device, 76, slot, bus, address, resultParam, readMode));
}

int32_t ControllerVantrello::Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    if (device == nullptr || !WaitForSpace()) return 0;
    if (readMode < 0 || readMode > ControllerDevice::maxDataLength) return 0;
    return Finish(ControllerDevice::ReadInputs(device, 77, slot, address, resultParam, 0, readMode));
}

int32_t ControllerVantrello::THC(int32_t slot, bool on)
{
    return Queued([&] { return ControllerDevice::THC(device, slot, on); });
}
