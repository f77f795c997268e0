// Reading system parameters: one dispatch on the lookup slot through a dense
// table, and the values that come from the interpreter itself. Codes that the
// modal state keeps as small numbers read back as the G or M number that
// selects them (units 1 reads 20); flags read 1 or 0; no unit conversion.
#include "interpreter/params/ParamLookup.h"
#include "core/Units.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/params/ParamLookupReaders.h"
#include "interpreter/tables/SystemParamTable.h"
#include "core/Tolerance.h"
#include <cmath>
#include <cstdint>


namespace
{
// Readers take the modes through here, not from in.state.modal, because GetExecutedParam passes
// the modes of another line. A reader that went to in.state would mix live values into that
// answer.
const ModalState& M(const LookupReadSource& in) { return in.modal; }
double Flag(bool b) { return b ? 1.0 : 0.0; }

// 0 when every value lies within `tolerance` of `target` (an unset value does
// not), else 1.
double AnyAwayFrom(const double* values, int count, double target, double tolerance)
{
    // The test is negated because a comparison with NaN is false: an unset value fails "<=" and
    // gives 1, whereas testing "> tolerance" would let it pass as 0.
    for (int i = 0; i < count; ++i)
        if (!(std::fabs(values[i] - target) <= tolerance)) return 1.0;
    return 0.0;
}

// All nine axes count, so an offset on a rotary axis alone also sets the flag.
double AxisAway(const AxisVec& v) { return AnyAwayFrom(v.axis, 9, 0.0, Tolerance::SamePosition); }

double ReadFeedMode(const LookupReadSource& in, int)
{
    // Code 1 reads 93 and code 2 reads 95; whatever else is stored falls back to 94.
    const int mode = M(in).feedMode;
    return mode == 1 ? 93 : (mode == 2 ? 95 : 94);
}

double ReadFeedSpeed(const LookupReadSource& in, int)
{
    const ModalState& m = M(in);
    // Mode 1 reads 0 here whatever feeds are stored; slots 47 and 48 still give the two stored
    // feeds in every mode.
    if (m.feedMode == 1) return 0.0;
    return m.feedMode == 2 ? m.feedPerRevolution : m.feedPerMinute;
}

double ReadPlane(const LookupReadSource& in, int)
{
    // The codes do not run in the order of the G numbers: 1 (YZ) reads 19 and 2 (ZX) reads 18.
    const int plane = M(in).plane;
    return plane == 0 ? 17 : (plane == 2 ? 18 : 19);
}

double ReadSpindle(const LookupReadSource& in, int)
{
    const int s = M(in).spindle;
    return s == 1 ? 3 : (s == 2 ? 4 : 5);
}

double ReadTransform(const LookupReadSource& in, int i)
{
    const ProgramTransform& t = in.transform;
    // The default case stands for index 5 alone, because the table gives this reader six slots, 74
    // to 79. A wider range would repeat GetC1 for the extra slots.
    switch (i)
    {
        case 0: return t.GetA0();
        case 1: return t.GetB0();
        case 2: return t.GetC0();
        case 3: return t.GetA1();
        case 4: return t.GetB1();
        default: return t.GetC1();
    }
}

double ReadAxisScale(const LookupReadSource& in, int i)
{
    const Point3& f = M(in).scaleFactor;
    // Index 0 (slot 133) is a flag for scaling on at least one axis, and 1 to 3 are the factors
    // themselves. A mirror factor of -1 lies 2 away from 1, so it sets the flag.
    if (i == 0)
    {
        const double factors[3] = { f.x, f.y, f.z };
        return AnyAwayFrom(factors, 3, 1.0, 1e-11);
    }
    return i == 1 ? f.x : (i == 2 ? f.y : f.z);
}

double ReadPointXYZ(const Point3& p, int i) { return i == 0 ? p.x : (i == 1 ? p.y : p.z); }

double ReadToolComp(const LookupReadSource& in, int)
{
    const int mode = M(in).toolCompMode;
    return mode == 0 ? 40 : (mode == 1 ? 41 : 42);
}

// Declared ahead because the table below needs its address before the definition is reached.
double ReadProbeWork(const LookupReadSource& in, int i);
}

