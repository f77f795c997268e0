#pragma once
#include "interpreter/store/LineVertexRange.h"

/// One indexed line of a program store: where its bytes are, and the preview
/// builder's attachment (owned by the store once hung here).
///
/// A million-line program has a million of these, so the place of the bytes
/// is packed into 8 bytes: 16 bytes a line instead of 24. The fields still
/// read as ints. No line is longer than a block may hold (262,655 bytes, so
/// offset and length fit in 20 bits) and a store takes at most `blockLimit`
/// blocks (terabytes of text with the product's block size).
struct __attribute__((packed, aligned(8))) LineRecord
{
    static constexpr int blockLimit = 1 << 23;
    static constexpr int offsetLimit = 1 << 19;

    int block : 24;       // index of the closed block
    int offset : 20;      // byte offset of the line's first character in that block
    int length : 20;      // bytes without the line end (CR before LF not counted)
    LineVertexRange* attachment;
};
static_assert(sizeof(LineRecord) == 16 && alignof(LineRecord) == 8, "a line record is 16 bytes");
