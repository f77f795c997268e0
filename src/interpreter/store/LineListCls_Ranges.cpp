// The room of the preview's vertex ranges, made ahead of them.
#include "interpreter/store/LineListCls.h"

namespace Interpreter
{
void* LineListCls::ReserveRanges(size_t& bytes)
{
    bytes = 0;
    if (rangeBlockFill == rangeBlockSize)
    {
        // NewRange makes the block as it would for the first range; the slot
        // it took is given back, so the ranges that come fill the block from
        // where they would have.
        if (NewRange(0, 0) == nullptr) return nullptr;
        --rangeBlockFill;
    }
    const Region& block = rangeBlocks.back();
    if (block.reserved == 0) return nullptr;
    bytes = sizeof(LineVertexRange) * static_cast<size_t>(rangeBlockSize - rangeBlockFill);
    return reinterpret_cast<LineVertexRange*>(block.data) + rangeBlockFill;
}
}
