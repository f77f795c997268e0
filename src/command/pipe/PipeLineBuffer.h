#pragma once
// Reassembles the lines of the command pipe from its reads: a line may come
// in several reads and one read may hold several lines. Each complete line
// (its "\n" removed) is handed on by itself; bytes after the last "\n" wait
// for the rest of their line. A line longer than the limit is dropped whole,
// so a writer that never ends its line cannot make the buffer grow for ever.
//
// A FIFO does not say which writer wrote which bytes: what one client left
// without its line end is completed by the next client's bytes. So each line
// also tells where its last read began, which is where another writer's
// bytes may begin.
//
// Threads: one object per reader thread.
#include <string>
#include <vector>

class PipeLineBuffer
{
public:
    static constexpr size_t maxLine = 65536;

    struct Line
    {
        std::string text;
        /// Index in `text` where the bytes of the read that completed it
        /// begin: 0 when the whole line came in that one read.
        size_t lastReadStart = 0;
    };

    /// Adds `size` bytes (one read) and returns the lines they complete, in order.
    std::vector<Line> FeedLines(const char* data, size_t size);
    /// The same, the lines' texts only.
    std::vector<std::string> Feed(const char* data, size_t size);
    /// Bytes waiting for their line end.
    size_t Pending() const { return partial.size(); }

private:
    std::string partial;
    bool overlong = false;
};
