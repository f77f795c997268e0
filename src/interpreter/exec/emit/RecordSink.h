#pragma once
// Where the executor's finished records go: the interpreter's two consumers,
// the motion callback (whole records) and the preview callback (the points of
// each move, with the modal feed). The interpreter is the one implementation;
// the executor's handlers see only this.
//
// Threads: the interpreter's own thread. The callbacks run on it.

#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include "interpreter/state/ModalState.h"
#include <cstdint>

namespace Interpreter
{
/// One program line's share of a merged feed line: where on the merged line
/// it ends, and the state and journal mark its record was made under. The
/// lines a merge spans stay the machine's to execute one by one: the line
/// the machine is on, and what the lines between them changed, follow its
/// position along the merged line.
struct RecordPart
{
    int line = -1;
    double end[3] = {};              ///< machine X, Y, Z where the line ends
    const ModalState* modal = nullptr;
    uint64_t mark = 0;
};

class RecordSink
{
public:
    /// Hands a point to the preview callback: true when taken, or when there
    /// is no preview callback. `modal`: the state the point's move was made
    /// under (a merged move leaves after later lines), null for the state
    /// in force.
    virtual bool EmitPreviewPoint(int line, const AxisVec* point, int kind, const ModalState* modal = nullptr) = 0;
    /// Hands a record to the motion callback: true when taken, or when there
    /// is no motion callback. `modal`: the state the record was made under;
    /// `mark`: the journal's mark when it was made (ChangeJournal::Capture).
    /// A merged feed line comes with its `parts`, oldest first (`partCount`
    /// of them, at least two); any other record with none.
    virtual bool EmitMotion(MotionCmd::Data* record, const ModalState& modal, uint64_t mark,
                            const RecordPart* parts, int partCount) = 0;
    virtual bool HasPreviewCallback() const = 0;
    virtual bool HasMotionCallback() const = 0;
    /// The preview's chord tolerance in millimetres.
    virtual double GetPreviewTolerance() const = 0;

protected:
    ~RecordSink() = default;
};
}
