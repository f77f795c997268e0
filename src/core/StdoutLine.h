#pragma once
// Lines on standard output. The log, the pipe's answers, the engine's
// messages and the start-up trace write there from different threads; a
// reader of the output (a script around the application, a terminal) must
// get each line whole. Every line goes out under one lock in one write, so
// no other line can land inside it, and ends with exactly one line feed.
//
// Threads: any. Not for a signal handler (it takes a lock).
#include <string_view>

namespace StdoutLine
{
    /// Writes `text` and a line feed (none added when `text` already ends
    /// with one). False when standard output refused the bytes.
    bool Write(std::string_view text);
}