// Both ends of a range are inclusive, and the index handed to the reader counts from its first
// slot: slot 85 lies in 83 to 91, so index 2 reads the Z work offset. Slots 19, 29 to 37, 170 and
// 171 have no row here. Slot 61 goes through uint32_t so that a set top bit does not read as a
// negative number, and slot 168 divides the stored motion code by 10, so 382 reads 38.2.
const LookupReadRange interpreterReadRanges[] = {
    { 1, 9, [](const LookupReadSource& in, int i) { return in.work.axis[i]; } },
    { 10, 18, [](const LookupReadSource& in, int i) { return in.machine.axis[i]; } },
    { 20, 28, ReadProbeWork },
    { 38, 38, [](const LookupReadSource& in, int) { return Units::IsInch(M(in).units) ? 20.0 : 21.0; } },
    { 39, 39, ReadPlane },
    { 40, 40, [](const LookupReadSource& in, int) { return M(in).distanceMode != 0 ? 91.0 : 90.0; } },
    { 41, 41, [](const LookupReadSource& in, int) { return M(in).distanceModeIJK != 0 ? 91.1 : 90.1; } },
    { 42, 42, [](const LookupReadSource& in, int) { return M(in).distanceModeABC != 0 ? 91.2 : 90.2; } },
    { 43, 43, [](const LookupReadSource& in, int) { return M(in).polarMode != 0 ? 16.0 : 15.0; } },
    { 44, 44, [](const LookupReadSource& in, int) { return M(in).cycleReturnMode != 0 ? 98.0 : 99.0; } },
    { 45, 45, ReadFeedMode },
    { 46, 46, ReadFeedSpeed },
    { 47, 47, [](const LookupReadSource& in, int) { return M(in).feedPerMinute; } },
    { 48, 48, [](const LookupReadSource& in, int) { return M(in).feedPerRevolution; } },
    { 49, 49, [](const LookupReadSource& in, int) { return M(in).spindleMode == 1 ? 96.0 : 97.0; } },
    { 50, 50, [](const LookupReadSource& in, int) { return M(in).spindleMode == 1 ? M(in).spindleCss : M(in).spindleRpm; } },
    { 51, 51, [](const LookupReadSource& in, int) { return M(in).spindleRpm; } },
    { 52, 52, [](const LookupReadSource& in, int) { return M(in).spindleCss; } },
    { 53, 53, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).selectedTool); } },
    { 54, 54, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).currentTool); } },
    { 55, 55, ReadSpindle },
    { 56, 56, [](const LookupReadSource& in, int) { return Flag(M(in).spindle != 0); } },
    { 57, 57, [](const LookupReadSource& in, int) { return Flag(M(in).spindle == 1); } },
    { 58, 58, [](const LookupReadSource& in, int) { return Flag(M(in).spindle == 2); } },
    { 59, 59, [](const LookupReadSource& in, int) { return Flag(M(in).mist != 0); } },
    { 60, 60, [](const LookupReadSource& in, int) { return Flag(M(in).flood != 0); } },
    { 61, 61, [](const LookupReadSource& in, int) { return static_cast<double>(static_cast<uint32_t>(M(in).output)); } },
    { 62, 62, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).coordSystem); } },
    { 63, 71, [](const LookupReadSource& in, int i) { return M(in).coordSystemOffset.axis[i]; } },
    { 72, 72, [](const LookupReadSource& in, int) { return M(in).coordSystemRotation; } },
    { 73, 73, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).transformEnabled); } },
    { 74, 79, ReadTransform },
    { 80, 80, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).warpEnabled); } },
    { 81, 81, [](const LookupReadSource& in, int) { return static_cast<double>(M(in).customScriptsEnabled); } },
    { 82, 82, [](const LookupReadSource& in, int) { return AxisAway(M(in).workOffset); } },
    { 83, 91, [](const LookupReadSource& in, int i) { return M(in).workOffset.axis[i]; } },
    { 92, 92, [](const LookupReadSource& in, int) { return AxisAway(M(in).toolOffset); } },
    { 93, 101, [](const LookupReadSource& in, int i) { return M(in).toolOffset.axis[i]; } },
    { 102, 102, [](const LookupReadSource& in, int) { return M(in).currentToolDiameter; } },
    { 103, 111, [](const LookupReadSource& in, int i) { return M(in).currentToolOffset.axis[i]; } },
    { 112, 112, [](const LookupReadSource& in, int) { return M(in).selectedToolDiameter; } },
    { 113, 121, [](const LookupReadSource& in, int i) { return M(in).selectedToolOffset.axis[i]; } },
    { 122, 122, [](const LookupReadSource& in, int) { return M(in).latheMode != 0 ? 7.0 : 8.0; } },
    { 123, 123, [](const LookupReadSource& in, int) { return AxisAway(M(in).axisOffset); } },
    { 124, 132, [](const LookupReadSource& in, int i) { return M(in).axisOffset.axis[i]; } },
    { 133, 136, ReadAxisScale },
    { 137, 139, [](const LookupReadSource& in, int i) { return ReadPointXYZ(M(in).scaleCentre, i); } },
    { 140, 140, [](const LookupReadSource& in, int) { return Flag(!(std::fabs(M(in).rotationAngle) < 1e-13)); } },
    { 141, 141, [](const LookupReadSource& in, int) { return M(in).rotationAngle; } },
    { 142, 144, [](const LookupReadSource& in, int i) { return ReadPointXYZ(M(in).rotationCentre, i); } },
    { 145, 145, ReadToolComp },
    { 146, 146, [](const LookupReadSource& in, int) { return M(in).toolCompDiameter; } },
    { 147, 147, [](const LookupReadSource& in, int) { return M(in).blendMode == 1 ? 61.0 : 64.0; } },
    { 148, 148, [](const LookupReadSource& in, int) { return M(in).blendTolerance; } },
    { 149, 149, [](const LookupReadSource& in, int) { return M(in).camTolerance; } },
    { 150, 158, [](const LookupReadSource& in, int i) { return M(in).home1.axis[i]; } },
    { 159, 167, [](const LookupReadSource& in, int i) { return M(in).home2.axis[i]; } },
    { 168, 168, [](const LookupReadSource& in, int) { return M(in).motionMode / 10.0; } },
    { 169, 169, [](const LookupReadSource& in, int) { return static_cast<double>(in.state.currentLevel); } },
    { 172, 172, [](const LookupReadSource& in, int) { return in.state.params[0]; } },
};
// Taken from the array itself, so a new row needs no edit here. It has to stand beside the
// definition, since the header declares the array without a size.
const int interpreterReadRangeCount = sizeof(interpreterReadRanges) / sizeof(interpreterReadRanges[0]);

