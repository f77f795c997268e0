#pragma once
// A FIFO where a reader expects a file. Opening one to read waits until a
// writer comes; a reader that forgets to check would hold its caller for
// ever. `ReturnsWithin` runs the read on a thread of its own, and when it has
// not returned in time opens the FIFO once for writing, so that the read sees
// the end and the test can go on to fail.
#include <juce_core/juce_core.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

inline bool MakeFifo(const juce::File& file)
{
    return ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
}

inline bool ReturnsWithin(const juce::File& fifo, std::chrono::milliseconds limit, const std::function<void()>& read)
{
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(limit) == std::future_status::ready) return true;
    const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    done.wait();
    return false;
}
