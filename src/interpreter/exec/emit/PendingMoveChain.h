#pragma once
// The feed lines held back for merging: the oldest to the newest pending
// MoveLine record, the chain start (the machine start of the oldest), and what
// the closeness test of a new line needs.
//
// Storage. Only the newest record is kept whole. A pending line can also be
// kept as its program line, programmed speed and end (88 bytes, in blocks of
// 4096), from which MakeLineRecord (MoveGeometry.h) rebuilds the record
// exactly as MotionCmd_MoveLine made it: the emission path only queues such
// plain records, all lines of a chain share speed and speed mode, and each
// starts where the one before it ends (the chain start for the first). Lines
// are kept only while the caller asks for it (the emission path asks before
// the program's first move has completed, the only time its lines may have to
// leave one by one), so an ordinary run, however long, costs no memory per
// line.
//
// The closeness test. A new end E may join when every pending end P lies
// within the tolerance of the segment from the chain start S to E. The
// distance to a segment is a convex function of the point, so its largest
// value over a set of points is reached at a point that is not inside the
// convex hull of the others. The chain therefore keeps "witnesses": each new
// end is pushed, and while the previous witness lies on the segment from the
// one before it (or S) to the new end, within `absorbLimit`, it is dropped. A
// straight run keeps one witness, so testing it costs the same at its millionth
// line as at its second. What the dropped points may deviate adds up in
// `slack`, and the test asks every witness to be within tolerance - slack, so
// no merged line ever leaves a pending point further out than the tolerance;
// slack stays below `slackLimit` (a micrometre), so only a point within that of
// the tolerance itself can be judged differently from testing every point.
// Points that are not on a line are all kept; when more than `witnessLimit`
// would be needed the chain takes no more lines, which bounds the test's cost.
//
// Threads: belongs to one LineExecCls, used on its interpreter's thread.

