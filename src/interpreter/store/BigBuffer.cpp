#include "interpreter/store/BigBuffer.h"
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace
{
constexpr size_t hugePage = size_t(2) << 20;
}

char* BigBuffer::Allocate(size_t bytes, size_t& reserved)
{
    reserved = 0;
    if (bytes < mapThreshold) return static_cast<char*>(std::malloc(bytes != 0 ? bytes : 1));
    // Map one huge page more than needed and trim to a 2 MiB boundary, so
    // the kernel can back the buffer with huge pages.
    const size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
    void* raw = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + hugePage - 1) / hugePage * hugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + hugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    reserved = size;
    return reinterpret_cast<char*>(aligned);
}

void BigBuffer::Release(char* buffer, size_t reserved)
{
    if (buffer == nullptr) return;
    if (reserved == 0) std::free(buffer);
    else munmap(buffer, reserved);
}

void BigBuffer::TrimTail(char* buffer, size_t reserved, size_t used)
{
    if (buffer == nullptr || reserved == 0) return;
    // A huge page only partly used would stay resident whole: split it.
    const size_t page = 4096;
    const size_t keep = (used + page - 1) / page * page;
    if (keep < reserved) madvise(buffer + keep, reserved - keep, MADV_DONTNEED);
}