namespace
{
// Gives uncovered slots a real function, so the lookup can call an entry without testing for null.
double ReadNothing(const LookupReadSource&, int) { return 0.0; }

// The range's first slot is kept beside the reader because the lookup must turn a slot back into
// an index.
struct DenseEntry
{
    double (*read)(const LookupReadSource&, int);
    int first;
};

// Slot -> reader, built once from the two range lists. Slots no range covers
// (0, and nothing else once every range is listed) read 0.
struct DenseTable
{
    // One entry more than systemCount lets the slot number index the array directly, leaving entry
    // 0 as filler.
    DenseEntry entries[SystemParamTable::systemCount + 1];

    DenseTable()
    {
        // Defaults go in first, since the fills overwrite them. Where two ranges share a slot, the
        // one filled later wins, so a machine range would replace an interpreter range.
        for (DenseEntry& e : entries) e = DenseEntry{ ReadNothing, 0 };
        Fill(interpreterReadRanges, interpreterReadRangeCount);
        Fill(machineReadRanges, machineReadRangeCount);
    }

    void Fill(const LookupReadRange* ranges, int count)
    {
        // Every slot of a range gets the same reader and the same first slot: the row 63 to 71
        // stores 63 in entry 65, which later yields index 2. A slot outside the table is skipped,
        // not written past the array.
        for (int r = 0; r < count; ++r)
            for (int slot = ranges[r].first; slot <= ranges[r].last; ++slot)
                if (slot >= 1 && slot <= SystemParamTable::systemCount)
                    entries[slot] = DenseEntry{ ranges[r].read, ranges[r].first };
    }
};

const DenseTable& Dense()
{
    // Built on the first call, and only once even if several threads arrive together. It is const
    // afterwards, so lookups need no lock.
    static const DenseTable table;
    return table;
}

double ReadProbeWork(const LookupReadSource& in, int i)
{
    // The probe's trip point in program coordinates, without the program
    // transformation: where the probe touched relative to the work offsets.
    const AxisVec probe = ControllerStateView::Current().GetAxes(ControllerStateView::Axes::Probe);
    AxisVec work;
    // The whole point is converted even though one axis is returned, because a rotation mixes
    // axes. The conversion uses the live modal state, not in.modal, which fits FollowsExecutedLine
    // leaving slots 20 to 28 out.
    in.lookup.MachineToWork(probe, work, false);
    return work.axis[i];
}
}

double ParamLookup::GetLookupParam(int slot) const
{
    // This check must come before the table access; an out-of-range slot reads 0, just like an
    // uncovered one.
    if (slot < 1 || slot > SystemParamTable::systemCount) return 0.0;
    const DenseEntry& e = Dense().entries[slot];
    // The source is a temporary made of references that ends with this statement, so a reader must
    // not keep its address. Slot 12 has first slot 10 and reads index 2, the machine Z.
    return e.read(LookupReadSource{ ctx.state, ctx.transform, *this, ctx.state.modal, ctx.state.WorkPosition,
                                    ctx.state.MachinePosition },
                  slot - e.first);
}

// These bounds mirror the rows of interpreterReadRanges, so renumbering slots there means changing
// them too. The motion mode at 168 is the last slot inside, and the call level at 169 is already
// out.
bool ParamLookup::FollowsExecutedLine(int slot)
{
    // The positions and everything the modal state holds; not the probe's
    // trip point, the call level or a subroutine's return value.
    return (slot >= 1 && slot <= 18) || (slot >= 38 && slot <= 168);
}

double ParamLookup::GetExecutedParam(int slot, const ModalState& modal, const ProgramTransform& transform,
                                     const AxisVec& work, const AxisVec& machine) const
{
    // The remaining slots have no per-line copy among the arguments, so they are answered from the
    // live state.
    if (!FollowsExecutedLine(slot)) return GetLookupParam(slot);
    // No range check is needed, because only slots 1 to 18 and 38 to 168 get this far.
    const DenseEntry& e = Dense().entries[slot];
    // in.state is still the live interpreter state here. Readers of these slots therefore have to
    // use only modal, transform, work and machine.
    return e.read(LookupReadSource{ ctx.state, transform, *this, modal, work, machine }, slot - e.first);
}
