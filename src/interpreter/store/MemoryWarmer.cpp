#include "interpreter/store/MemoryWarmer.h"
#include <algorithm>
#include <chrono>
#include <system_error>
#include <sched.h>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace
{
size_t ChunkAfter(size_t offset)
{
    return (offset + MemoryWarmer::chunk - 1) / MemoryWarmer::chunk * MemoryWarmer::chunk;
}
}

bool MemoryWarmer::Start(char* textData, size_t textBytes, size_t textDone, char* recordData, size_t recordBytes,
                         size_t recordsDone)
{
    if (Running()) return true;
    text = textData;
    textSize = textData != nullptr ? textBytes : 0;
    records = recordData;
    recordSize = recordData != nullptr ? recordBytes : 0;
    stop = false;
    textFilled = textDone;
    recordsFilled = recordsDone;
    textReported = ChunkAfter(textDone);
    recordsReported = ChunkAfter(recordsDone);
    if (textSize <= ChunkAfter(textDone) && recordSize <= ChunkAfter(recordsDone)) return false;
    // On one processor the thread could only take turns with the filler,
    // and the turns cost more than they save.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof(processors), &processors) == 0 && CPU_COUNT(&processors) < 2) return false;
    try
    {
        thread = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void MemoryWarmer::Progress(size_t textDone, size_t recordsDone)
{
    // The thread works in chunks: a filler of small blocks need not wake it
    // for every one.
    if (!Running() || (ChunkAfter(textDone) == textReported && ChunkAfter(recordsDone) == recordsReported)) return;
    textReported = ChunkAfter(textDone);
    recordsReported = ChunkAfter(recordsDone);
    {
        const std::lock_guard<std::mutex> hold(mutex);
        textFilled = textDone;
        recordsFilled = recordsDone;
    }
    changed.notify_one();
}

void MemoryWarmer::Stop()
{
    if (!Running()) return;
    {
        const std::lock_guard<std::mutex> hold(mutex);
        stop = true;
    }
    changed.notify_one();
    thread.join();
}

void MemoryWarmer::Run()
{
    // Next chunk of each buffer to warm; chunks the filler has reached are
    // skipped, it touches them itself.
    size_t t = 0, r = 0;
    std::unique_lock<std::mutex> hold(mutex);
    while (!stop)
    {
        t = std::max(t, ChunkAfter(textFilled));
        r = std::max(r, ChunkAfter(recordsFilled));
        const size_t recordLimit = std::min(recordSize, recordsFilled + recordLead);
        const bool textLeft = t < textSize;
        const bool recordsLeft = r < recordLimit;
        if (!textLeft && !recordsLeft)
        {
            if (r >= recordSize) break;
            // The index is warm as far as it may be until the filler moves on.
            changed.wait_for(hold, std::chrono::milliseconds(20));
            continue;
        }
        hold.unlock();
        bool ok = true;
        if (textLeft)
        {
            ok = madvise(text + t, std::min(chunk, textSize - t), MADV_POPULATE_WRITE) == 0;
            t += chunk;
        }
        if (ok && recordsLeft)
        {
            ok = madvise(records + r, std::min(chunk, recordLimit - r), MADV_POPULATE_WRITE) == 0;
            r += chunk;
        }
        hold.lock();
        // A kernel without the call, or no memory left: the filler touches
        // its pages itself.
        if (!ok) break;
    }
}
