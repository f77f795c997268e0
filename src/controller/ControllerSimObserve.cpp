// What the simulator's observer is told: the requests it does not queue, and
// those it does not act on at all.
#include "controller/ControllerSim.h"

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
    Packet p;
    p.type = Packet::PktFlush;
    p.slot = slot;
    Observe(p);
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
    Packet p;
    p.type = Packet::PktProbe;
    p.slot = slot;
    p.value = probeKind;
    Observe(p);
    return ControllerBase::Probe(slot, probeKind);
}

int32_t ControllerSim::TXOut(int32_t slot, const uint8_t* data, int32_t length)
{
    Packet p;
    p.type = Packet::PktTXOut;
    p.slot = slot;
    p.SetData(data, length);
    Observe(p);
    return ControllerBase::TXOut(slot, data, length);
}

int32_t ControllerSim::I2C(int32_t slot, int32_t address, const uint8_t* data, int32_t length,
                           int32_t resultParam, int32_t readMode)
{
    Packet p;
    p.type = Packet::PktI2C;
    p.slot = slot;
    p.address = address;
    p.resultParam = resultParam;
    p.readMode = readMode;
    p.SetData(data, length);
    Observe(p);
    return ControllerBase::I2C(slot, address, data, length, resultParam, readMode);
}

int32_t ControllerSim::Input(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Packet p;
    p.type = Packet::PktInput;
    p.slot = slot;
    p.address = address;
    p.resultParam = resultParam;
    p.readMode = readMode;
    Observe(p);
    return ControllerBase::Input(slot, address, resultParam, readMode);
}

int32_t ControllerSim::ExtIn(int32_t slot, int32_t bus, int32_t address, int32_t resultParam, int32_t readMode)
{
    Packet p;
    p.type = Packet::PktExtIn;
    p.slot = slot;
    p.bus = bus;
    p.address = address;
    p.resultParam = resultParam;
    p.readMode = readMode;
    Observe(p);
    return ControllerBase::ExtIn(slot, bus, address, resultParam, readMode);
}

int32_t ControllerSim::Aux(int32_t slot, int32_t address, int32_t resultParam, int32_t readMode)
{
    Packet p;
    p.type = Packet::PktAux;
    p.slot = slot;
    p.address = address;
    p.resultParam = resultParam;
    p.readMode = readMode;
    Observe(p);
    return ControllerBase::Aux(slot, address, resultParam, readMode);
}

int32_t ControllerSim::THC(int32_t slot, bool on)
{
    Packet p;
    p.type = Packet::PktTHC;
    p.slot = slot;
    p.value = on ? 1 : 0;
    Observe(p);
    return ControllerBase::THC(slot, on);
}
