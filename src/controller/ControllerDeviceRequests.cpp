// One builder per request: fill the payload, exchange, keep the blocks the
// reply carries. Limits are checked before anything is sent.
#include "controller/ControllerDevice.h"
#include <cmath>
#include <cstring>

namespace
{
// Rounds to nearest, where a plain cast would cut: a frequency of 12.36 times 10 is 123.6 and goes
// out as 124, not 123. The product must fit a signed 32-bit integer.
int32_t Round(double v) { return (int32_t) std::lround(v); }
// Both ends are allowed: 1 and 102000000 pass, 0 fails. It dereferences d, so callers test for
// null first.
bool CycleOk(const ControllerDevice* d)
{
    const uint32_t t = d->CycleTicks();
    return t >= 1 && t <= 102000000u;
}
}

// Shared tail of the builders whose reply carries a status block. The status is replaced only on
// Accepted. When reply byte 5 is nonzero, a second exchange fetches the data, and the caller then
// gets that read's result instead of its own request's.
int32_t ControllerDevice::StatusExchange(ControllerDevice* d)
{
    const int32_t r = Exchange(d);
    if (r != Accepted) return r;
    // The length comes from the destination, so status must stay an array: with a pointer, sizeof
    // would give the pointer's size.
    std::memcpy(d->status, d->reply + 8, sizeof d->status);
    if (d->reply[5] != 0) return ReadData(d);
    return r;
}

int32_t ControllerDevice::Identify(ControllerDevice* d)
{
    // BeginRequest sees d before the null test here, so it has to cope with null itself. Its
    // nonzero result becomes NoDevice for a null d and is passed on otherwise.
    if (const int32_t b = BeginRequest(d, 1, 0, 0); b != 0) return d == nullptr ? NoDevice : b;
    return Exchange(d);
}

// Unlike Identify, this accepts only the two network types and bypasses Exchange, handing
// SendAndReceive a rule of its own.
int32_t ControllerDevice::IdentifyOnce(ControllerDevice* d)
{
    if (d == nullptr || (d->Type != TypeUdp && d->Type != TypeTcp)) return NoDevice;
    if (d->transport == nullptr) return NoTransport;
    BeginRequest(d, 1, 0, 0);
    // Whatever came late for requests given up is no answer to this one.
    d->transport->Drain();
    WireRule rule { 1, 1, packetSize, packetSize, d->netWaitMs, d->netWaitMs, true, true };
    rule.busyPauseMs = d->busyPauseMs;
    rule.busyBoundMs = 0;  // "not accepted now" is no answer yet: asked again at the next try
    return SendAndReceive(d, rule);
}

int32_t ControllerDevice::ReadStatus(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 1, 0, 1);
    return StatusExchange(d);
}

int32_t ControllerDevice::ReadConfig(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 1, 0, 2);
    const int32_t r = Exchange(d);
    if (r == Accepted) std::memcpy(d->config, d->reply + 8, sizeof d->config);
    return r;
}

// Uses plain Exchange because StatusExchange itself calls here: going through it could recurse for
// as long as replies kept announcing data.
int32_t ControllerDevice::ReadData(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 1, 0, 3);
    const int32_t r = Exchange(d);
    if (r == Accepted)
    {
        std::memcpy(d->data, d->reply + 8, sizeof d->data);
        d->dataFlag = true;
    }
    return r;
}

// No status is copied from the reply, so d->status still holds what was read before the reset.
int32_t ControllerDevice::Reset(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 239, 0, 0);
    return Exchange(d);
}

int32_t ControllerDevice::SetNetworkConfig(ControllerDevice* d, bool dhcp, const uint8_t mac[6],
                                           uint32_t ip, uint32_t mask, uint32_t port)
{
    if (d == nullptr || mac == nullptr) return NoDevice;
    BeginRequest(d, 2, 0, 1);
    d->Put8(8, dhcp ? 1 : 0);
    // The six MAC bytes fill 9 to 14 and byte 15 is not written here, so the three words that
    // follow start on multiples of four.
    std::memcpy(d->request + 9, mac, 6);
    d->Put32(16, ip);
    d->Put32(20, mask);
    d->Put32(24, port);
    const int32_t r = Exchange(d);
    if (r == Accepted) std::memcpy(d->identity, d->reply + 8, sizeof d->identity);
    return r;
}

// Shares request code 2 with SetNetworkConfig, which uses argument 1, so only the argument tells
// the two apart. It is cut to 16 bits: 65537 would go out as 1.
int32_t ControllerDevice::WriteConfig(ControllerDevice* d, int argument, const uint8_t* payload, int payloadLength)
{
    if (d == nullptr) return NoDevice;
    // The first 8 bytes of the packet belong to the header, hence packetSize - 8. A null payload
    // is fine as long as the length is 0.
    if (payloadLength < 0 || payloadLength > packetSize - 8 || (payloadLength > 0 && payload == nullptr)) return BadPayload;
    BeginRequest(d, 2, 0, uint16_t(argument));
    if (payloadLength > 0) std::memcpy(d->request + 8, payload, (size_t) payloadLength);
    const int32_t r = Exchange(d);
    if (r == Accepted) std::memcpy(d->config, d->reply + 8, sizeof d->config);
    return r;
}