#include "record/MotionCmd.h"
#include "interpreter/exec/emit/EqualValues.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace Interpreter
{
class PendingMoveChain
{
public:
    static constexpr double absorbLimit = 1e-9;
    static constexpr double slackLimit = 1e-6;
    static constexpr size_t witnessLimit = 1000;

    PendingMoveChain() { Clear(); }

    bool IsEmpty() const { return count == 0; }
    int Count() const { return static_cast<int>(count); }
    /// The machine start of the oldest pending line; all NaN while empty.
    const AxisVec& ChainStart() const { return chainStart; }
    /// The newest pending record; only valid while the chain is not empty.
    const MotionCmd::Data& Newest() const { return records[newestSlot]; }
    /// A record to build the next plain line in: Append takes it over without
    /// copying it. Valid until the next Scratch or Append. Every field is as
    /// in a newly constructed record except the two positions and the
    /// geometry of ComputeMoveGeometry, which may still hold an earlier
    /// line's: its user writes both positions, and the geometry is computed
    /// before a motion consumer is handed the record. Its user writes only
    /// the fields of a plain line (the header, the speed fields, the two
    /// positions and that geometry); the consumers a merged line is handed
    /// to read it and change nothing.
    MotionCmd::Data& Scratch()
    {
        const int slot = 1 - newestSlot;
        MotionCmd::Data& scratch = records[slot];
        if (scratch.head == nullptr && plainOnly[slot])
        {
            ClearPlainLineFields(scratch);
            return scratch;
        }
        return ResetScratch();
    }

    /// Whether every pending end lies within `tolerance` of the segment from
    /// the chain start to `end` (X, Y, Z), as measured by the merge rule. False
    /// for an empty chain and when the chain takes no more lines.
    bool IsCloseToLine(const double* end, double tolerance) const;

    /// Whether a record starts exactly where the newest pending line ends.
    bool Continues(const MotionCmd::Data& record) const
    {
        return count != 0 && EqualValues(record.move.startPosition, Newest().move.position, 0, 9);
    }
    /// Queues a plain MoveLine record as the newest (the record from Scratch
    /// is taken over, any other copied); the first one sets the
    /// chain start to its start position, every later one must continue the
    /// chain (Continues). With `keep`, and when every line before it was
    /// kept, the line can later leave on its own (Rebuild).
    void Append(const MotionCmd::Data& record, bool keep);
    /// Clear, then Append(record, false) in one step: the usual way of a
    /// line that does not join the run before it.
    void Restart(const MotionCmd::Data& record);
    /// How many of the oldest pending lines were kept one by one.
    int KeptCount() const { return static_cast<int>(kept); }
    /// Kept line `index` (0 = oldest) rebuilt into `out`.
    void Rebuild(int index, MotionCmd::Data& out) const;
    /// One line from `start` to the newest end, with the newest line's program
    /// line and speed: the whole run from the chain start (Merged(ChainStart()))
    /// or what follows the kept lines.
    void Merged(const AxisVec& start, MotionCmd::Data& out) const;
    /// Merged(ChainStart()) made in the newest record itself, which is
    /// returned: for emitting the whole run without copying the record. Only
    /// Clear and Append may follow. Without `geometry` only the start is set
    /// (for a consumer that reads nothing but the line's ends).
    MotionCmd::Data& MergeIntoNewest(bool geometry)
    {
        MotionCmd::Data& newest = records[newestSlot];
        if (geometry) ComputeStraightGeometryFrom(newest, chainStart.axis);
        else
            for (int i = 0; i < 9; ++i) newest.move.startPosition[i] = chainStart.axis[i];
        return newest;
    }
    /// Where the lines after the kept ones start.
    const AxisVec& EndOfKept() const { return kept > 0 ? At(kept - 1).end : chainStart; }
    /// Forgets every pending line; the chain start becomes all NaN.
    void Clear();

    /// Witnesses kept for the closeness test (for tests and benchmarks).
    size_t WitnessCount() const { return witnesses.size(); }

private:
    struct Entry
    {
        int line;
        double programmedSpeed;
        AxisVec end;
    };
    static constexpr size_t blockSize = 4096;

    /// What Initialize leaves in the fields of a plain line that are not
    /// always written whole before anyone reads them: the header and the speed
    /// fields up to `stopAtEnd`. Both positions are written by every plain
    /// line, and the geometry (`delta` to `angleEnd`) by ComputeMoveGeometry
    /// before a motion consumer is handed the record (a record without it goes
    /// only to the preview, which reads its ends); the planner's corner angles
    /// and working values among the geometry are never written, so they stay 0.
    static void ClearPlainLineFields(MotionCmd::Data& r)
    {
        r.type = MotionCmd::Unknown;
        r.line = -1;
        r.slot = -1;
        r.expectSignal = 0;
        std::memset(r.payloadBytes, 0, offsetof(MotionCmd::Data::MovePayload, stopAtEnd));
    }
    /// Scratch for a record that may hold more than a plain line.
    MotionCmd::Data& ResetScratch();
    void AddWitness(const Point3& end);
    /// Makes `record` the newest: takes the scratch record over, copies any other.
    void TakeNewest(const MotionCmd::Data& record);
    Entry& At(size_t index) const { return blocks[index / blockSize][index % blockSize]; }

    std::vector<std::unique_ptr<Entry[]>> blocks;
    size_t count = 0;
    size_t kept = 0;
    // The newest record and the scratch record; they trade places when the
    // scratch record is appended (a record is 1.9 kB: a copy per line shows).
    MotionCmd::Data records[2];
    int newestSlot = 0;
    // Per record: every byte outside the fields of a plain line is as a
    // cleared record has it, so clearing the header and the speed fields
    // readies it for the next plain line (clearing all 1.9 kB per line
    // shows). False once any other record was copied in.
    bool plainOnly[2] = { true, true };
    AxisVec chainStart;
    std::vector<Point3> witnesses;
    double slack = 0.0;
};
}
