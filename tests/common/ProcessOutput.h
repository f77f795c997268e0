#pragma once
// The standard output of a shell command run to its end, for tests that drive
// the developer tools from outside as a user would.
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace TestProcess
{
/// Runs `command` through the shell; `status` is its exit status, -1 when it
/// could not be started or did not exit normally.
inline std::string Output(const std::string& command, int& status)
{
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (p != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) out.append(buffer, n);
    status = p != nullptr ? pclose(p) : -1;
    if (status != -1) status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}
}