int32_t ControllerDevice::EmergencyStop(ControllerDevice* d, bool on)
{
    if (d == nullptr) return NoDevice;
    // Off is sent as 2, not 0, so releasing the stop is an explicit argument too.
    BeginRequest(d, 3, 0, on ? 1 : 2);
    const int32_t r = ExchangeUrgent(d);
    // A data block the reply announces stays with the controller until the
    // next status: nothing else goes out before the stop is done.
    if (r == Accepted) std::memcpy(d->status, d->reply + 8, sizeof d->status);
    return r;
}

int32_t ControllerDevice::SetPosition(ControllerDevice* d, int32_t slot, uint32_t mask, const int32_t steps[9])
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 16, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, mask);
    for (int i = 0; i < 9; ++i) d->Put32(16 + 4 * i, (uint32_t) steps[i]);
    return StatusExchange(d);
}

int32_t ControllerDevice::BeginProgram(ControllerDevice* d, int32_t slot, const int32_t steps[9], int32_t mode)
{
    if (d == nullptr) return NoDevice;
    if (!CycleOk(d)) return BadPayload;
    BeginRequest(d, 26, 0, 128);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, d->CycleTicks());
    for (int i = 0; i < 9; ++i) d->Put32(16 + 4 * i, (uint32_t) steps[i]);
    d->Put32(52, (uint32_t) mode);
    return StatusExchange(d);
}

int32_t ControllerDevice::EndProgram(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 26, 0, 129);
    // The slot field is all ones, the same bits a slot of -1 gives in the other builders. The
    // cycle is not checked, so a program can be ended whatever CycleTicks returns.
    d->Put32(8, 0xFFFFFFFFu);
    return StatusExchange(d);
}

int32_t ControllerDevice::Probe(ControllerDevice* d, int32_t slot, int32_t kind)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 31, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, (uint32_t) kind);
    return StatusExchange(d);
}

int32_t ControllerDevice::MoveSingle(ControllerDevice* d, int32_t slot, uint8_t flags, float velocity, float accel,
                                     uint32_t period, const int32_t delta[9], const int16_t backlash[9], uint32_t largest)
{
    if (d == nullptr) return NoDevice;
    if (!CycleOk(d)) return BadPayload;
    BeginRequest(d, 32, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put8(12, flags);
    d->PutF(16, velocity);
    d->PutF(20, accel);
    d->Put32(24, period);
    // The nine deltas fill bytes 28 to 63 and the nine 16-bit backlash values 64 to 81, so neither
    // array can grow without moving the fields after it. With a null backlash, its bytes stay as
    // BeginRequest left them.
    for (int i = 0; i < 9; ++i) d->Put32(28 + 4 * i, (uint32_t) delta[i]);
    if (backlash != nullptr)
        for (int i = 0; i < 9; ++i) d->Put16(64 + 2 * i, (uint16_t) backlash[i]);
    d->Put32(84, largest);
    return StatusExchange(d);
}

int32_t ControllerDevice::MoveBatch(ControllerDevice* d, const uint8_t batch[packetSize - 8])
{
    if (d == nullptr || batch == nullptr) return NoDevice;
    if (!CycleOk(d)) return BadPayload;
    BeginRequest(d, 32, 0, 0);
    // The array size in the parameter is not enforced by the language, so the caller must really
    // supply packetSize - 8 bytes. Code and argument match MoveSingle; batch byte n lands at
    // request byte n + 8, which puts the slot position at batch byte 0.
    std::memcpy(d->request + 8, batch, packetSize - 8);
    return StatusExchange(d);
}

int32_t ControllerDevice::Dwell(ControllerDevice* d, int32_t slot, double seconds)
{
    if (d == nullptr) return NoDevice;
    // The negated test also catches NaN. Like zero or a negative time, it returns Accepted with
    // nothing sent and the status not refreshed.
    if (!(seconds > 0)) return Accepted;
    BeginRequest(d, 48, 0, 0);
    d->Put32(8, (uint32_t) slot);
    // Whole milliseconds: 1.5 s goes out as 1500, and 0.0004 s rounds to 0. Anything above 2000000
    // s is held at 2000000000 ms, which fits 32 bits.
    d->Put32(12, seconds > 2000000.0 ? 2000000000u : (uint32_t) std::lround(seconds * 1000.0));
    return StatusExchange(d);
}

int32_t ControllerDevice::Output(ControllerDevice* d, int32_t slot, bool immediate, int32_t pin, int32_t value)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, immediate ? 65 : 64, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, (uint32_t) pin);
    d->Put32(16, (uint32_t) value);
    return StatusExchange(d);
}

