// Moves of the maker's controller: step periods, single moves and batches.
#include "controller/ControllerVantrello.h"
#include "controller/ControllerState.h"
#include "controller/ControllerSettings.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Writes the low byte first whatever the byte order of the host, as the batch layout needs.
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
constexpr int entryPlain = 24, entryBacklash = 44, entriesAt = 16;  // offsets within the batch payload
}

// Integer arithmetic throughout, with w the cycles per second. For w = 1000, m = 100 gives 10 *
// 204 = 2040 and m = 5000 gives 2 * 20 = 40. The branch above 1000 steps uses a ten times larger
// dividend and a smaller factor, so less is lost when the quotient is cut.
uint32_t ControllerVantrello::StepPeriod(uint32_t cycleTicks, uint32_t m)
{
    const uint32_t w = cycleTicks != 0 ? uint32_t(ControllerDevice::clockTicks) / cycleTicks : 0;
    // Reached for zero cycle ticks and for a cycle longer than clockTicks; it also keeps the
    // divisions below from dividing by zero.
    if (w == 0) return 20;
    if (m == 0) return (1000000u / w) * 204u;
    if (m <= 1000) return (1000000u / (w * m)) * 204u;
    if (m <= 10000) return (10000000u / (w * m)) * 20u;
    return 20;
}

// Takes absolute positions and sends differences from the last move taken. A result of 1 may only
// mean that the move waits in the batch; Flush sends it. On 0 the remembered position and backlash
// are not advanced to this move.
int32_t ControllerVantrello::MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash,
                                       uint8_t flags, float velocity, float acceleration)
{
    if (device == nullptr) return 0;
    if (device->CycleTicks() == 0)
    {
        Close();
        return 0;
    }
    const int maxPacket = ControllerSettings::Current().deviceMaxPacket;
    bool batchable = maxPacket > 1 && flags <= 31;
    int32_t delta[axes];
    int16_t zeros[axes] = {};
    uint32_t largest = 0;
    for (int i = 0; i < axes; ++i)
    {
        // The difference is formed in 64 bits so that distant positions cannot overflow the
        // subtraction. The change in backlash is taken out of it: from 1000 to 1500 steps with
        // backlash going from 10 to 4, the delta is 500 + 10 - 4 = 506.
        int64_t d = int64_t(steps[i]) - lastPos[i];
        if (backlash != nullptr) d += int64_t(lastBacklash[i]) - backlash[i];
        delta[i] = int32_t(d);
        largest = std::max(largest, uint32_t(std::llabs(int64_t(delta[i]))));
    }
    // Batch entries hold 16-bit deltas, so longer moves go out singly with 32-bit ones.
    if (largest >= 32001) batchable = false;
    const uint32_t period = StepPeriod(device->CycleTicks(), largest);
    if (batchable)
    {
        uint8_t entry[entryBacklash] = {};
        Put32(entry, period);
        for (int i = 0; i < axes; ++i) Put16(entry + 4 + 2 * i, uint16_t(delta[i]));
        Put16(entry + 22, uint16_t(largest));
        if (backlash != nullptr)
            for (int i = 0; i < axes; ++i) Put16(entry + 24 + 2 * i, uint16_t(backlash[i]));
        AddToBatch(slot, flags, entry, backlash != nullptr, velocity, acceleration);
        // AddToBatch returns nothing; a connection lost while it flushed shows only as a null
        // device.
        if (device == nullptr) return 0;
    }
    else
    {
        // The waiting batch has to go first, or this move would overtake earlier ones. Flush may
        // close the device, hence the test that follows.
        Flush(slot);
        if (device == nullptr || !WaitForSpace()) return 0;
        const int32_t r = ControllerDevice::MoveSingle(device, slot, flags, velocity, acceleration, period, delta,
                                                       backlash != nullptr ? backlash : zeros, largest);
        if (Lost(r)) CloseLost(r);
        if (r < 0) return 0;
    }
    for (int i = 0; i < axes; ++i)
    {
        // Advanced for batched moves as well, because the next delta must start from the end of
        // this one even before it is sent.
        lastPos[i] = steps[i];
        lastBacklash[i] = backlash != nullptr ? backlash[i] : 0;
    }
    ReadStatus();
    lastPollTime = ControllerState::NowMs();
    return 1;
}

void ControllerVantrello::AddToBatch(int32_t slot, uint8_t flags, const uint8_t* entry, bool withBacklash,
                                     float velocity, float acceleration)
{
    const int maxPacket = ControllerSettings::Current().deviceMaxPacket;
    // The limits keep the batch within its payload: 16 + 11 * 44 = 500 bytes with backlash, 16 +
    // 20 * 24 = 496 without.
    const int capacity = std::min(maxPacket, withBacklash ? 11 : 20);
    auto fits = [&] {
        return batchCount == 0
            || (slot == lastBatchSlot && flags == lastBatchFlags && withBacklash == lastBatchBacklash && batchCount < capacity);
    };
    if (!fits()) Flush(slot);
    if (device == nullptr) return;
    // A batch the controller could not take (a stop came first) is given up:
    // its moves will not be made, and the entry must not go past its end.
    if (!fits()) DiscardPending();
    if (batchCount == 0)
    {
        // Only the move that opens a batch writes the header, so its velocity and acceleration
        // stand for all entries after it.
        std::memset(batch, 0, sizeof batch);
        Put32(batch, (uint32_t) slot);
        batch[4] = flags;
        batch[5] = withBacklash ? 1 : 2;
        std::memcpy(batch + 8, &velocity, 4);
        std::memcpy(batch + 12, &acceleration, 4);
    }
    const int size = withBacklash ? entryBacklash : entryPlain;
    std::memcpy(batch + entriesAt + batchCount * size, entry, (size_t) size);
    ++batchCount;
    batch[6] = batch[7] = batchCount;
    lastBatchSlot = slot;
    lastBatchFlags = flags;
    lastBatchBacklash = withBacklash;
}

// An empty batch counts as done even without a device. On a refusal or a lack of room the count is
// kept, which is how AddToBatch notices that the batch did not go out.
int32_t ControllerVantrello::Flush(int32_t /*slot*/)
{
    if (batchCount == 0)
    {
        std::memset(batch, 0, sizeof batch);
        return 1;
    }
    if (device == nullptr || !WaitForSpace()) return 0;
    const int32_t r = ControllerDevice::MoveBatch(device, batch);
    if (Lost(r)) CloseLost(r);
    if (r < 0) return 0;
    std::memset(batch, 0, sizeof batch);
    batchCount = 0;
    return 1;
}

// Local only: nothing is sent, and moves already handed to the controller are not touched. The
// lastBatch fields may go stale, as they are compared only while batchCount is above 0.
int32_t ControllerVantrello::DiscardPending()
{
    std::memset(batch, 0, sizeof batch);
    batchCount = 0;
    return 1;
}
