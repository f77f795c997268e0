#pragma once
// The ring of motion records between the interpreter (producer, through the
// engine's motion callback) and the interpolator (consumer, through eng_*).
//
// Records become readable in order, each move only once the next move or a
// stop point has arrived, because its corner angles (`angleToNext`) need the
// next move's start direction. Records not yet decided wait in `heldRecords`;
// decided records whose slot is still occupied wait in `pendingRecords`: the
// ring never stores onto an occupied slot, it makes the producer wait instead
// (the engine executes no further program line while anything is pending).
//
// Ownership: the buffer owns every record it holds. Records are released only
// on the motion-engine thread (Free, FreeUnread, the destructor), so a record
// the interpolator still reads is never freed under it.
//
// Threads: Write, FlushHeld, Read, Peek, GetCurrent, SetReadIdx,
// SetProcessedIdx, Free, FreeUnread and WaitForFree belong to the
// motion-engine thread. The counts, the index getters and GetLineOfIndex may be
// called from any thread: they read atomics and a per-slot line table, never
// a record, and give snapshots.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>
#include "core/AxisVec.h"
#include "record/MotionCmd.h"

class MotionBuffer
{
public:
    /// The program lines one merged feed line spans, oldest first: where
    /// along the line (from its start, in the X Y Z direction `unit`) each
    /// ends, its line and the engine's tag of its state and mark. The slot's
    /// own line is the record's; its tag is that of the first line, so a
    /// reader that does not ask where the machine is assumes no more done.
    struct Parts
    {
        struct Part
        {
            double end;
            int line;
            int64_t tag;
        };
        double start[3] = {};
        double unit[3] = {};
        std::vector<Part> parts;
        /// The part the machine at `position` (machine X, Y, Z) is on: the
        /// first whose end it has not passed; the first when the position is
        /// not known.
        const Part& At(const double* position) const;
    };
    /// The line and tag of the record in a slot where the machine stands.
    struct Located
    {
        int line;
        int64_t tag;
    };

    MotionBuffer() = default;
    ~MotionBuffer();
    MotionBuffer(const MotionBuffer&) = delete;
    MotionBuffer& operator=(const MotionBuffer&) = delete;

    /// Empties the buffer and sizes the ring: `requested` clamped to
    /// 32..1048576, halved while the allocation fails (0 slots when even 16
    /// cannot be had: then every write is ignored and every read gives null).
    void Init(int requested);

    int GetSize() const { return size; }
    int GetWriteIdx() const { return writeIdx.load(std::memory_order_acquire); }
    int GetReadIdx() const { return readIdx.load(std::memory_order_acquire); }
    int GetProcessedIdx() const { return processedIdx.load(std::memory_order_acquire); }
    int GetFreeIdx() const { return freeIdx.load(std::memory_order_acquire); }
    int GetFull() const;         ///< occupied slots
    int GetFree() const;         ///< writable slots (one always stays empty)
    int GetUnread() const;       ///< stored records not yet read
    int GetUnprocessed() const;  ///< stored records not yet handed to the controller
    /// Records written but not yet in the ring (waiting for the next move or
    /// for a free slot). Engine thread.
    int GetWaiting() const { return (int) (heldRecords.size() + pendingRecords.size()); }
    /// Decided records waiting only for a free slot. Engine thread.
    int GetPending() const { return (int) pendingRecords.size(); }

    /// Copies `rec` into the buffer (its extra records are copied, not shared).
    /// `tag` travels with it to its slot (GetTagOfIndex): the engine's mark of
    /// the modal state the record was made under; 0 for none.
    void Write(const MotionCmd::Data* rec, int64_t tag = 0, std::shared_ptr<const Parts> parts = nullptr);
    /// Decides every held record now (as if a stop point had come) and stores
    /// what fits.
    void FlushHeld();
    /// Moves pending records into free slots, oldest first.
    void StorePending();

    /// The record at the read index, which advances; null when nothing is unread.
    MotionCmd::Data* Read();
    /// The record in a slot; null outside 0..size-1 or for an empty slot.
    MotionCmd::Data* Peek(int slot) const;
    /// The record at the read index without advancing.
    MotionCmd::Data* GetCurrent() const;
    /// Moves the read index (a planner walking back); ignored outside the ring.
    void SetReadIdx(int slot);
    /// Notes the slot last handed to the controller; negative values are ignored.
    void SetProcessedIdx(int slot);

    /// Releases read records from the free index up to, not including, `upTo`;
    /// never an unread one. Then stores pending records into the room made.
    void Free(int upTo);
    /// Drops the held, pending and unread records (newest first), keeping
    /// the read records that are not yet released.
    void FreeUnread();
    /// Waits until n slots are writable: false at once for n >= size, false
    /// when `exitRequested` is set or after `timeoutMs`; true for n <= 0.
    bool WaitForFree(int n, const std::atomic<bool>* exitRequested, int timeoutMs = 600000) const;

    /// The program line of the record last stored in a slot (the controller
    /// reports the slot it executes); -1 for a slot outside the ring or one
    /// never used. Any thread; releases nothing.
    int GetLineOfIndex(int slot) const;
    /// The tag written with the record last stored in a slot; 0 for a slot
    /// outside the ring or one never used. Any thread.
    int64_t GetTagOfIndex(int slot) const;
    /// The line and tag of the part of the record last stored in a slot that
    /// the machine at `position` (machine axes; null: not known) is on: for a
    /// merged line the program line whose share it executes, else the
    /// slot's line and tag. Any thread.
    Located LocateInSlot(int slot, const double* position) const;

    /// Start direction of the newest record written (unset when not a move).
    const AxisVec& GetLookAheadDirection() const { return lookAheadDirection; }

private:
    /// A record not yet in the ring, with its tag.
    struct Waiting
    {
        MotionCmd::Data* rec;
        int64_t tag;
        std::shared_ptr<const Parts> parts;
    };
    void Decide(const Waiting& w);
    void ComputeAngles(MotionCmd::Data* rec) const;
    void Place(const Waiting& w);
    void Release(int slot);
    void Clear();

    AxisVec lookAheadDirection;
    std::vector<Waiting> heldRecords;               ///< owned; waiting for the next move
    std::deque<Waiting> pendingRecords;             ///< owned; angles known, waiting for a slot
    int size = 0;
    std::unique_ptr<MotionCmd::Data*[]> slots;      ///< owned records; null = empty
    std::unique_ptr<std::atomic<int32_t>[]> lines;  ///< line of the record last stored per slot
    std::unique_ptr<std::atomic<int64_t>[]> tags;   ///< tag of the record last stored per slot
    std::unique_ptr<std::shared_ptr<const Parts>[]> slotParts;   ///< of the record last stored per slot; guarded by partsLock
    mutable std::mutex partsLock;
    std::recursive_mutex lock;
    std::atomic<int32_t> writeIdx { 0 }, readIdx { 0 }, processedIdx { 0 }, freeIdx { 0 };
};
