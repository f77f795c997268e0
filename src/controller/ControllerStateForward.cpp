// The forwarders: each takes the mutex, calls the open controller and gives
// its result, or 0 without touching anything when no controller is open.
#include "controller/ControllerState.h"
#include "controller/ControllerSession.h"

// Runs the call before returning, which is what lets the lambdas below capture their arguments by
// reference.
template <typename Call>
int32_t ControllerState::Forward(Call&& call)
{
    // Declared first so that it lasts to the end of the scope: the lookup and the call happen in
    // one session, and the controller found cannot be swapped for another between them.
    Session session(*this);
    ControllerBase* c = OpenController();
    // A 0 is ambiguous to the caller: no controller was open, or the controller itself returned 0,
    // as ControllerVantrello does for a refused, interrupted or failed request.
    return c != nullptr ? call(*c) : 0;
}

// Repeats on an open controller the step ControllerVantrello::Open runs itself, where a 0 makes
// the open fail.
int32_t ControllerState::Configure()
{
    return Forward([&](ControllerBase& c) { return c.Configure(); });
}

// ControllerVantrello clamps length to 0..packetSize and zeroes the rest of the request. It fills
// reply only when the exchange result is 0; a positive result also returns 1 but leaves reply
// untouched.
int32_t ControllerState::RawPacket(const uint8_t* request, int32_t length, uint8_t* reply, int32_t replyCapacity)
{
    return Forward([&](ControllerBase& c) { return c.RawPacket(request, length, reply, replyCapacity); });
}

// In ControllerVantrello this first waits, for a bounded time, for a free buffer place. The wait
// happens inside the session, so whoever else needs the mutex waits too.
int32_t ControllerState::SendMarker(int32_t slot)
{
    return Forward([&](ControllerBase& c) { return c.SendMarker(slot); });
}

// Belongs before the moves of a program: ControllerVantrello discards pending work here and takes
// its reference positions from the controller's status, not from steps. The array size is not
// checked by the language, so steps must really hold axes values.
int32_t ControllerState::Begin(int32_t slot, const int32_t steps[axes], int32_t mode)
{
    return Forward([&](ControllerBase& c) { return c.Begin(slot, steps, mode); });
}

int32_t ControllerState::End()
{
    return Forward([&](ControllerBase& c) { return c.End(); });
}

int32_t ControllerState::Flush(int32_t slot)
{
    return Forward([&](ControllerBase& c) { return c.Flush(slot); });
}

int32_t ControllerState::DiscardPending()
{
    return Forward([&](ControllerBase& c) { return c.DiscardPending(); });
}

int32_t ControllerState::MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                                   uint8_t flags, float velocity, float acceleration)
{
    return Forward([&](ControllerBase& c) { return c.MovePoint(slot, steps, backlash, flags, velocity, acceleration); });
}

int32_t ControllerState::MoveBacklash(int32_t slot, const int16_t backlash[axes])
{
    return Forward([&](ControllerBase& c) { return c.MoveBacklash(slot, backlash); });
}

int32_t ControllerState::SetPosition(int32_t slot, uint32_t axisMask, const int32_t steps[axes])
{
    return Forward([&](ControllerBase& c) { return c.SetPosition(slot, axisMask, steps); });
}

int32_t ControllerState::Probe(int32_t slot, int32_t probeKind)
{
    return Forward([&](ControllerBase& c) { return c.Probe(slot, probeKind); });
}

int32_t ControllerState::Delay(int32_t slot, double seconds)
{
    return Forward([&](ControllerBase& c) { return c.Delay(slot, seconds); });
}

int32_t ControllerState::SkipDwell()
{
    return Forward([&](ControllerBase& c) { return c.SkipDwell(); });
}

// ControllerVantrello sends the magnitude of speed, so -1200 goes out as 1200, with direction
// passed separately.
int32_t ControllerState::Spindle(int32_t slot, int32_t direction, bool immediate, float speed)
{
    return Forward([&](ControllerBase& c) { return c.Spindle(slot, direction, immediate, speed); });
}

int32_t ControllerState::SpindleCmd(int32_t slot, int32_t command, bool immediate)
{
    return Forward([&](ControllerBase& c) { return c.SpindleCmd(slot, command, immediate); });
}

int32_t ControllerState::Output(int32_t slot, int32_t pin, int32_t value, bool immediate)
{
    return Forward([&](ControllerBase& c) { return c.Output(slot, pin, value, immediate); });
}

int32_t ControllerState::OutputPWM(int32_t slot, int32_t channel, bool immediate, double frequency, double duty)
{
    return Forward([&](ControllerBase& c) { return c.OutputPWM(slot, channel, immediate, frequency, duty); });
}

// An empty block passes the length check in ControllerVantrello, but data must still be non-null
// and port 1 or 2.
int32_t ControllerState::ExtOut(int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length)
{
    return Forward([&](ControllerBase& c) { return c.ExtOut(slot, port, bitMode, data, length); });
}

// Unlike ExtOut, a length of 0 is refused by ControllerVantrello.
int32_t ControllerState::TXOut(int32_t slot, const uint8_t* data, int32_t length)
{
    return Forward([&](ControllerBase& c) { return c.TXOut(slot, data, length); });
}

int32_t ControllerState::I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                             int32_t resultParam, int32_t readMode)
{
    return Forward([&](ControllerBase& c) { return c.I2C(slot, address, data, length, resultParam, readMode); });
}

// Input, ExtIn and Aux end in the same ReadInputs request in ControllerVantrello, which returns 0
// when readMode is outside 0..maxDataLength.
int32_t ControllerState::Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    return Forward([&](ControllerBase& c) { return c.Input(slot, address, resultParam, readMode); });
}

int32_t ControllerState::ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
{
    return Forward([&](ControllerBase& c) { return c.ExtIn(slot, bus, address, resultParam, readMode); });
}

int32_t ControllerState::Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    return Forward([&](ControllerBase& c) { return c.Aux(slot, address, resultParam, readMode); });
}

int32_t ControllerState::THC(int32_t slot, bool on)
{
    return Forward([&](ControllerBase& c) { return c.THC(slot, on); });
}
