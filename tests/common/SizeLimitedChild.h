#pragma once
// Runs a piece of a test in a child process whose files cannot grow beyond a
// limit, as on a full disk: SIGXFSZ is ignored there, so a write past the
// limit fails with EFBIG instead of ending the process.
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SizeLimitedChild
{
/// Runs `write` in a child whose files may grow to `limit` bytes (no limit
/// when 0); true when it reported success.
inline bool Run(rlim_t limit, const std::function<bool()>& write)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r { limit, limit };
        if (limit != 0 && ::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(3);
        ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}
