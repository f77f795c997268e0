/*
 * Takes copies of motion records, works out their corner angles once the following move is known,
 * and keeps them in a ring until the interpolator has finished with them. A record passes from the
 * held list to the pending list to a slot, and is deleted when the free index moves over it. The
 * free, read and write indices follow each other round the ring, and their distances modulo the
 * size give the counts. Init must run first, since without slots writes are dropped.
 */
#include "motion/engine/MotionBuffer.h"
#include <algorithm>
#include <cmath>
#include <chrono>
#include <new>
#include <thread>
#include "motion/planner/maths/CornerMaths.h"

namespace
{
constexpr int minSlots = 32;
constexpr int maxSlots = 1 << 20;

bool IsMove(const MotionCmd::Data* r)
{
    return r->type == MotionCmd::MoveTraverse || r->type == MotionCmd::MoveLine || r->type == MotionCmd::MoveArc;
}
}

MotionBuffer::~MotionBuffer()
{
    Clear();
}

void MotionBuffer::Clear()
{
    for (const Waiting& w : heldRecords) delete w.rec;
    heldRecords.clear();
    for (const Waiting& w : pendingRecords) delete w.rec;
    pendingRecords.clear();
    for (int i = 0; i < size; ++i)
    {
        delete slots[(size_t) i];
        slots[(size_t) i] = nullptr;
    }
    writeIdx = readIdx = processedIdx = freeIdx = 0;
}

void MotionBuffer::Init(int requested)
{
    Clear();
    slots.reset();
    lines.reset();
    tags.reset();
    {
        std::lock_guard<std::mutex> g(partsLock);
        slotParts.reset();
    }
    int n = std::clamp(requested, minSlots, maxSlots);
    for (;;)
    {
        slots.reset(new (std::nothrow) MotionCmd::Data*[(size_t) n]);
        lines.reset(new (std::nothrow) std::atomic<int32_t>[(size_t) n]);
        tags.reset(new (std::nothrow) std::atomic<int64_t>[(size_t) n]);
        {
            std::lock_guard<std::mutex> g(partsLock);
            slotParts.reset(new (std::nothrow) std::shared_ptr<const Parts>[(size_t) n]);
        }
        if (slots && lines && tags && slotParts) break;
        // A size below 32 is the last one tried: 100 goes to 50, then 25, then 0. With size 0
        // every slot access is refused, whichever arrays were obtained.
        if (n < minSlots) { n = 0; break; }
        n /= 2;
    }
    size = n;
    // The new arrays hold indeterminate pointers, and Clear deletes whatever each slot holds, so
    // the slots must be nulled before use.
    for (int i = 0; i < size; ++i)
    {
        slots[(size_t) i] = nullptr;
        lines[(size_t) i].store(-1, std::memory_order_relaxed);
        tags[(size_t) i].store(0, std::memory_order_relaxed);
    }
    lookAheadDirection.SetAllNaN();
}

int MotionBuffer::GetFull() const
{
    // Adding the size keeps the difference positive after a wrap: with 32 slots, write 2 and free
    // 30 this gives 4. GetFree then gives 27, and the remaining slot stays empty so that equal
    // indices can only mean an empty ring.
    return size == 0 ? 0 : (size + GetWriteIdx() - GetFreeIdx()) % size;
}

int MotionBuffer::GetFree() const
{
    return size == 0 ? 0 : (size + GetFreeIdx() - GetWriteIdx() - 1) % size;
}

int MotionBuffer::GetUnread() const
{
    return size == 0 ? 0 : (size + GetWriteIdx() - GetReadIdx()) % size;
}

int MotionBuffer::GetUnprocessed() const
{
    return size == 0 ? 0 : (size + GetWriteIdx() - GetProcessedIdx()) % size;
}

