// Controller replies and discovery answers from the wire: whatever arrives
// (up to a whole packet, any bytes) gives a result code and never a read past
// what was received. The input is one reply; its first byte chooses whether
// its header is made to pass the checks so that the blocks behind it are
// parsed (status, configuration, data into parameters and probe positions).
#include "FuzzSupport.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "controller/NetEnum.h"
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const uint8_t* input = nullptr;
size_t inputSize = 0;

// The controller side of the seam: every reply is the fuzz input, received as
// exactly as many bytes as it has (at most a packet).
class WireTransport : public ControllerTransport
{
public:
    bool fixHeader = false;
    uint8_t lastSeq = 0;
    int busyAnswers = 0;
    int Send(const uint8_t* data, int length, int) override
    {
        lastSeq = data[6];
        return length;
    }
    int Receive(uint8_t* data, int capacity, int) override
    {
        const int n = (int) std::min<size_t>(inputSize, (size_t) capacity);
        // A busy answer is taken again after a real pause, for seconds: a
        // few of them reach the parser, then the wire falls silent.
        const bool busy = !fixHeader && n >= 1 && (input[0] == 0xCC || input[0] == 0xCD);
        if (busy && ++busyAnswers > 2) return TimedOut;
        // A heap copy of exactly the received bytes: a read past them is caught.
        std::vector<uint8_t> wire(input, input + n);
        if (fixHeader && n >= 8)
        {
            wire[0] = 0xAA;
            wire[6] = lastSeq;
            unsigned s = 0;
            for (int i = 0; i < 7; ++i) s += wire[(size_t) i];
            wire[7] = uint8_t(s);
        }
        if (n == 0) return TimedOut;
        std::memcpy(data, wire.data(), (size_t) n);
        return n;
    }
};

ControllerDevice* OpenOverWire(int32_t, int32_t, uint32_t, uint16_t, const std::atomic<bool>*)
{
    auto t = std::make_unique<WireTransport>();
    t->fixHeader = true;
    // Identify, status, configuration and the rest all read the same packet.
    return ControllerDevice::OpenOver(std::move(t), ControllerDevice::TypeUdp, -1, 6);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    if (size > ControllerDevice::packetSize) return 0;
    input = data;
    inputSize = size;

    std::vector<uint8_t> exact(data, data + size);
    const uint8_t seq = size > 6 ? data[6] : 0;
    (void) ControllerDevice::CheckReply(exact.data(), (int) size, 512, seq);
    ControllerListEntry entry;
    (void) NetEnum::EntryFromReply(exact.data(), (int) size, seq, entry);

    auto transport = std::make_unique<WireTransport>();
    transport->fixHeader = size > 0 && (data[0] & 1) != 0;
    if (ControllerDevice* d = ControllerDevice::OpenOver(std::move(transport), ControllerDevice::TypeUdp, -1, 6))
    {
        const int32_t r = ControllerDevice::ReadConfig(d);
        Fuzz::Check(r == 0 || r == 1 || r < 0, "a result outside the codes");
        ControllerDevice::Close(d);
    }

    ControllerState state;
    auto c = std::make_unique<ControllerVantrello>(state, -1, 0x0100007F, 1);
    c->SetDeviceOpener(&OpenOverWire);
    state.OpenWith(std::move(c));
    state.UpdateNow();
    state.Close();
    return 0;
}
