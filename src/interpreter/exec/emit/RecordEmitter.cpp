// The consumers: the motion callback (the motion engine) and the preview
// callback (preview builder, exporters), which gets points instead of records.
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/emit/RecordSink.h"
#include "interpreter/exec/emit/EqualValues.h"
#include "interpreter/geometry/ArcSegmenter.h"
#include "interpreter/geometry/CoordinateRange.h"
#include "interpreter/geometry/MoveGeometry.h"
#include "core/Axis.h"
#include "interpreter/state/InterpSettings.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace Interpreter
{
namespace
{
bool SameValue(double a, double b) { return a == b; }

// A line the chain can hold: a plain feed line that MotionCmd_MoveLine made,
// so the chain can rebuild it from its ends and speed.
bool IsPlainFeedLine(const MotionCmd::Data& r)
{
    const MotionCmd::Data::MovePayload& m = r.move;
    return r.type == MotionCmd::MoveLine && m.controllerFlags <= 0 && m.speedMode >= 0 && m.speedMode <= 2
        && r.expectSignal == 0 && m.stopAtEnd == 0 && m.limitCheck == 0 && r.count == 0;
}

// The first axis of a record's positions (a move's end, an arc's centre, the
// axes a SetPosition sets) outside the coordinate range; -1 when none.
int AxisOutOfRange(const MotionCmd::Data& r)
{
    switch (r.type)
    {
        case MotionCmd::MoveTraverse:
        case MotionCmd::MoveLine:
            return CoordinateRange::FirstOutsideKnown(r.move.position, 9);
        case MotionCmd::MoveArc:
        {
            const int end = CoordinateRange::FirstOutsideKnown(r.move.position, 9);
            return end >= 0 ? end : CoordinateRange::FirstOutsideKnown(r.move.center, 3);
        }
        case MotionCmd::SetPosition:
            return CoordinateRange::FirstOutside(r.setPosition.positions, 9, (unsigned) r.setPosition.axisMask);
        default:
            return -1;
    }
}

// Whether a move record changes Z: from then on the run's Z is the program's
// own, no longer the height the machine happened to stand at when it began.
bool MovesZ(const MotionCmd::Data::MovePayload& m)
{
    const double dz = m.position[2] - m.startPosition[2];
    return std::isfinite(dz) && std::fabs(dz) > 1e-9;
}

double ToolLengthZ(const ModalState& modal)
{
    const double tool = modal.toolOffset.Z();
    return std::isfinite(tool) ? tool : 0.0;
}

// A height is the program's choice for the tool length it was chosen with.
// After a change of length (a G43 for the next tool, a G49) the tip stands
// where the last tool's length put it: a rapid across at that height is not
// one the program chose for this tool, any more than one from where the
// machine stood when the run began.
void NoteToolLength(InterpState& state, const ModalState& modal)
{
    if (state.zFromProgram && !(std::fabs(ToolLengthZ(modal) - state.zChosenToolZ) <= 1e-9)) state.zFromProgram = false;
}

void ChooseZ(InterpState& state, const ModalState& modal)
{
    if (!state.zFromProgram) state.zChosenToolZ = ToolLengthZ(modal);
    state.zFromProgram = true;
}

void NoteZ(InterpState& state, const MotionCmd::Data& r, const ModalState& modal)
{
    NoteToolLength(state, modal);
    if ((r.type == MotionCmd::MoveLine || r.type == MotionCmd::MoveArc) && MovesZ(r.move)) ChooseZ(state, modal);
}

void NoteCrossingWithTool(InterpState& state, int tool, double z)
{
    for (auto& [t, height] : state.crossingByTool)
        if (t == tool)
        {
            height = z;
            return;
        }
    state.crossingByTool.emplace_back(tool, z);
}

// A rapid move across the work shows the height the program takes as clear:
// a run from a later line crosses no lower. Every rapid but one of Z alone
// counts: a "G0 X0 Y0" where the tool already stands moves nothing, yet it
// is where the program crosses, and whether it moves depends only on where
// the machine stood when the run began.
//
// Only heights the program chose count. Until a move has changed Z, Z is
// where the machine stood when the run began (high above after a jog, in the
// cut after a Stop), which says nothing about the work: a rapid across at
// that height leaves the crossing height open, and the first height the
// program then goes to at rapid is taken, as the program treats it as clear.
// The rapid that first leaves that height counts whether it moves other axes
// or not ("G0 X0 Y0 Z5" moves Z alone where the machine stands at X0 Y0), and
// so does one whose line names the height the machine already stands at (a
// "G0 Z5" at Z5 moves nothing, yet names the program's height).
// The tool length in force is kept with it, so that a run with another tool
// in the spindle keeps the tool's tip as high.
void NoteTraverse(InterpState& state, const MotionCmd::Data& r, const ModalState& modal)
{
    if (r.type != MotionCmd::MoveTraverse)
    {
        NoteZ(state, r, modal);
        return;
    }
    NoteToolLength(state, modal);
    const MotionCmd::Data::MovePayload& m = r.move;
    auto moves = [&m](int i) { return std::isfinite(m.delta[i]) && std::fabs(m.delta[i]) > 1e-9; };
    const bool startChosen = state.zFromProgram;
    const bool movesZ = MovesZ(m) || state.rapidNamesZ;
    if (movesZ) ChooseZ(state, modal);
    bool across = !movesZ;
    for (int i = 0; i < 9 && !across; ++i)
        across = i != 2 && moves(i);
    double z = startChosen ? m.startPosition[2] : AxisVec::Nan();
    if (state.zFromProgram) z = std::fmax(z, m.position[2]);
    if (!std::isfinite(z))
    {
        if (across) state.crossingHeightOpen = true;
        return;
    }
    if (!across && startChosen && !state.crossingHeightOpen) return;
    state.traverseZ = z;
    state.traverseToolZ = ToolLengthZ(modal);
    state.crossingHeightOpen = false;
    NoteCrossingWithTool(state, modal.currentTool, z);
}

// A feed line that lowers Z alone shows how fast the program goes into the
// work: a run from a later line enters its start no faster. Noted when the
// line is made, as a plain line may wait in the pending chain past the line
// that a run starts from.
void NotePlunge(InterpState& state, const MotionCmd::Data& r)
{
    const MotionCmd::Data::MovePayload& m = r.move;
    if (!(m.position[2] < m.startPosition[2] - 1e-9)) return;
    for (int i = 0; i < 9; ++i)
        if (i != 2 && std::isfinite(m.position[i]) && std::isfinite(m.startPosition[i])
            && std::fabs(m.position[i] - m.startPosition[i]) > 1e-9)
            return;
    const double perMinute = m.speed * 60.0;
    if (std::isfinite(perMinute) && perMinute > 0.0) state.plungeFeed = perMinute;
}

AxisVec ToAxisVec(const double* v)
{
    AxisVec a;
    std::memcpy(a.axis, v, sizeof(a.axis));
    return a;
}
}

RecordEmitter::RecordEmitter(InterpState& state, ParamLookup& lookup, ErrorRecorder& errors, RecordSink& output)
    : state(state), lookup(lookup), errors(errors), output(output)
{
}

int RecordEmitter::PassOn(const char* function, int code)
{
    return ExecResult::Pass(errors, function, code);
}

double RecordEmitter::FeedPerSecond(double feedPerMinute)
{
    uint64_t bits;
    std::memcpy(&bits, &feedPerMinute, sizeof(bits));
    if (!feedKnown || bits != feedBits)
    {
        feedPerSecond = feedPerMinute / 60.0;
        feedBits = bits;
        feedKnown = true;
    }
    return feedPerSecond;
}

int RecordEmitter::MotionCmd_Process(MotionCmd::Data& record)
{
    int rc;
    if (IsPlainFeedLine(record))
        rc = MotionCmd_MoveLineAppend(record);
    else
    {
        rc = FlushPendingMoves(false);
        if (rc == 0) rc = EmitRecord(record);
    }
    return Pass("MotionCmd_Process", rc);
}

int RecordEmitter::InRange(const char* function, const MotionCmd::Data& record)
{
    const int axis = AxisOutOfRange(record);
    if (axis < 0) return 0;
    // Sent on, it would reach the controller as a jump to the end of its
    // step count, past every travel-limit check.
    const char letter[2] = { Axis::Letters[axis], 0 };
    return errors.SetError(1, function, true, "Position out of range on axis %s", letter);
}

int RecordEmitter::MotionCmd_MoveLineAppend(MotionCmd::Data& record)
{
    if (record.type != MotionCmd::MoveLine)
        return errors.SetError(1, "MotionCmd_MoveLineAppend", true, "Unexpected");
    if (const int rc = InRange("MotionCmd_MoveLineAppend", record)) return rc;
    if (!state.EmissionEnabled) return 0;
    const ModalState& modal = state.modal;
    const MotionCmd::Data::MovePayload& m = record.move;
    bool joins = !pending.IsEmpty() && modal.blendMode == 0 && modal.camTolerance > 0.0;
    if (joins)
    {
        const MotionCmd::Data::MovePayload& last = pending.Newest().move;
        // Axes 3 to 8 unchanged (4 to 8 in pairs, as the position was just
        // copied in).
        joins = SameValue(m.position[3], last.position[3]) && EqualValues(m.position, last.position, 4, 9);
        joins = joins && SameValue(m.speed, last.speed) && m.speedMode == last.speedMode;
        // A line that does not continue the run (never the case for lines of
        // one program) would leave a gap in a merged line.
        joins = joins && pending.Continues(record);
        joins = joins && !EqualValues(m.position, last.position, 0, 3);
        joins = joins && pending.IsCloseToLine(m.position, modal.camTolerance);
        joins = joins && (!output.HasMotionCallback() || pending.Count() < partLimit);
    }
    if (!joins && !pending.IsEmpty() && state.MoveCount != 0)
    {
        // FlushPendingMoves(false), then the line starts the chain again.
        if (const int rc = EmitMerged(pending.MergeIntoNewest(output.HasMotionCallback()), 0))
        {
            pending.Clear();
            return Pass("MotionCmd_MoveLineAppend", rc);
        }
        pending.Restart(record);
        KeepChainModal();
        return 0;
    }
    if (!joins)
        if (const int rc = FlushPendingMoves(false)) return Pass("MotionCmd_MoveLineAppend", rc);
    // Until the program's first move has completed its lines may have to
    // leave one by one (FlushPendingMoves with separately); later ones only
    // ever leave merged, so the chain keeps nothing per line for them.
    pending.Append(record, state.MoveCount == 0);
    KeepChainModal();
    return 0;
}

void RecordEmitter::KeepChainModal()
{
    if (!output.HasMotionCallback())
    {
        // A preview takes of it only the tool its points were placed with;
        // the whole state at every line would cost a build its time.
        chainModal.currentTool = state.modal.currentTool;
        chainModal.toolOffset = state.modal.toolOffset;
        return;
    }
    std::memcpy(&chainModal, &state.modal, sizeof(ModalState));
    chainMark = state.journal.Capture();
    if (pending.Count() == 1)
    {
        chainParts.clear();
        partModals.clear();
    }
    if (partModals.empty() || std::memcmp(&partModals.back(), &chainModal, sizeof(ModalState)) != 0)
        partModals.push_back(chainModal);
    const MotionCmd::Data& newest = pending.Newest();
    chainParts.push_back({ newest.line,
                           { newest.move.position[0], newest.move.position[1], newest.move.position[2] },
                           partModals.size() - 1, chainMark });
}

int RecordEmitter::EmitMerged(MotionCmd::Data& merged, int firstPart)
{
    const size_t first = static_cast<size_t>(firstPart);
    if (!output.HasMotionCallback() || chainParts.size() != static_cast<size_t>(pending.Count())
        || chainParts.size() < first + 2)
        return EmitRecord(merged, chainModal, chainMark);
    partsOut.clear();
    for (size_t i = first; i < chainParts.size(); ++i)
    {
        const ChainPart& c = chainParts[i];
        RecordPart p;
        p.line = c.line;
        std::memcpy(p.end, c.end, sizeof(p.end));
        p.modal = &partModals[c.modal];
        p.mark = c.mark;
        partsOut.push_back(p);
    }
    return EmitRecord(merged, chainModal, chainMark, partsOut.data(), static_cast<int>(partsOut.size()));
}

int RecordEmitter::FlushPendingMoves(bool separately)
{
    if (pending.IsEmpty())
    {
        pending.Clear();
        return 0;
    }
    int rc = 0;
    if (separately)
    {
        MotionCmd::Data record;
        // Each kept line as it was queued; lines that were not kept (queued
        // after the program's first move) leave as one line after them.
        // Each line with the state and mark it was made under, as it would
        // have left without merging.
        const bool shares = chainParts.size() == static_cast<size_t>(pending.Count());
        for (int i = 0; i < pending.KeptCount() && rc == 0; ++i)
        {
            pending.Rebuild(i, record);
            if (shares)
            {
                const ChainPart& c = chainParts[static_cast<size_t>(i)];
                rc = EmitRecord(record, partModals[c.modal], c.mark);
            }
            else
                rc = EmitRecord(record, chainModal, chainMark);
        }
        if (rc == 0 && pending.KeptCount() < pending.Count())
        {
            pending.Merged(pending.EndOfKept(), record);
            rc = EmitMerged(record, pending.KeptCount());
        }
    }
    else
    {
        // One line from the chain start to the newest end, with the newest
        // line's speed and program line; its start is the chain start, so
        // start + delta is its end.
        // Points for a preview need only the line's end: its geometry is
        // computed only for a motion consumer.
        rc = EmitMerged(pending.MergeIntoNewest(output.HasMotionCallback()), 0);
    }
    pending.Clear();
    return rc;
}

int RecordEmitter::ClearPendingMoves()
{
    pending.Clear();
    return 0;
}

int RecordEmitter::EmitRecord(MotionCmd::Data& record)
{
    return EmitRecord(record, state.modal, output.HasMotionCallback() ? state.journal.Capture() : 0);
}

int RecordEmitter::EmitRecord(MotionCmd::Data& record, const ModalState& modal, uint64_t mark, const RecordPart* parts,
                              int partCount)
{
    if (const int rc = InRange("EmitRecord", record)) return rc;
    NoteTraverse(state, record, modal);
    if (!state.EmissionEnabled) return 0;
    if (output.HasMotionCallback() && !output.EmitMotion(&record, modal, mark, parts, partCount))
    {
        // A refusal while an error is already recorded (the End record after
        // a failed line) must not replace the message that explains the stop.
        if (errors.HasError()) return errors.SetError(2, "EmitRecord", false, nullptr);
        return errors.SetError(2, "EmitRecord", true, "Motion record %s was refused by its consumer",
                           MotionCmd::Typ2Str(record.type).toRawUTF8());
    }
    if (output.HasMotionCallback() && record.SynchronisesEngine()) state.syncEmitted = true;
    if (output.HasPreviewCallback()) return PreviewRecord(record, modal);
    return 0;
}

int RecordEmitter::PreviewRecord(const MotionCmd::Data& record, const ModalState& modal)
{
    const MotionCmd::Data::MovePayload& m = record.move;
    const AxisVec end = ToAxisVec(m.position);
    int kind = 0;
    if (record.type == MotionCmd::MoveTraverse) kind = 2;
    else if (record.type == MotionCmd::MoveLine && m.controllerFlags == 0 && m.speedMode <= 2) kind = 3;
    else if (record.type == MotionCmd::MoveArc)
    {
        ArcSegmenter arc;
        const Point3 centre = Point3::FromDoubles(m.center);
        const Point3 helix = Point3::FromDoubles(m.helixOffset);
        const Point3 normal = Point3::FromDoubles(m.planeNormal);
        if (arc.SetupRelative(end, centre, ToAxisVec(m.delta), helix, normal, m.angle, m.radius,
                              output.GetPreviewTolerance()) > 0)
        {
            AxisVec point;
            int last = 0;
            while (last == 0)
            {
                last = arc.Next(point);
                if (!output.EmitPreviewPoint(record.line, &point, 4, &modal)) return RefusedPoint(record.line);
            }
            return 0;
        }
        kind = 4;
    }
    if (kind == 0) return 0;
    if (!output.EmitPreviewPoint(record.line, &end, kind, &modal)) return RefusedPoint(record.line);
    return 0;
}

int RecordEmitter::RefusedPoint(int line)
{
    if (errors.HasError()) return errors.SetError(2, "PreviewRecord", false, nullptr);
    return errors.SetError(2, "PreviewRecord", true, "Preview point of line %d was refused by its consumer", line + 1);
}

inline void RecordEmitter::SetFeedPerMinuteSpeed(MotionCmd::Data::MovePayload& m)
{
    m.speedMode = 0;
    m.speed = m.programmedSpeed = FeedPerSecond(state.modal.feedPerMinute);
}

int RecordEmitter::MotionCmd_MoveLine(int line, const AxisVec& start, const AxisVec& end, double explicitSpeed,
                                      double F)
{
    // The record as MakeLineRecord makes it, but its geometry is left for
    // later: a plain line only ever leaves the pending chain with the
    // geometry computed again from the chain's start (for a chain of one line
    // that is this line's own), so computing it here would be thrown away.
    // Only an inverse-time feed needs the line's length now.
    MotionCmd::Data& record = pending.Scratch();
    record.type = MotionCmd::MoveLine;
    record.line = line;
    std::memcpy(record.move.startPosition, start.axis, sizeof(record.move.startPosition));
    std::memcpy(record.move.position, end.axis, sizeof(record.move.position));
    const bool explicitGiven = AxisVec::IsSetValue(explicitSpeed) && explicitSpeed > 0.0;
    const bool geometry = !explicitGiven && state.modal.feedMode == 1;
    if (geometry) ComputeMoveGeometry(record);
    if (explicitGiven)
    {
        record.move.speedMode = 0;
        record.move.speed = explicitSpeed;
        record.move.programmedSpeed = explicitSpeed;
    }
    else if (state.modal.feedMode == 0)
    {
        // The usual mode, without MotionCmd_MoveLineSetSpeed's call.
        SetFeedPerMinuteSpeed(record.move);
    }
    else if (const int rc = MotionCmd_MoveLineSetSpeed(record, F))
        return Pass("MotionCmd_MoveLine", rc);
    NotePlunge(state, record);
    NoteZ(state, record, state.modal);
    int rc;
    if (IsPlainFeedLine(record))
        rc = Pass("MotionCmd_Process", MotionCmd_MoveLineAppend(record));
    else
    {
        if (!geometry) ComputeMoveGeometry(record);
        rc = MotionCmd_Process(record);
    }
    return Pass("MotionCmd_MoveLine", rc);
}

int RecordEmitter::MotionCmd_MoveLineSetSpeed(MotionCmd::Data& record, double F)
{
    const ModalState& modal = state.modal;
    MotionCmd::Data::MovePayload& m = record.move;
    m.speedMode = modal.feedMode;
    switch (modal.feedMode)
    {
        case 1:
            if (!AxisVec::IsSetValue(F))
                return errors.SetError(1, "MotionCmd_MoveLineSetSpeed", true,
                                   "Inverse time move without %s word is not valid", "F");
            m.programmedSpeed = F;
            m.speed = F * std::max({ m.length[0], m.length[1], m.length[2] }) / 60.0;
            return 0;
        case 2:
        {
            // The spindle speed by "displaySpindleRPM" (the values the controller
            // reports for settings 1 and 2 come with the controller link).
            m.programmedSpeed = modal.feedPerRevolution;
            m.speed = std::fabs(lookup.GetActualSpindleSpeed()) * m.programmedSpeed / 60.0;
            if (InterpSettings::Current().displaySpindleRPM == 0)
            {
                m.programmedSpeed = m.speed;
                m.speedMode = 0;
            }
            return 0;
        }
        case 0:
            SetFeedPerMinuteSpeed(m);
            return 0;
        default:
            return errors.SetError(1, "MotionCmd_MoveLineSetSpeed", true, "Unexpected");
    }
}
}
