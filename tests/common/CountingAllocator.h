#pragma once
// Replaces the global operator new/delete of the program that includes this
// header, so tests and benchmarks can check that a hot path does not allocate.
// Include it in exactly one source file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace CountingAllocator
{
inline std::atomic<long> allocations { 0 };

/// operator new calls made by the program so far.
inline long Count() { return allocations.load(std::memory_order_relaxed); }
}

// Out of line, so that the compiler does not pair an inlined new with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((noinline)) void* operator new(std::size_t size)
{
    CountingAllocator::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The nothrow form too: left to the runtime, its blocks would come back
// through the free() below, which a sanitizer takes for a mismatched pair.
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    CountingAllocator::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
