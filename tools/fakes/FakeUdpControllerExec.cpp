// The fake controller's requests and its controller cycle.
#include "fakes/FakeUdpController.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Builds the value low byte first, one byte at a time, so any offset in the packet will do,
// aligned or not. Bytes 10 27 00 00 (hex) give 10000.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
}

// Fills the reply; false when the request is one this fake does not answer.
bool FakeUdpController::Execute(const uint8_t* req, uint8_t* reply)
{
    const uint8_t code = req[1];
    const uint16_t arg = Get16(req + 4);
    Request r { code, arg, 0, 0 };
    // Only code 32 with a nonzero layout byte is a batch; for others the log keeps 0 for both
    // fields.
    if (code == 32 && req[13] != 0) { r.batchEntries = req[14]; r.layout = req[13]; }
    // Logged before the switch, so a move that an emergency stop discards still shows up in
    // Requests and CountRequests.
    log.push_back(r);
    switch (code)
    {
        case 1:
            if (arg == 0 || arg == 255) { FillIdentity(reply, arg == 255); return true; }
            if (arg == 2) { Put32(reply + 8, cycleTicks); return true; }
            if (arg == 3)
            {
                std::memcpy(reply + 8, dataBlock, sizeof dataBlock);
                // Only the flag goes down; the block's bytes stay until TripProbe or OfferData
                // writes the next one.
                dataPending = false;
                return true;
            }
            break;  // status
        case 2:
            if (arg == 1)
            {
                netWritten = true;
                netDhcp = req[8] != 0;
                std::memcpy(netMac, req + 9, 6);
                netIp = Get32(req + 16);
                netMask = Get32(req + 20);
                netPort = Get32(req + 24);
                FillIdentity(reply, false);
                return true;
            }
            // Only argument 2 sets the cycle time. It is stored before the reply is built, so the
            // answer carries the new value.
            if (arg == 2) cycleTicks = Get32(req + 8);
            Put32(reply + 8, cycleTicks);
            return true;
        case 3:
            // The stop flag and the queue stay untouched, yet the request still gets its status
            // reply.
            if (estopIgnored) break;
            // Stopping throws away the queued work, so a later release starts from an empty queue.
            if (arg == 1) { estop = true; queue.clear(); }
            else estop = false;
            break;
        case 69: case 67: case 65:
            break;  // immediate: nothing to move
        // Answered without a status, so a probe result still waiting in probeDone is not used up.
        case 238: case 239:
            return true;
        default:
            // Under emergency stop the request is dropped, but the sender still gets a normal
            // status reply.
            if (!estop) Enqueue(req);
            break;
    }
    FillStatus(reply);
    probeDone = false;  // reported once
    return true;
}

// Turns one request into one queue entry for Cycle. An entry with moves lasts one cycle per move;
// one without lasts for its cycle count.
void FakeUdpController::Enqueue(const uint8_t* req)
{
    const uint8_t code_ = req[1];
    Queued q { int32_t(Get32(req + 8)), {}, 1, code_ == 31 };
    const uint8_t code = req[1];
    if (code == 32)
    {
        const uint8_t layout = req[13];
        if (layout == 0)
        {
            std::vector<int32_t> d(9);
            for (int i = 0; i < 9; ++i) d[i] = int32_t(Get32(req + 28 + 4 * i));
            q.moves.push_back(d);
        }
        else
        {
            // The loop below stops at the 512-byte packet end whatever count the request claims:
            // at most 11 entries of 44 bytes, or 20 of 24.
            const int size = layout == 1 ? 44 : 24;
            const int n = req[14];
            for (int e = 0; e < n && 24 + (e + 1) * size <= 512; ++e)
            {
                const uint8_t* p = req + 24 + e * size;
                std::vector<int32_t> d(9);
                // The cast through int16_t keeps the sign: 0xFFFF is a step of -1, not 65535.
                for (int i = 0; i < 9; ++i) d[i] = int16_t(Get16(p + 4 + 2 * i));
                q.moves.push_back(d);
            }
        }
        // A batch of no entries still leaves the queue: Cycle finds no moves, counts 0 down to -1
        // and removes it.
        q.cycles = 0;
    }
    else if (code == 16)
    {
        // Bit i selects axis i. The position changes at once rather than in queue order, and axes
        // outside the mask keep theirs.
        const uint32_t mask = Get32(req + 12);
        for (int i = 0; i < 9; ++i)
            if ((mask >> i) & 1) pos[i] = int32_t(Get32(req + 16 + 4 * i));
        return;
    }
    else if (code == 31)
    {
        q.cycles = 1;
    }
    else if (code == 48)
    {
        // A dwell is timed by the controller in its own cycles, as the
        // maker's controller does: the buffer stays busy until it is over.
        const double ms = double(Get32(req + 12));
        // Ticks become milliseconds here: 408000 ticks make a 2 ms cycle, so a 5 ms dwell is 2.5
        // cycles, rounded up to 3.
        const double cycleMs = double(cycleTicks) / 204000.0;
        // The cap comes before the cast because a larger double would not fit an int. A dwell of 0
        // ms still takes one cycle.
        q.cycles = std::max(1, int(std::min(1e9, std::ceil(ms / cycleMs))));
    }
    queue.push_back(q);
}

