#pragma once
// Script objects that stand for native records: a point object over a Point3
// (properties X, Y, Z) and an axis object over an AxisVec (X, Y, Z, A, B, C,
// U, V, W). Reading a property reads the record, assigning writes it; the
// properties cannot be deleted or redefined; toString gives "X%f Y%f Z%f"
// (and the six more axes).
//
// The objects do not own their records: whoever pushes one detaches it before
// the record goes away. A detached object (or one whose record is gone) reads
// 0 and ignores writes, also when a script kept it for later.
//
// Called inside a protected call of the object's heap.

#include <duktape.h>

struct AxisVec;
struct Point3;

namespace ScriptRecords
{
    /// Pushes a new point / axis object over `record` (may be null).
    void PushPoint(duk_context* ctx, Point3* record);
    void PushAxes(duk_context* ctx, AxisVec* record);
    /// Cuts the object at `index` off from its record.
    void Detach(duk_context* ctx, duk_idx_t index);
}
