#pragma once
// MotionCmd::Data, the one record that carries a motion or machine action from
// the interpreter through the ring buffer and the planners to the controller.
//
// Layout. The record is part of the interface seen by interpolator plug-ins, so
// its fields, their order and their types are fixed: a header (type, line,
// slot, expectSignal), one payload chosen by `type`, a spare vector that is
// always zero, and the list of extra records. The fields come from one list,
// MotionCmdFields.def, with the offset of each; MotionCmdDataLayout.cpp pins
// the layout at compile time.
//
// Ownership. A record owns its extra records (`head`, `count`): every node and
// every record in the list belongs to it and is freed by `DataExClear` and the
// destructor. Copying a record copies the header, payload and spare vector as
// they are and makes deep copies of the extra records, so two records never
// share a list; moving a record hands its list over and leaves the source with
// an empty one. `Initialize` forgets a list without freeing it (it may run on a
// record whose list fields hold garbage): clear the list first.
//
// Threads: a record has no lock; one thread at a time uses it (normally the
// motion-engine thread). Copies are independent of their source.
#include <cstdint>
#include "record/MotionCmd.h"

class __attribute__((visibility("default"))) MotionCmd::Data
{
public:
    /// One node of the extra-record list; nodes and their records are owned by
    /// the record whose list they are in.
    struct data_node_struct
    {
        MotionCmd::Data* record;
        data_node_struct* next;
    };

    static constexpr int32_t transferDataSize = 480;
    static constexpr int32_t commentTextSize = 1024;

    // The payload structs, one per group of kinds; their fields, what each
    // holds and which kinds use it are listed in MotionCmdFields.def.
#define VT_PAYLOAD(Struct, member, size) struct Struct {
#define VT_FIELD(Struct, type, name, dims, ...) type name dims;
#define VT_PAYLOAD_END(Struct) };
#include "record/MotionCmdFields.def"

    // ---- the record: header, one payload chosen by `type`, spare vector, list
#define VT_HEAD(type, name, dims, ...) type name dims;
#include "record/MotionCmdFields.def"
    union
    {
#define VT_PAYLOAD(Struct, member, size) Struct member;
#include "record/MotionCmdFields.def"
        /// The whole payload as bytes, for copying and clearing it at once.
        uint8_t payloadBytes[sizeof(MovePayload)];
    };
#define VT_TAIL(type, name, dims, offset) type name dims;
#include "record/MotionCmdFields.def"

    // ---- life cycle -------------------------------------------------------
    Data();
    /// Deep copy: the extra records are copied, never shared.
    Data(const Data& other);
    /// Takes over `other`'s extra records; `other` keeps its other fields.
    Data(Data&& other) noexcept;
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;
    ~Data();

    /// Zeroes everything after `type` and sets type 0, line -1, slot -1. The
    /// list is forgotten, not freed: call `DataExClear` first on a live record.
    void Initialize();

    // ---- extra records ----------------------------------------------------
    /// Appends a node holding `d` (a heap record made with new; the list takes
    /// it over) at the end of the list reached from `tail`, which must be
    /// `&head` or the `next` field of one of this record's nodes (a shortcut
    /// past the nodes before it). A null `tail` means `&head`. Returns the new
    /// node; a null `d`, or the record itself, is refused with null and
    /// nothing changes.
    data_node_struct* DataExAdd(data_node_struct** tail, MotionCmd::Data* d);
    /// A new empty record appended to the list.
    MotionCmd::Data* DataExAdd();
    /// The n-th extra record from 0; null when n is outside the list.
    MotionCmd::Data* DataEx(int n) const;
    int32_t DataExCount() const;
    void DataExRemoveFirst();
    void DataExRemoveLast();
    void DataExClear();

    // ---- planner queries --------------------------------------------------
    /// True when motion must be at rest before or at this record.
    bool IsSpeedZero() const;
    /// True when the engine, once it has handed this record to the
    /// controller, waits for the controller to drain and then takes the
    /// machine's position as the interpreter's before the program goes on
    /// (MotionEngineOutput.cpp sets its synchronisation for these). Records
    /// emitted after such a record on the same line would be planned from a
    /// position read back after they were made, so the executor ends the
    /// line there in a run and does the rest once the engine has read back.
    /// A probe is not among them: its position is not read back.
    bool SynchronisesEngine() const;

    /// The getters answer for the move types; other types get 0, or a pointer
    /// to `spare` for the vector getters (a Begin record's position excepted).
    double GetSpeed() const;
    double* GetPosition();
    double* GetVelocityEnd();
    double* GetVelocityMax();
    double* GetAccelerationMax();
    /// Largest / smallest group total of length + entryLength + exitLength.
    double GetLengthMax() const;
    double GetLengthMin() const;
    double* GetAngleToNext();
    double* GetDirStart();
    double* GetDirEnd();
    double* GetRatio();
    double* GetCenter();
    int32_t GetPlane() const;
    double GetRadius() const;
    double GetAngle() const;
    double GetAngleStart() const;
    double GetAngleEnd() const;
};
