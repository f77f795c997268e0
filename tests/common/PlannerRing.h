#pragma once
// A ring of records for driving the planner without the engine: the program
// is fed into the ring as slots become free (as the engine's interpreter
// would), every point the planner sends is recorded, and a point releases the
// records before its slot (as the engine's output does). The control word
// follows the same rules as the engine's: a stronger request is never
// replaced by a weaker one.
#include "motion/planner/PlannerSettings.h"
#include "motion/planner/PlannerRecordSource.h"
#include "motion/planner/Interpolator_v1.h"
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <vector>

struct SentPoint
{
    int slot;
    MotionCmd::Type type;
    int line;
    double pos[9];
    bool backlashOnly;
    double offset[9];   ///< the backlash offsets the record carries (moves only)
};

class PlannerRing : public PlannerRecordSource
{
public:
    explicit PlannerRing(int size = 64, PlannerSettings* shared = nullptr)
        : ring(static_cast<size_t>(size)), used(static_cast<size_t>(size), false)
    {
        if (shared != nullptr)
            record = shared;
    }

    std::vector<MotionCmd::Data> program;   ///< fed in order
    size_t fed = 0;
    /// Instead of `program`: makes the next record, false when there is none.
    /// Long programs are made as the ring takes them, never held whole.
    std::function<bool(MotionCmd::Data&)> generator;
    bool generatorDone = false;
    /// Whether sent points are kept in `sent` (a benchmark only counts them).
    bool keepSent = true;
    long pointCount = 0;
    std::vector<MotionCmd::Data> ring;
    std::vector<bool> used;
    int writeIdx = 0, readIdx = 0, freeIdx = 0;
    int ctrl = MotionCmd::CtrlNone;
    int jogBits = 0;
    double jogSpeed = 0.0;
    int abortWord = 0;
    double spindleRpm = 0.0;   ///< what the controller reports, signed
    /// Spindle commands the planner asked for, in order (1 stop, 2 reverse).
    std::vector<int> spindleCommands;
    /// A spindle model for the test: told of every command, and of every
    /// output cycle (each point sent), so that `spindleRpm` can follow it.
    std::function<void(int command)> onSpindleCommand;
    std::function<void()> onCycle;
    bool spindleAccepts = true;   ///< false: spindle commands cannot be passed on
    std::vector<SentPoint> sent;
    int refuseAt = -1;
    /// A request that another thread makes just as the planner confirms a
    /// program pause (applied inside SetCtrlPause, before its check); -1 none.
    int raceOnPause = -1;   ///< the n-th call (from 0) of the callback refuses
    int calls = 0;

    static PlannerRing*& Current()
    {
        static PlannerRing* current = nullptr;
        return current;
    }

    /// Stores program records while the ring has room.
    void Feed()
    {
        const int size = static_cast<int>(ring.size());
        while (Occupied() < size - 1)
        {
            MotionCmd::Data& slotRec = ring[static_cast<size_t>(writeIdx)];
            if (generator)
            {
                if (generatorDone || !generator(slotRec))
                {
                    generatorDone = true;
                    return;
                }
            }
            else if (fed < program.size())
                slotRec = program[fed++];
            else
                return;
            slotRec.slot = writeIdx;
            used[static_cast<size_t>(writeIdx)] = true;
            CloseCorner(slotRec);
            writeIdx = (writeIdx + 1) % size;
        }
    }

    /// The engine's ring fills in a move's corner angles once the next move
    /// arrives; a record that needs rest in between leaves the corner open.
    int lastMoveSlot = -1;
    void CloseCorner(MotionCmd::Data& rec)
    {
        const bool move = rec.type == MotionCmd::MoveLine || rec.type == MotionCmd::MoveArc
            || rec.type == MotionCmd::MoveTraverse;
        if (!move)
        {
            if (rec.IsSpeedZero())
                lastMoveSlot = -1;
            return;
        }
        std::fill(rec.move.angleToNext, rec.move.angleToNext + 3, 0.0);
        if (lastMoveSlot >= 0 && used[static_cast<size_t>(lastMoveSlot)])
        {
            MotionCmd::Data& prev = ring[static_cast<size_t>(lastMoveSlot)];
            for (int g = 0; g < 3; ++g)
            {
                const double* u = prev.move.dirEnd + 3 * g;
                const double* v = rec.move.dirStart + 3 * g;
                const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
                const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                double c = lu > 0 && lv > 0 ? (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv) : 1.0;
                c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
                prev.move.angleToNext[g] = std::acos(c);
            }
        }
        lastMoveSlot = rec.slot;
    }

