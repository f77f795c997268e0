#pragma once
// Names one record in the motion ring buffer: `exIndex` 0 is the slot's own
// record, k > 0 its k-th extra record. Records are visited slot by slot and,
// inside a slot, the record before its extra records.
#include <cstdint>

struct RecordRef
{
    int32_t slot;
    int32_t exIndex;
};
