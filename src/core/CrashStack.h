#pragma once
// A stack of its own for the fatal-signal handlers, so that a crash report is
// written also when the crash is the stack running over: without it the
// handler has no stack to run on and the process dies without a word.
//
// Threads: the alternate stack belongs to the calling thread (the message
// thread, which reads the files); call it after the handlers are installed.
namespace CrashStack
{
    /// Gives the calling thread an alternate signal stack and makes the
    /// handlers installed for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and
    /// SIGSYS run on it. False when the stack could not be set up.
    bool UseForFatalSignals();
}
