#pragma once
// The vocabulary of system parameters: every name beginning with "_" whose
// value is computed on each read from the live state (lookup slots 1..490,
// each with its unit kind), and the 25 plain global parameters declared beside
// them. Declare puts all of them into an interpreter's global named-parameter
// table; the slot numbers are how GetLookupParam and SetLookupParam know them.
//
// Constant data built once; safe on any thread.

class NamedParamTable;

class SystemParamTable
{
public:
    static constexpr int systemCount = 490;     // slots 1..490
    static constexpr int plainCount = 25;
    static constexpr int nameSize = 32;

    /// Unit kinds: how a reader in inch mode presents the value.
    enum UnitKind { NoUnit = 0, Length = 1, Angle = 2, StepsPerMm = 3, StepsPerDegree = 4, SurfaceSpeed = 5 };

    struct Entry
    {
        char name[nameSize];
        int slot;           // 0 for a plain parameter
        int unitKind;
    };

    /// The system parameter of a slot (1..490), null outside.
    static const Entry* BySlot(int slot);
    /// The plain global parameter i (0..24), null outside.
    static const Entry* Plain(int i);
    /// The name of a slot's parameter, "" outside 1..490.
    static const char* NameOf(int slot);

    /// Declares all 515 parameters in `table` with their slots and kinds:
    /// _probe_<axis> start unset (NaN), _returnvalue at `returnValue`, all
    /// others at 0. An entry that exists keeps its slot and kind and takes the
    /// initial value. A declaration never reaches the owner's lookup.
    static int Declare(NamedParamTable& table, double returnValue);

    /// Slots of the persistent parameters, saved in the parameter file.
    static constexpr int workOffsetSlot = 83;   // _workoff_x .. _workoff_w
    static constexpr int home1Slot = 150;       // _home1_x .. _home1_w
    static constexpr int home2Slot = 159;       // _home2_x .. _home2_w
    static bool IsPersistent(int slot);
};