int32_t ControllerDevice::OutputPWM(ControllerDevice* d, int32_t slot, bool immediate, int32_t channel, double freq, double duty)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, immediate ? 65 : 64, 0, 1);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, (uint32_t) channel);
    d->Put32(16, (uint32_t) Round(freq * 10));
    d->Put32(20, (uint32_t) Round(duty * 1000));
    return StatusExchange(d);
}

int32_t ControllerDevice::Spindle(ControllerDevice* d, int32_t slot, bool immediate, int32_t direction, float speed,
                                  float ratio, double freq, double duty)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, immediate ? 67 : 66, 0, 0);
    d->Put32(8, (uint32_t) slot);
    // The cast through int8_t keeps the sign in one byte: -1 goes out as 0xFF. Directions must lie
    // within -128 to 127 to survive it.
    d->Put8(16, uint8_t(int8_t(direction)));
    d->PutF(20, speed);
    d->PutF(24, ratio);
    d->Put32(28, (uint32_t) Round(freq * 10));
    d->Put32(32, (uint32_t) Round(duty * 1000));
    return StatusExchange(d);
}

int32_t ControllerDevice::SpindleCmd(ControllerDevice* d, int32_t slot, bool immediate, int32_t command)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, immediate ? 69 : 68, 0, uint16_t(command));
    d->Put32(8, (uint32_t) slot);
    return StatusExchange(d);
}

int32_t ControllerDevice::ExtOut(ControllerDevice* d, int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length)
{
    if (d == nullptr) return NoDevice;
    // Unlike in WriteConfig, data must not be null even when the length is 0.
    if (data == nullptr || length < 0 || length > maxDataLength) return BadPayload;
    BeginRequest(d, 72, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(12, (uint32_t) port);
    d->Put32(16, (uint32_t) bitMode);
    d->Put32(20, (uint32_t) length);
    // A nonzero bitMode sends one byte, 1 if data[0] is nonzero and 0 otherwise or when the length
    // is 0. The length field still carries the caller's value.
    if (bitMode != 0)
        d->Put8(32, length > 0 && data[0] != 0 ? 1 : 0);
    else
        std::memcpy(d->request + 32, data, (size_t) length);
    return StatusExchange(d);
}

int32_t ControllerDevice::TXOut(ControllerDevice* d, int32_t slot, const uint8_t* data, int32_t length)
{
    if (d == nullptr) return NoDevice;
    if (data == nullptr || length < 0 || length > maxDataLength) return BadPayload;
    BeginRequest(d, 73, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(20, (uint32_t) length);
    std::memcpy(d->request + 32, data, (size_t) length);
    return StatusExchange(d);
}

int32_t ControllerDevice::I2C(ControllerDevice* d, int32_t slot, int32_t v1, const uint8_t* data, int32_t length, int32_t v2, int32_t v3)
{
    if (d == nullptr) return NoDevice;
    if (data == nullptr || length < 0 || length > maxDataLength) return BadPayload;
    BeginRequest(d, 74, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put32(16, (uint32_t) v1);
    d->Put32(20, (uint32_t) length);
    d->Put32(24, (uint32_t) v2);
    d->Put32(28, (uint32_t) v3);
    std::memcpy(d->request + 32, data, (size_t) length);
    return StatusExchange(d);
}

int32_t ControllerDevice::ReadInputs(ControllerDevice* d, int code, int32_t slot, int32_t v1, int32_t v2, int32_t v3, int32_t length)
{
    if (d == nullptr) return NoDevice;
    if (code < 75 || code > 77) return BadCode;
    if (length < 0 || length > maxDataLength) return BadPayload;
    BeginRequest(d, code, 0, 0);
    d->Put32(8, (uint32_t) slot);
    // Code 76 places its values one field earlier and has room for a third. With v1 = 5 and v2 =
    // 6, it writes 5 at byte 12 and 6 at 16; codes 75 and 77 write them at 16 and 24 and ignore
    // v3.
    if (code == 76)
    {
        d->Put32(12, (uint32_t) v1);
        d->Put32(16, (uint32_t) v2);
        d->Put32(24, (uint32_t) v3);
    }
    else
    {
        d->Put32(16, (uint32_t) v1);
        d->Put32(24, (uint32_t) v2);
        (void) v3;
    }
    d->Put32(28, (uint32_t) length);
    return StatusExchange(d);
}

int32_t ControllerDevice::THC(ControllerDevice* d, int32_t slot, bool on)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 80, 0, 0);
    d->Put32(8, (uint32_t) slot);
    d->Put8(12, on ? 1 : 0);
    return StatusExchange(d);
}

int32_t ControllerDevice::Marker(ControllerDevice* d, int32_t slot)
{
    if (d == nullptr) return NoDevice;
    BeginRequest(d, 240, 0, 0);
    d->Put32(8, (uint32_t) slot);
    return StatusExchange(d);
}
