#pragma once
// Memory for the program store's large pieces (the text of a big file, the
// index of many lines). Large requests are mapped directly and marked for
// huge pages: touching fresh memory page by page costs more than reading the
// file itself, and a program of many megabytes would otherwise spend most of
// its load time in page faults. Small requests come from malloc.

#include <cstddef>

class BigBuffer
{
public:
    /// Requests of at least this many bytes are mapped.
    static constexpr size_t mapThreshold = size_t(2) << 20;

    /// A buffer of at least `bytes` bytes (not zeroed), or null. `reserved`
    /// receives what Release needs to know.
    static char* Allocate(size_t bytes, size_t& reserved);
    static void Release(char* buffer, size_t reserved);
    /// Gives back the memory of a mapped buffer past its first `used` bytes
    /// (the buffer stays valid and reserved); nothing for a malloc'd one.
    static void TrimTail(char* buffer, size_t reserved, size_t used);
};
