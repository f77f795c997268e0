// What the simulator's observer is told: the requests it does not queue, and
// those it does not act on at all.
#include "controller/ControllerSim.h"

namespace
{
// A request of `type` for `slot`, the fields every request carries.
ControllerSimRequest Request(ControllerSimRequest::Type type, int32_t slot)
{
    ControllerSimRequest p;
    p.type = type;
    p.slot = slot;
    return p;
}

// A read whose result goes into numbered parameters.
ControllerSimRequest ReadRequest(ControllerSimRequest::Type type, int32_t slot, int32_t address,
                                 int32_t resultParam, int32_t readMode)
{
    ControllerSimRequest p = Request(type, slot);
    p.address = address;
    p.resultParam = resultParam;
    p.readMode = readMode;
    return p;
}
}

// Called with consumerLock held, so the observer never sees two requests at
// once, and a request not queued never overtakes the "Sim" thread's report.
void ControllerSim::ObserveNow(const Packet& p)
{
    if (observer == nullptr) return;
    observer->Accepted(p);
    observer->Executed(cycle.load(std::memory_order_acquire), p);
}

// Requests the simulator has no use for still reach the observer; each
// answers as the base controller does.
void ControllerSim::Observe(const Packet& p)
{
    if (observer == nullptr) return;
    std::lock_guard<std::mutex> lock(consumerLock);
    ObserveNow(p);
}

int32_t ControllerSim::Flush(int32_t slot)
{
    Observe(Request(Packet::PktFlush, slot));
    return ControllerBase::Flush(slot);
}

int32_t ControllerSim::DiscardPending()
{
    Packet p;
    p.type = Packet::PktDiscardPending;
    Observe(p);
    return ControllerBase::DiscardPending();
}

int32_t ControllerSim::Probe(int32_t slot, int32_t probeKind)
{
    Packet p = Request(Packet::PktProbe, slot);
    p.value = probeKind;
    Observe(p);
    return ControllerBase::Probe(slot, probeKind);
}

int32_t ControllerSim::TXOut(int32_t slot, const uint8_t* data, int32_t length)
{
    Packet p = Request(Packet::PktTXOut, slot);
    p.SetData(data, length);
    Observe(p);
    return ControllerBase::TXOut(slot, data, length);
}

int32_t ControllerSim::I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                           int32_t resultParam, int32_t readMode)
{
    Packet p = ReadRequest(Packet::PktI2C, slot, address, resultParam, readMode);
    p.SetData(data, length);
    Observe(p);
    return ControllerBase::I2C(slot, address, data, length, resultParam, readMode);
}

int32_t ControllerSim::Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Observe(ReadRequest(Packet::PktInput, slot, address, resultParam, readMode));
    return ControllerBase::Input(slot, address, resultParam, readMode);
}

int32_t ControllerSim::ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
{
    Packet p = ReadRequest(Packet::PktExtIn, slot, address, resultParam, readMode);
    p.bus = bus;
    Observe(p);
    return ControllerBase::ExtIn(slot, bus, address, resultParam, readMode);
}

int32_t ControllerSim::Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Observe(ReadRequest(Packet::PktAux, slot, address, resultParam, readMode));
    return ControllerBase::Aux(slot, address, resultParam, readMode);
}

int32_t ControllerSim::THC(int32_t slot, bool on)
{
    Packet p = Request(Packet::PktTHC, slot);
    p.value = on ? 1 : 0;
    Observe(p);
    return ControllerBase::THC(slot, on);
}
