#include "core/CrashStack.h"
#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace CrashStack
{
bool UseForFatalSignals()
{
    // Room for the report's backtrace and its formatting; never freed, as
    // the handler may run until the process ends.
    static constexpr size_t size = 256 * 1024;
    static void* memory = std::malloc(size);
    if (memory == nullptr) return false;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) return false;
    for (int sig : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS })
    {
        struct sigaction action {};
        if (::sigaction(sig, nullptr, &action) != 0) return false;
        if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
        action.sa_flags |= SA_ONSTACK;
        if (::sigaction(sig, &action, nullptr) != 0) return false;
    }
    return true;
}
}
