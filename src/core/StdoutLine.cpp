#include "core/StdoutLine.h"
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

bool StdoutLine::Write(std::string_view text)
{
    std::string line(text);
    if (line.empty() || line.back() != '\n') line += '\n';
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    // Whatever a library left in the stream's buffer goes first, or it would
    // come out after this line, or inside a later one.
    std::fflush(stdout);
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0)
    {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