    int Occupied() const
    {
        const int size = static_cast<int>(ring.size());
        return ((writeIdx - freeIdx) % size + size) % size;
    }

    void Release(int slot)
    {
        const int size = static_cast<int>(ring.size());
        while (freeIdx != slot && freeIdx != readIdx)
        {
            used[static_cast<size_t>(freeIdx)] = false;
            freeIdx = (freeIdx + 1) % size;
        }
    }

    // ---- PlannerRecordSource ------------------------------------------------
    MotionCmd::Data* Read() override
    {
        if (readIdx == writeIdx)
            return nullptr;
        MotionCmd::Data* d = &ring[static_cast<size_t>(readIdx)];
        readIdx = (readIdx + 1) % static_cast<int>(ring.size());
        return d;
    }
    MotionCmd::Data* Peek(int slot) override
    {
        if (slot < 0 || slot >= static_cast<int>(ring.size()) || !used[static_cast<size_t>(slot)])
            return nullptr;
        return &ring[static_cast<size_t>(slot)];
    }
    int GetBufferSize() override { return static_cast<int>(ring.size()); }
    int GetBufferUnread() override
    {
        const int size = static_cast<int>(ring.size());
        return ((writeIdx - readIdx) % size + size) % size;
    }
    int GetReadIdx() override { return readIdx; }
    int GetFreeIdx() override { return freeIdx; }
    void SetReadIdx(int slot) override { readIdx = slot; }
    void FreeUnread() override
    {
        const int size = static_cast<int>(ring.size());
        while (writeIdx != readIdx)
        {
            writeIdx = (writeIdx - 1 + size) % size;
            used[static_cast<size_t>(writeIdx)] = false;
        }
        fed = program.size();
        generatorDone = true;
    }
    int GetCtrl() override { return ctrl; }
    /// The planner's input record: the ring's own, or the one it was built
    /// with, which the test may change between steps (the engine refreshes
    /// its record between steps too).
    const PlannerSettings* GetPlannerSettings() override { return record; }
    PlannerSettings settings = PlannerSettings::Defaults();
    PlannerSettings* record = &settings;
    int GetCtrlAbort() override { return abortWord; }
    bool SetCtrlPause() override
    {
        if (raceOnPause >= 0)
            ctrl = raceOnPause;
        raceOnPause = -1;
        return Move(MotionCmd::CtrlPause, 2);
    }
    bool SetCtrlPauseNone() override
    {
        if (ctrl > MotionCmd::CtrlPauseEnd)
            return false;
        ctrl = MotionCmd::CtrlNone;
        return true;
    }
    bool SetCtrlStopSoft() override { return Move(MotionCmd::CtrlStopSoft, 7); }
    bool SetCtrlStopHard() override
    {
        ctrl = MotionCmd::CtrlStopHard;
        return true;
    }
    int GetJogDir(double* speed) override
    {
        *speed = jogSpeed;
        return jogBits;
    }
    double GetSpindleRPM() override { return spindleRpm; }
    bool SpindleReverse() override { return SpindleCommand(2); }
    bool SpindleStop() override { return SpindleCommand(1); }
    bool SpindleCommand(int command)
    {
        if (!spindleAccepts)
            return false;
        spindleCommands.push_back(command);
        if (onSpindleCommand)
            onSpindleCommand(command);
        return true;
    }
    PlannerOutputCB GetInterpolatorOutputCB() override { return &Output; }

    static bool Output(int slot, MotionCmd::Data* record, double* positions, bool backlashOnly)
    {
        PlannerRing* self = Current();
        if (self->calls++ == self->refuseAt)
            return false;
        ++self->pointCount;
        if (self->onCycle && !backlashOnly)
            self->onCycle();
        if (!self->keepSent)
        {
            self->Release(slot);
            return true;
        }
        SentPoint p;
        p.slot = slot;
        p.type = record->type;
        p.line = record->line;
        std::memcpy(p.pos, positions, sizeof(p.pos));
        p.backlashOnly = backlashOnly;
        const bool move = record->type == MotionCmd::MoveLine || record->type == MotionCmd::MoveArc
            || record->type == MotionCmd::MoveTraverse;
        for (int i = 0; i < 9; ++i) p.offset[i] = move ? record->move.backlashOffset[i] : 0.0;
        self->sent.push_back(p);
        self->Release(slot);
        return true;
    }

private:
    bool Move(int to, int strength)
    {
        if (ctrl > strength)
            return false;
        ctrl = to;
        return true;
    }
};
