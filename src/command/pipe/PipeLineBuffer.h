#pragma once
// Reassembles the lines of the command pipe from its reads: a line may come
// in several reads and one read may hold several lines. Each complete line
// (its "\n" removed) is handed on by itself; bytes after the last "\n" wait
// for the rest of their line. A line longer than the limit is dropped whole,
// so a writer that never ends its line cannot make the buffer grow for ever.
//
// Threads: one object per reader thread.
#include <string>
#include <vector>

class PipeLineBuffer
{
public:
    static constexpr size_t maxLine = 65536;

    /// Adds `size` bytes and returns the lines they complete, in order.
    std::vector<std::string> Feed(const char* data, size_t size);
    /// Bytes waiting for their line end.
    size_t Pending() const { return partial.size(); }

private:
    std::string partial;
    bool overlong = false;
};
