#pragma once
// A record in the ring buffer as the planners name it: the slot, and which of
// the slot's records (0 the slot's own record, k its k-th extra record).
// Records are visited slot by slot and, inside a slot, the own record first.
#include <cstdint>

struct RecordRef
{
    int32_t slot = -1;
    int32_t exIndex = -1;

    RecordRef() = default;
    RecordRef(int32_t s, int32_t e) : slot(s), exIndex(e) {}

    bool operator==(const RecordRef& o) const { return slot == o.slot && exIndex == o.exIndex; }
    bool operator!=(const RecordRef& o) const { return !(*this == o); }
};
