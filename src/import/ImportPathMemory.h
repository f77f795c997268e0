#pragma once
// Memory for import paths and their vertex lists. A drawing of a hundred
// thousand entities makes two small pieces of memory for each: taken from
// malloc one page at a time, fresh pages cost more than reading the file.
// Here small pieces are cut from blocks of 2 MiB that the kernel can back
// with huge pages (BigBuffer), kept on free lists by size once given back,
// and the blocks are returned when the last piece is: after an import no
// memory of its paths stays behind (but one empty block, kept for the next).
// Pieces over 2 KiB, and everything in sanitizer builds (so that the
// sanitizers still see every piece), come from the ordinary heap.
//
// Threads: any; one lock guards the blocks and the lists.
#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace ImportPathMemory
{
/// At least `bytes` bytes, aligned for any type; throws std::bad_alloc.
void* Allocate(size_t bytes);
/// Gives back what Allocate gave for the same `bytes`.
void Free(void* piece, size_t bytes) noexcept;
/// Memory for a large array (an index over all paths): from `arrayMapped`
/// bytes on, mapped apart and marked for huge pages, else from the heap.
void* AllocateArray(size_t bytes);
void FreeArray(void* array, size_t bytes) noexcept;
constexpr size_t arrayMapped = size_t(1) << 20;
/// Pieces given out and not yet given back (0 in sanitizer builds).
size_t LivePieces();
/// Blocks held, the kept empty one included (0 in sanitizer builds).
size_t BlocksHeld();
}

/// The allocator of containers that live as long as the paths do.
/// `Array`: of large arrays over all paths.
template <class T, bool Array = false>
struct ImportPathAllocator
{
    using value_type = T;
    ImportPathAllocator() noexcept = default;
    template <class U>
    ImportPathAllocator(const ImportPathAllocator<U, Array>&) noexcept {}
    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Array ? ImportPathMemory::AllocateArray(n * sizeof(T))
                                     : ImportPathMemory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (Array) ImportPathMemory::FreeArray(p, n * sizeof(T));
        else ImportPathMemory::Free(p, n * sizeof(T));
    }
    template <class U>
    struct rebind
    {
        using other = ImportPathAllocator<U, Array>;
    };
    template <class U>
    bool operator==(const ImportPathAllocator<U, Array>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const ImportPathAllocator<U, Array>&) const noexcept { return false; }
};

/// A vector for a large array over all paths.
template <class T>
using ImportPathArray = std::vector<T, ImportPathAllocator<T, true>>;
