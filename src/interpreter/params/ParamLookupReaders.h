#pragma once
// Internal to ParamLookup's reading side: each range of lookup slots with the
// function that computes a value in it. `index` is the slot minus the range's
// first slot (the axis of an axis family). GetLookupParam turns these ranges
// into one dense table of 491 entries.

class InterpState;
class ProgramTransform;
class ParamLookup;
struct ModalState;
struct AxisVec;

/// What a reader computes from: the interpreter's state and transformation,
/// and the view itself for coordinate conversions.
struct LookupReadSource
{
    const InterpState& state;
    const ProgramTransform& transform;
    const ParamLookup& lookup;
    /// The modes and the positions read: the state's own, or those of
    /// the line the machine executes (ParamLookup::GetExecutedParam).
    const ModalState& modal;
    const AxisVec& work;
    const AxisVec& machine;
};

struct LookupReadRange
{
    int first;
    int last;
    double (*read)(const LookupReadSource& in, int index);
};

/// Slots read from the interpreter itself: positions, modal state, tables,
/// the transformation and the call level (ParamLookup_Read.cpp).
extern const LookupReadRange interpreterReadRanges[];
extern const int interpreterReadRangeCount;

/// Slots read from program-wide objects: controller state, motion buffer,
/// program store, preview totals, settings record and G-code panel
/// (ParamLookup_ReadMachine.cpp).
extern const LookupReadRange machineReadRanges[];
extern const int machineReadRangeCount;
