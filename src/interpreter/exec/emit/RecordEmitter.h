#pragma once
// The one path by which motion records leave the interpreter: plain feed
// lines wait in the pending chain, where runs of nearly collinear lines merge
// into one; every other record first empties the chain and then goes to the
// consumers (RecordSink). Every handler group of the executor sends its
// records here.
//
// Results: 0 success; 2 a consumer refused a record; any other value an error
// recorded with ErrorRecorder::SetError.
//
// Threads: one per interpreter, used on that interpreter's thread only.

#include "interpreter/exec/emit/PendingMoveChain.h"
#include "interpreter/exec/emit/RecordSink.h"
#include "interpreter/state/ModalState.h"
#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class InterpState;
class ParamLookup;

namespace Interpreter
{
class ErrorRecorder;
class RecordSink;

class RecordEmitter
{
public:
    /// `state`: emission on or off, the modal feed and blending, the move
    /// count; `lookup`: the actual spindle speed for feed per revolution.
    RecordEmitter(InterpState& state, ParamLookup& lookup, ErrorRecorder& errors, RecordSink& output);
    RecordEmitter(const RecordEmitter&) = delete;
    RecordEmitter& operator=(const RecordEmitter&) = delete;

    /// A plain feed line joins the pending chain; anything else empties the
    /// chain and is emitted.
    int MotionCmd_Process(MotionCmd::Data& record);
    int MotionCmd_MoveLineAppend(MotionCmd::Data& record);
    /// Empties the pending chain: as one merged line, or each line as queued.
    int FlushPendingMoves(bool separately);
    int ClearPendingMoves();
    /// Hands a record to the consumers at once (nothing while emission is off).
    int EmitRecord(MotionCmd::Data& record);
    /// The same for a record made under `modal`, with the journal at `mark`,
    /// rather than the live state; a merged line with its `parts`.
    int EmitRecord(MotionCmd::Data& record, const ModalState& modal, uint64_t mark, const RecordPart* parts = nullptr,
                   int partCount = 0);
    int PreviewRecord(const MotionCmd::Data& record, const ModalState& modal);
    /// The error for a preview point its consumer refused (code 2).
    int RefusedPoint(int line);
    /// A feed line from start to end, at the explicit speed or by the modal
    /// feed mode with F.
    int MotionCmd_MoveLine(int line, const AxisVec& start, const AxisVec& end, double explicitSpeed, double F);
    int MotionCmd_MoveLineSetSpeed(MotionCmd::Data& record, double F);
    const PendingMoveChain& GetPendingMoves() const { return pending; }

    /// The most lines one merged line spans on a machine run: each costs its
    /// share's bounds, so a long straight run leaves in pieces of this many.
    static constexpr int partLimit = 1024;

private:
    // Nearly every call passes 0 on: only another code goes out of line.
    int Pass(const char* function, int code) { return code == 0 ? 0 : PassOn(function, code); }
    int PassOn(const char* function, int code);
    /// 0, or the error for a record with a position past CoordinateRange.
    int InRange(const char* function, const MotionCmd::Data& record);
    /// feedPerMinute / 60, the same division only once for a run of lines at
    /// one feed (keyed by the value's bits, so -0 and +0 stay apart).
    double FeedPerSecond(double feedPerMinute);
    /// A feed line's speed in feed per minute (feed mode 0).
    void SetFeedPerMinuteSpeed(MotionCmd::Data::MovePayload& m);
    /// Notes the live state and the journal's mark as those of the pending
    /// chain's newest line, and that line's share of the chain (only for a
    /// motion consumer, the one that asks for it).
    void KeepChainModal();
    /// Emits `merged`, made of the pending lines from `firstPart` on, with
    /// the share of each.
    int EmitMerged(MotionCmd::Data& merged, int firstPart);

    InterpState& state;
    ParamLookup& lookup;
    ErrorRecorder& errors;
    RecordSink& output;
    PendingMoveChain pending;
    /// The state the newest pending line was made under: the merged line
    /// leaves with it, though later lines may have changed the live state.
    ModalState chainModal {};
    uint64_t chainMark = 0;
    /// Each pending line's share: its line, its end, the state it was made
    /// under (an index into partModals, which holds each state once for a
    /// run of lines that share it) and the journal's mark then. Valid while
    /// it holds as many as the chain.
    struct ChainPart
    {
        int line;
        double end[3];
        size_t modal;
        uint64_t mark;
    };
    std::vector<ChainPart> chainParts;
    std::vector<ModalState> partModals;
    std::vector<RecordPart> partsOut;
    uint64_t feedBits = 0;
    double feedPerSecond = 0.0;
    bool feedKnown = false;
};
}