void MotionBuffer::Write(const MotionCmd::Data* rec, int64_t tag, std::shared_ptr<const Parts> parts)
{
    if (size == 0 || rec == nullptr)
        return;
    auto* copy = new MotionCmd::Data(*rec);
    if (IsMove(copy))
    {
        std::copy(copy->move.dirStart, copy->move.dirStart + 9, lookAheadDirection.axis);
        std::fill(copy->move.angleToNext, copy->move.angleToNext + 3, 0.0);
    }
    else
        lookAheadDirection.SetAllNaN();

    const bool stopPoint = copy->IsSpeedZero();
    // The direction already belongs to the new record, so the older held ones are decided against
    // it before the new one joins them. A record that is neither a move nor a stop point leaves
    // the direction unset and waits with the others.
    if (AxisVec::IsFinite(&lookAheadDirection) || stopPoint)
    {
        for (const Waiting& h : heldRecords) Decide(h);
        heldRecords.clear();
    }
    if (stopPoint)
        Decide({ copy, tag, std::move(parts) });
    else
        heldRecords.push_back({ copy, tag, std::move(parts) });
    StorePending();
}

void MotionBuffer::FlushHeld()
{
    for (const Waiting& h : heldRecords) Decide(h);
    heldRecords.clear();
    StorePending();
}

void MotionBuffer::Decide(const Waiting& w)
{
    // The angles are fixed now, against the move that released the record,
    // even if the record must then wait for a free slot.
    if (IsMove(w.rec))
        ComputeAngles(w.rec);
    pendingRecords.push_back(w);
}

void MotionBuffer::ComputeAngles(MotionCmd::Data* rec) const
{
    double* angles = rec->move.angleToNext;
    std::fill(angles, angles + 3, 0.0);
    if (! AxisVec::IsFinite(&lookAheadDirection))
        return;
    // Each angle compares one group of three axes, so g = 1 uses entries 3 to 5 of both
    // directions. Without a following direction all three stay zero.
    for (int g = 0; g < 3; ++g)
        angles[g] = PlannerMaths::CornerAngle(rec->move.dirEnd + 3 * g, lookAheadDirection.axis + 3 * g);
}

void MotionBuffer::StorePending()
{
    // Taking from the front keeps program order; whatever finds no slot stays until a later Write
    // or Free tries again.
    while (! pendingRecords.empty() && GetFree() > 0)
    {
        Place(pendingRecords.front());
        pendingRecords.pop_front();
    }
}

// Needs a free slot, which StorePending has checked. The slot takes over ownership of the record.
void MotionBuffer::Place(const Waiting& waiting)
{
    MotionCmd::Data* rec = waiting.rec;
    const int w = GetWriteIdx();
    rec->slot = w;
    slots[(size_t) w] = rec;
    {
        std::lock_guard<std::mutex> g(partsLock);
        // Assigned even when null, so that a merged line stored here earlier does not lend its
        // parts to this record.
        slotParts[(size_t) w] = waiting.parts;
    }
    lines[(size_t) w].store(rec->line, std::memory_order_release);
    tags[(size_t) w].store(waiting.tag, std::memory_order_release);
    // Published last with release order, so a thread that sees the new index also sees the line
    // and tag stored before it.
    writeIdx.store((w + 1) % size, std::memory_order_release);
}

MotionCmd::Data* MotionBuffer::Read()
{
    if (size == 0 || GetFull() == 0 || GetUnread() == 0)
        return nullptr;
    const int r = GetReadIdx();
    readIdx.store((r + 1) % size, std::memory_order_release);
    // The buffer still owns the record; the pointer holds until Free passes its slot.
    return slots[(size_t) r];
}

MotionCmd::Data* MotionBuffer::Peek(int slot) const
{
    if (slot < 0 || slot >= size)
        return nullptr;
    return slots[(size_t) slot];
}

MotionCmd::Data* MotionBuffer::GetCurrent() const
{
    // With nothing unread this is the slot at the write index, which is kept empty, so the answer
    // is null.
    return size == 0 ? nullptr : slots[(size_t) GetReadIdx()];
}

void MotionBuffer::SetReadIdx(int slot)
{
    if (slot >= 0 && slot < size)
        readIdx.store(slot, std::memory_order_release);
}

