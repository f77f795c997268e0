#pragma once
#include "interpreter/store/LineVertexRange.h"

/// One indexed line of a program store: where its bytes are, and the preview
/// builder's attachment (owned by the store once hung here).
struct LineRecord
{
    int block = 0;       // index of the closed block
    int offset = 0;      // byte offset of the line's first character in that block
    int length = 0;      // bytes without the line end (CR before LF not counted)
    LineVertexRange* attachment = nullptr;
};
