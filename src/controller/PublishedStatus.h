#pragma once
// The published copy of the controller status: one writer at a time (the
// holder of the ControllerState mutex) stores a whole status, any number of
// readers take whole copies, and nobody takes a lock. A sequence counter
// around the copy tells a reader that it overlapped a store; it then copies
// again, so it never keeps a status half old and half new. The words are
// atomics, so there is no data race even while a reader retries.
//
// Threads: Store from one thread at a time; Load from any thread.
#include "controller/ControllerStatus.h"
#include <atomic>
#include <cstdint>
#include <cstring>

class PublishedStatus
{
public:
    PublishedStatus() { Store(ControllerStatus()); }

    void Store(const ControllerStatus& status)
    {
        uint64_t words[wordCount] = {};
        std::memcpy(words, &status, sizeof status);
        const uint32_t s = seq.load(std::memory_order_relaxed);
        seq.store(s + 1, std::memory_order_relaxed);
        // Each word is a release store, so a reader that sees any new word
        // also sees the odd counter before it and retries.
        for (int i = 0; i < wordCount; ++i) data[i].store(words[i], std::memory_order_release);
        seq.store(s + 2, std::memory_order_release);
    }

    ControllerStatus Load() const
    {
        uint64_t words[wordCount];
        for (;;)
        {
            const uint32_t before = seq.load(std::memory_order_acquire);
            if ((before & 1) == 0)
            {
                for (int i = 0; i < wordCount; ++i) words[i] = data[i].load(std::memory_order_acquire);
                if (seq.load(std::memory_order_relaxed) == before) break;
            }
        }
        ControllerStatus status;
        std::memcpy(&status, words, sizeof status);
        return status;
    }

private:
    static constexpr int wordCount = int((sizeof(ControllerStatus) + 7) / 8);
    std::atomic<uint32_t> seq { 0 };
    std::atomic<uint64_t> data[wordCount];
};