// Runs one controller cycle: takes one move from the front entry, or counts that entry down by
// one.
void FakeUdpController::Cycle()
{
    // Empty cycles count only after the first move. They become a stall only when another move
    // follows, so the quiet after the last move is not starvation.
    if (queue.empty() && !estop && movedOnce) ++idleSinceMove;
    if (queue.empty() || estop) return;
    Queued& q = queue.front();
    sourceIdx = q.slot;
    if (!q.moves.empty())
    {
        // A copy, because the erase below destroys the element and the values are needed after it.
        const std::vector<int32_t> d = q.moves.front();
        q.moves.erase(q.moves.begin());
        for (int i = 0; i < 9; ++i) pos[i] += d[i];
        // With three empty cycles between two moves, the second adds 3 to starved and one entry of
        // 3 to stalls.
        if (movedOnce && idleSinceMove > 0)
        {
            starved += idleSinceMove;
            stalls.push_back(idleSinceMove);
        }
        idleSinceMove = 0;
        movedOnce = true;
        // A move of all zeros ends a stall but does not count as motion here.
        if (std::any_of(d.begin(), d.end(), [](int32_t v) { return v != 0; })) lastMoved = std::chrono::steady_clock::now();
        // After this pop q no longer refers to a live entry, so nothing below in this branch may
        // use it.
        if (q.moves.empty()) queue.pop_front();
        // Counts moves, not cycles: a countdown of 3 trips on the third move after the probe
        // entry, and the moves still queued are dropped.
        if (probeCountdown > 0 && --probeCountdown == 0)
        {
            TripProbe();
            queue.clear();
        }
        return;
    }
    // A probe entry that finds no arm left just takes its cycle and trips nothing.
    if (q.probe && probeArms > 0)
    {
        --probeArms;
        if (probeAfter > 0) probeCountdown = probeAfter;
        else TripProbe();
    }
    if (--q.cycles <= 0) queue.pop_front();
}

// Builds the result block in the layout OfferData uses: index at 4, byte length at 8, element size
// at 10, data from 12. The length 36 is nine values of 4 bytes.
void FakeUdpController::TripProbe()
{
    probeDone = true;
    std::memset(dataBlock, 0, sizeof dataBlock);
    Put32(dataBlock + 4, 100001);
    Put16(dataBlock + 8, 36);
    Put16(dataBlock + 10, 4);
    // The positions come from ArmProbe, not from pos, so a test chooses what the probe reports.
    for (int i = 0; i < 9; ++i) Put32(dataBlock + 12 + 4 * i, (uint32_t) probeSteps[i]);
    dataPending = true;
}