void MotionBuffer::SetProcessedIdx(int slot)
{
    if (slot >= 0 && slot < size)
        processedIdx.store(slot, std::memory_order_release);
}

// The slot's line, tag and parts stay, so a position report for a released record can still be
// resolved.
void MotionBuffer::Release(int slot)
{
    delete slots[(size_t) slot];
    slots[(size_t) slot] = nullptr;
}

void MotionBuffer::Free(int upTo)
{
    if (size == 0)
        return;
    {
        std::lock_guard<std::recursive_mutex> g(lock);
        for (;;)
        {
            const int d = GetFull();
            // Stops when the ring is empty, when the oldest record is unread, or when the free
            // index has reached upTo. With 32 slots, free 5, read 12 and write 20, upTo 10
            // releases slots 5 to 9, while upTo 18 stops at 12, the first unread slot.
            if (d <= 0 || GetUnread() >= d || (size + GetWriteIdx() - upTo) % size >= d)
                break;
            const int f = GetFreeIdx();
            Release(f);
            freeIdx.store((f + 1) % size, std::memory_order_release);
        }
    }
    StorePending();
}

void MotionBuffer::FreeUnread()
{
    std::lock_guard<std::recursive_mutex> g(lock);
    for (const Waiting& w : heldRecords) delete w.rec;
    heldRecords.clear();
    for (const Waiting& w : pendingRecords) delete w.rec;
    pendingRecords.clear();
    while (GetFull() > 0 && GetUnread() > 0 && GetUnread() < GetFull())
    {
        // Steps the write index back one slot, from 0 to the last, so the newest record goes
        // first.
        const int w = (GetWriteIdx() + size - 1) % size;
        Release(w);
        writeIdx.store(w, std::memory_order_release);
    }
    lookAheadDirection.SetAllNaN();
}

bool MotionBuffer::WaitForFree(int n, const std::atomic<bool>* exitRequested, int timeoutMs) const
{
    if (n <= 0)
        return true;
    // At most size - 1 slots can ever be writable, so a larger request would only run into the
    // timeout.
    if (n >= size)
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (GetFree() < n)
    {
        if ((exitRequested != nullptr && exitRequested->load()) || std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int MotionBuffer::GetLineOfIndex(int slot) const
{
    if (slot < 0 || slot >= size)
        return -1;
    return lines[(size_t) slot].load(std::memory_order_acquire);
}

int64_t MotionBuffer::GetTagOfIndex(int slot) const
{
    if (slot < 0 || slot >= size)
        return 0;
    return tags[(size_t) slot].load(std::memory_order_acquire);
}

// Projects the position onto the line and compares the distance with each part's end. From X 10
// along +X with ends 4 and 9, X 14 is still the first part and X 15 the second. The list must not
// be empty, which LocateInSlot checks.
const MotionBuffer::Parts::Part& MotionBuffer::Parts::At(const double* position) const
{
    if (position == nullptr)
        return parts.front();
    double along = 0.0;
    for (int i = 0; i < 3; ++i)
        along += (position[i] - start[i]) * unit[i];
    // NaN would fail every comparison below and end at the last part, reporting lines as run that
    // may not be.
    if (! std::isfinite(along))
        return parts.front();
    // A machine standing at a line's end (to the controller's step) has not
    // begun the next: what lies between them is not yet run.
    const double margin = 1e-6;
    for (const Part& p : parts)
        if (along <= p.end + margin)
            return p;
    return parts.back();
}

MotionBuffer::Located MotionBuffer::LocateInSlot(int slot, const double* position) const
{
    if (slot < 0 || slot >= size)
        return { -1, 0 };
    std::shared_ptr<const Parts> parts;
    {
        std::lock_guard<std::mutex> g(partsLock);
        // The shared pointer keeps the parts alive after the lock is dropped, even if Place
        // refills the slot during the search.
        parts = slotParts[(size_t) slot];
    }
    if (parts == nullptr || parts->parts.empty())
        return { GetLineOfIndex(slot), GetTagOfIndex(slot) };
    const Parts::Part& p = parts->At(position);
    return { p.line, p.tag };
}
