// The fatal-signal handler runs also when the stack itself ran over.
#include "core/CrashStack.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
void Handler(int)
{
    ::_exit(42);
}

// Deep enough to run over any stack; the volatile buffer keeps each frame.
int Recurse(int n)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(n);
    return n < 0 ? 0 : Recurse(n + 1) + frame[0];
}
}

TEST(CrashStack, TheHandlerRunsOnAStackOverflow)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::signal(SIGSEGV, Handler);
        if (!CrashStack::UseForFatalSignals()) ::_exit(2);
        ::_exit(Recurse(1) == 7 ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 42);
}