// The setters and getters from here on take the lock. Execute, Cycle and their helpers above use
// the same fields without it, so their caller must hold it.
void FakeUdpController::DropReplies(int n) { std::lock_guard<std::mutex> g(lock); drop = n; }
void FakeUdpController::LoseReplies(int oneIn)
{
    std::lock_guard<std::mutex> g(lock);
    loseOneIn = oneIn;
    // The spacing is counted afresh from this call; the total in lost carries on.
    sinceLoss = 0;
}
int FakeUdpController::LostReplies() const { std::lock_guard<std::mutex> g(lock); return lost; }
void FakeUdpController::DelayReplies(int ms) { std::lock_guard<std::mutex> g(lock); replyDelayMs = ms; }
void FakeUdpController::DropRequests(int n) { std::lock_guard<std::mutex> g(lock); dropIn = n; }
void FakeUdpController::SetEStopIgnored(bool i) { std::lock_guard<std::mutex> g(lock); estopIgnored = i; }
bool FakeUdpController::EStop() const { std::lock_guard<std::mutex> g(lock); return estop; }
void FakeUdpController::WrongSequence(int n) { std::lock_guard<std::mutex> g(lock); wrongSeq = n; }
void FakeUdpController::WrongChecksum(int n) { std::lock_guard<std::mutex> g(lock); wrongSum = n; }
void FakeUdpController::Busy(int n) { std::lock_guard<std::mutex> g(lock); busy = n; }
// A second call replaces the deadline, so it can shorten the busy time as well as lengthen it.
void FakeUdpController::BusyFor(int ms)
{
    std::lock_guard<std::mutex> g(lock);
    busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}
std::vector<std::chrono::steady_clock::time_point> FakeUdpController::BusyAnswered() const
{
    std::lock_guard<std::mutex> g(lock);
    return busyAnswered;
}
void FakeUdpController::SetSilent(bool s) { std::lock_guard<std::mutex> g(lock); silent = s; }
// Acts like the stop request, but leaves no log entry and works even when estopIgnored is set.
void FakeUdpController::SetEStop(bool on)
{
    std::lock_guard<std::mutex> g(lock);
    estop = on;
    if (on) queue.clear();
}
void FakeUdpController::SetStuck(bool s) { std::lock_guard<std::mutex> g(lock); stuck = s; }

void FakeUdpController::ArmProbe(const int32_t steps[9], int afterPoints, int times)
{
    std::lock_guard<std::mutex> g(lock);
    std::memcpy(probeSteps, steps, sizeof probeSteps);
    probeArms = times;
    probeAfter = afterPoints;
    // Drops a countdown left from an earlier arming, so an old probe cannot trip with the new
    // steps.
    probeCountdown = 0;
}

void FakeUdpController::OfferData(int32_t index, uint16_t elementSize, const std::vector<uint8_t>& elements)
{
    std::lock_guard<std::mutex> g(lock);
    std::memset(dataBlock, 0, sizeof dataBlock);
    Put32(dataBlock + 4, (uint32_t) index);
    Put16(dataBlock + 8, (uint32_t) elements.size());
    Put16(dataBlock + 10, elementSize);
    std::memcpy(dataBlock + 12, elements.data(), std::min<size_t>(elements.size(), sizeof dataBlock - 12));
    dataPending = true;
}

void FakeUdpController::Position(int32_t out[9]) const
{
    std::lock_guard<std::mutex> g(lock);
    std::memcpy(out, pos, sizeof pos);
}

std::chrono::steady_clock::time_point FakeUdpController::LastMoved() const
{
    std::lock_guard<std::mutex> g(lock);
    return lastMoved;
}

// A running dwell keeps its entry in the queue, so this stays false until the dwell is over.
bool FakeUdpController::Idle() const
{
    std::lock_guard<std::mutex> g(lock);
    return queue.empty();
}

int64_t FakeUdpController::StarvedCycles() const
{
    std::lock_guard<std::mutex> g(lock);
    return starved;
}

std::vector<int64_t> FakeUdpController::Stalls() const
{
    std::lock_guard<std::mutex> g(lock);
    return stalls;
}

int64_t FakeUdpController::RequestsArrived() const
{
    std::lock_guard<std::mutex> g(lock);
    return arrived;
}

std::vector<FakeUdpController::Request> FakeUdpController::Requests() const
{
    std::lock_guard<std::mutex> g(lock);
    return log;
}

// A negative argument matches every argument; 0 is a real value and matches only itself.
int FakeUdpController::CountRequests(uint8_t code, int argument) const
{
    std::lock_guard<std::mutex> g(lock);
    int n = 0;
    for (const Request& r : log)
        if (r.code == code && (argument < 0 || r.argument == argument)) ++n;
    return n;
}

uint32_t FakeUdpController::CycleTicks() const
{
    std::lock_guard<std::mutex> g(lock);
    return cycleTicks;
}
