// The program store as a juce::InputStream (the profile backup copies the
// loaded program through it).
#include "interpreter/store/LineListCls.h"
#include <algorithm>
#include <cstring>

namespace Interpreter
{
// Without a store the length is -1, JUCE's value for an unknown length.
juce::int64 LineListCls::InputStream::getTotalLength()
{
    return store != nullptr ? store->totalSize : -1;
}

bool LineListCls::InputStream::isExhausted()
{
    return store == nullptr || position >= store->totalSize;
}

bool LineListCls::InputStream::setPosition(juce::int64 pos)
{
    if (store == nullptr) return false;
    // Stored unchecked: a negative position, or one at or past the end, lies in no block, so the
    // next read returns -1.
    position = pos;
    return true;
}

// Copies from the one block that holds the position, so a call may return fewer bytes than asked.
// With blocks of 100 and 50 bytes, position 90 and count 30, it returns 10, and the next call goes
// on in the second block.
int LineListCls::InputStream::read(void* buffer, int count)
{
    if (store == nullptr || count <= 0) return store == nullptr ? -1 : 0;
    const juce::ScopedReadLock sl(store->lock);
    const int blockCount = store->GetBlockCount();
    int k = 0;
    juce::int64 blockStart = 0;
    // Sequential reads resume at the block last read; a changed block count or total size, or a
    // position before that block, forces a walk from the first.
    if (blockCount == lastBlockCount && store->totalSize == lastTotalSize && lastBlock < blockCount
        && position >= lastBlockStart)
    {
        k = lastBlock;
        blockStart = lastBlockStart;
    }
    for (; k < blockCount; ++k)
    {
        const juce::int64 len = store->blockLengths[static_cast<size_t>(k)];
        if (position >= blockStart && position < blockStart + len)
        {
            const int n = static_cast<int>(std::min<juce::int64>(count, blockStart + len - position));
            std::memcpy(buffer, store->blocks[static_cast<size_t>(k)] + (position - blockStart), static_cast<size_t>(n));
            position += n;
            lastBlock = k;
            lastBlockStart = blockStart;
            lastBlockCount = blockCount;
            lastTotalSize = store->totalSize;
            return n;
        }
        blockStart += len;
    }
    return -1;
}
}
