#pragma once
// MotionCmd::Data, the one record that carries a motion or machine action from
// the interpreter through the ring buffer and the planners to the controller.
//
// Layout. The record is part of the interface seen by interpolator plug-ins, so
// its fields, their order and their types are fixed: a header (type, line,
// slot, expectSignal), one payload chosen by `type`, a spare vector that is
// always zero, and the list of extra records. MotionCmdDataLayout.cpp pins the
// layout at compile time. Vectors of nine doubles follow the axis order
// X Y Z A B C U V W; vectors of three hold the axis groups XYZ, ABC, UVW.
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
#include "motion/record/MotionCmd.h"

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

    /// MoveTraverse, MoveLine, MoveArc, including the planners' working fields.
    struct MovePayload
    {
        double speed;               ///< path speed, units per second
        int32_t speedMode;          ///< 0 feed, 1 inverse time, 2 per revolution, 3/4 spindle-synchronised
        double programmedSpeed;     ///< the programmed value behind `speed`
        uint8_t stopAtEnd;          ///< 1: come to rest at the end of this move
        int32_t controllerFlags;    ///< > 0: flag byte to the controller (with bit 6); probe kind on probe moves
        int32_t limitCheck;         ///< travel-limit override: 0 none, 1/2 modes, 3 no check
        double velocityEnd[7];      ///< planned velocity at the end of each region
        double velocityMax[7];
        double accelerationMax[7];
        double decelerationMax[7];
        double regionEnd[7];        ///< region boundaries as fractions of the path
        double startPosition[9];
        double position[9];         ///< target
        double delta[9];            ///< position - startPosition
        double length[3];           ///< main-segment travel per group (arc length in XYZ for arcs)
        double angleToNext[3];      ///< corner angle to the next move per group, radians
        double dirStart[9];
        double dirEnd[9];
        double ratio[9];            ///< per-axis share of the path
        double plannerWork[9];      ///< the trajectory planner's own working values
        int32_t plane;              ///< arcs: 0 XY, -1 YZ, -2 ZX; 0 for lines
        double radius;
        double arcLength;
        double helixOffset[3];      ///< travel along the plane's normal axis, X Y Z
        double center[3];
        double planeNormal[3];
        double angle;               ///< signed sweep, radians
        double angleStart;
        double angleEnd;
        // Entry part (blend half-arc or backlash move) filled by corner blending.
        double entryPoint[9];
        double entryLength[3];
        double entryRadius[3];
        double entryCenter[9];
        double entryNormal[9];
        double entrySweep[3];
        double entryStartAngle[3];
        double entryEndAngle[3];
        double entryDir[9];
        // Exit part: the first half of the blend arc to the next move.
        double exitPoint[9];
        double exitLength[3];
        double exitRadius[3];
        double exitCenter[9];
        double exitNormal[9];
        double exitSweep[3];
        double exitStartAngle[3];
        double exitEndAngle[3];
        double backlashOffset[9];
    };

    struct BeginPayload
    {
        double position[9];         ///< the interpreter's position at program begin
        double backlash[9];         ///< the controller's reported backlash offsets, or 0
        int32_t beginArg;
    };

    struct ProbePayload      { int32_t probeKind; int32_t probeArg; };
    struct DelayPayload      { double seconds; uint8_t syncAfter; };
    struct SetPositionPayload{ int32_t axisMask; double positions[9]; };
    /// Only the low byte of `optional` counts.
    struct PausePayload      { int32_t optional; };
    struct SpindlePayload    { int32_t direction; double rpm; uint8_t flag; };
    struct SpindleCmdPayload { int32_t command; uint8_t flag; };
    struct CoolantPayload    { uint8_t on; uint8_t flag; };
    struct OutputPayload     { int32_t pin; int32_t value; uint8_t flag; };
    struct OutputPWMPayload  { int32_t channel; double value; double value2; uint8_t flag; };

    static constexpr int32_t transferDataSize = 480;
    static constexpr int32_t commentTextSize = 1024;

    /// ExtOut, TXOut, I2C, Input, ExtIn, Aux, WaitInput. `length` is the number
    /// of valid bytes in `data`; readers must not trust it beyond 480.
    struct TransferPayload
    {
        int32_t bus;
        int32_t address;
        int32_t length;
        uint8_t data[transferDataSize];
        int32_t resultParam;
        int32_t readMode;           ///< 0: no read-back
    };

    struct THCPayload        { uint8_t on; };
    struct MotionModePayload { uint8_t blend; double tolerance; };
    /// `text` is 8-bit and ends at its first zero byte.
    struct CommentPayload    { int32_t subtype; char text[commentTextSize]; };

    // ---- the record -------------------------------------------------------
    MotionCmd::Type type;
    int32_t line;                   ///< program line, -1 when not tied to one
    int32_t slot;                   ///< ring-buffer slot, -1 until stored
    uint8_t expectSignal;           ///< 1 on the feed move of a probing command
    union
    {
        MovePayload move;
        BeginPayload begin;
        ProbePayload probe;
        DelayPayload delay;
        SetPositionPayload setPosition;
        PausePayload pause;
        SpindlePayload spindle;
        SpindleCmdPayload spindleCmd;
        CoolantPayload coolant;     ///< CoolantMist and CoolantFlood
        OutputPayload output;
        OutputPWMPayload outputPWM;
        TransferPayload transfer;
        THCPayload thc;
        MotionModePayload motionMode;
        CommentPayload comment;
        /// The whole payload as bytes, for copying and clearing it at once.
        uint8_t payloadBytes[sizeof(MovePayload)];
    };
    double spare[9];                ///< always zero: what the vector getters give for other types
    data_node_struct* head;         ///< first extra record; owned
    int32_t count;                  ///< number of extra records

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
