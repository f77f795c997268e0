#include "import/ImportPathMemory.h"
#include "interpreter/store/BigBuffer.h"
#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif
#else
constexpr bool pooled = true;
#endif

/// Piece sizes are multiples of this (the alignment malloc gives).
constexpr size_t grain = 16;
/// Larger pieces come from the heap: long paths are few and large.
constexpr size_t largest = 2048;
constexpr size_t blockSize = BigBuffer::mapThreshold;
/// In front of a mapped array: the mapping's size, and room to keep the
/// array aligned for any type.
constexpr size_t arrayHeader = 64;

struct Pool
{
    struct Block
    {
        char* at;
        size_t reserved;
    };
    std::mutex lock;
    std::vector<Block> blocks;   // the last one is being cut
    char* next = nullptr;
    char* end = nullptr;
    /// Per size class, the pieces given back (each holds the next one's address).
    void* lists[largest / grain + 1] = {};
    size_t live = 0;
};

/// Never destroyed: a path freed while the program ends still finds it.
Pool& ThePool()
{
    static Pool* pool = new Pool();
    return *pool;
}

size_t ClassOf(size_t bytes)
{
    return bytes == 0 ? 1 : (bytes + grain - 1) / grain;
}

/// All pieces are back: the blocks go, but the one being cut, which starts
/// over (its pages stay, so that paths made and dropped one at a time do
/// not map and fault a block each time).
void ReleaseAll(Pool& p)
{
    for (size_t k = 0; k + 1 < p.blocks.size(); ++k) BigBuffer::Release(p.blocks[k].at, p.blocks[k].reserved);
    p.blocks.erase(p.blocks.begin(), p.blocks.end() - 1);
    for (void*& list : p.lists) list = nullptr;
    p.next = p.blocks.back().at;
    p.end = p.next + blockSize;
}
}

void* ImportPathMemory::Allocate(size_t bytes)
{
    if (!pooled || bytes > largest) return ::operator new(bytes);
    const size_t cls = ClassOf(bytes);
    Pool& p = ThePool();
    std::lock_guard<std::mutex> guard(p.lock);
    void*& list = p.lists[cls];
    void* piece = list;
    if (piece != nullptr)
        list = *static_cast<void**>(piece);
    else
    {
        const size_t size = cls * grain;
        if (static_cast<size_t>(p.end - p.next) < size)
        {
            // The rest of the full block (less than one piece) stays unused.
            p.blocks.reserve(p.blocks.size() + 1);
            size_t reserved = 0;
            char* block = BigBuffer::Allocate(blockSize, reserved);
            if (block == nullptr) throw std::bad_alloc();
            p.blocks.push_back({ block, reserved });
            p.next = block;
            p.end = block + blockSize;
        }
        piece = p.next;
        p.next += size;
    }
    ++p.live;
    return piece;
}

void ImportPathMemory::Free(void* piece, size_t bytes) noexcept
{
    if (piece == nullptr) return;
    if (!pooled || bytes > largest)
    {
        ::operator delete(piece);
        return;
    }
    Pool& p = ThePool();
    std::lock_guard<std::mutex> guard(p.lock);
    void*& list = p.lists[ClassOf(bytes)];
    *static_cast<void**>(piece) = list;
    list = piece;
    if (--p.live == 0) ReleaseAll(p);
}

void* ImportPathMemory::AllocateArray(size_t bytes)
{
    if (!pooled || bytes < arrayMapped) return ::operator new(bytes);
    // The mapping's size goes in front of the array, which so starts a
    // header after the boundary of its first huge page.
    if (bytes > std::numeric_limits<size_t>::max() - arrayHeader - blockSize) throw std::bad_alloc();
    size_t reserved = 0;
    char* map = BigBuffer::Allocate(std::max(bytes + arrayHeader, blockSize), reserved);
    if (map == nullptr) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(map) = reserved;
    return map + arrayHeader;
}

void ImportPathMemory::FreeArray(void* array, size_t bytes) noexcept
{
    if (array == nullptr) return;
    if (!pooled || bytes < arrayMapped)
    {
        ::operator delete(array);
        return;
    }
    char* map = static_cast<char*>(array) - arrayHeader;
    BigBuffer::Release(map, *reinterpret_cast<size_t*>(map));
}

size_t ImportPathMemory::LivePieces()
{
    if (!pooled) return 0;
    Pool& p = ThePool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.live;
}

size_t ImportPathMemory::BlocksHeld()
{
    if (!pooled) return 0;
    Pool& p = ThePool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.blocks.size();
}
