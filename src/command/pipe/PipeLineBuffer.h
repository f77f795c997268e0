#pragma once
// Reassembles the lines of the command pipe from its reads: a line may come
// in several reads and one read may hold several lines. Each complete line
// (its "\n" removed) is handed on by itself; bytes after the last "\n" wait
// for the rest of their line, however the reads cut it. A line longer than
// the limit is not kept, so a writer that never ends its line cannot make
// the buffer grow for ever: only its last bytes are, since another client's
// "estop" written behind it ends it.
//
// Threads: one object per reader thread.
#include <cstdint>
#include <string>
#include <vector>

class PipeLineBuffer
{
public:
    static constexpr size_t maxLine = 65536;
    /// The bytes kept of a line beyond maxLine: its end.
    static constexpr size_t overlongTail = 64;

    struct Line
    {
        /// The line; for one beyond maxLine, its last overlongTail bytes.
        std::string text;
        bool overlong = false;
        /// How many bytes were fed up to its line end, that included.
        uint64_t end = 0;
    };

    /// Adds `size` bytes (one read) and returns the lines they complete, in order.
    std::vector<Line> FeedLines(const char* data, size_t size);
    /// The same, the texts of the lines within maxLine only.
    std::vector<std::string> Feed(const char* data, size_t size);
    /// Bytes waiting for their line end.
    size_t Pending() const { return partial.size(); }

private:
    std::string partial;
    bool overlong = false;
    uint64_t fed = 0;
};
