#include "core/StdoutLine.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Standard output goes to a file for the life of this object.
class CapturedStdout
{
public:
    CapturedStdout()
    {
        char pattern[] = "/tmp/vt_stdout_XXXXXX";
        const int fd = ::mkstemp(pattern);
        path = pattern;
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~CapturedStdout()
    {
        Restore();
        std::remove(path.c_str());
    }
    void Restore()
    {
        if (saved < 0) return;
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        saved = -1;
    }
    std::vector<std::string> Lines() const
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string path;
    int saved = -1;
};
}

// Log lines and answers written by several threads at once come out as they
// were given, each on its own line: none cut, none joined, none lost. Also a
// text that ends with its own line end (a pipe answer) gets no second one,
// and what a library left in the stream's buffer comes before.
TEST(StdoutLine, LinesFromManyThreadsStayWhole)
{
    const int threads = 6, perThread = 3000;
    CapturedStdout out;
    std::fputs("buffered before\n", stdout);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            // Long log lines and short answers, as the log and the pipe give them.
            const std::string body(t % 2 == 0 ? 300 : 1, static_cast<char>('a' + t));
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(StdoutLine::Write(t % 2 == 0 ? "T" + std::to_string(t) + " " + body
                                                         : std::to_string(t) + "\n"));
        });
    for (std::thread& w : writers) w.join();
    out.Restore();

    const std::vector<std::string> lines = out.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "buffered before");
    std::map<std::string, int> seen;
    for (size_t i = 1; i < lines.size(); ++i) ++seen[lines[i]];
    std::map<std::string, int> expected;
    for (int t = 0; t < threads; ++t)
        expected[t % 2 == 0 ? "T" + std::to_string(t) + " " + std::string(300, static_cast<char>('a' + t))
                            : std::to_string(t)] = perThread;
    EXPECT_EQ(seen, expected);
}
