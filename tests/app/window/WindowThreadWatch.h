#pragma once
// How long the window's thread leaves a message posted to it waiting: a thread
// of its own posts one every few milliseconds while the watch lives and times
// it, so a test measures the window's own holds, not the display server's or
// the tools' that drive it. Set VT_HOLD_STACKS=ms to have the window thread's
// stack printed (standard error, resolve with addr2line) whenever a message
// waits longer than that: it shows what held it.
//
// Threads: made, read and ended on the window's (message) thread.
#include <juce_events/juce_events.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <execinfo.h>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

class WindowThreadWatch
{
public:
    WindowThreadWatch()
        : windowThread(pthread_self())
    {
        if (const char* ms = std::getenv("VT_HOLD_STACKS")) stacksAfterMs = std::atof(ms);
        if (stacksAfterMs > 0.0) InstallStackDump();
        pinger = std::thread([this] { Ping(); });
    }
    ~WindowThreadWatch() { End(); }
    WindowThreadWatch(const WindowThreadWatch&) = delete;
    WindowThreadWatch& operator=(const WindowThreadWatch&) = delete;

    /// The longest a message waited for the window's thread so far (ms).
    double Longest() const { return longest.load(); }
    /// Stops watching; Longest stays.
    void End()
    {
        watching.store(false);
        if (pinger.joinable()) pinger.join();
    }

private:
    static double NowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    void Ping()
    {
        while (watching.load())
        {
            auto ran = std::make_shared<std::atomic<bool>>(false);
            const double posted = NowMs();
            juce::MessageManager::callAsync([ran] { ran->store(true); });
            bool dumped = false;
            while (!ran->load() && watching.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!dumped && stacksAfterMs > 0.0 && NowMs() - posted > stacksAfterMs)
                {
                    dumped = true;
                    pthread_kill(windowThread, SIGPROF);
                }
            }
            // A message posted as the watch ends is never waited out.
            if (ran->load())
            {
                const double held = NowMs() - posted;
                if (held > longest.load()) longest.store(held);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    static void DumpStack(int)
    {
        void* frames[64];
        const int n = backtrace(frames, 64);
        static const char head[] = "---- the window's thread, held:\n";
        (void) !write(2, head, sizeof head - 1);
        backtrace_symbols_fd(frames, n, 2);
    }

    static void InstallStackDump()
    {
        void* warm[1];
        backtrace(warm, 1);   // loads the unwinder before any signal needs it
        struct sigaction action = {};
        action.sa_handler = &WindowThreadWatch::DumpStack;
        action.sa_flags = SA_RESTART;
        sigaction(SIGPROF, &action, nullptr);
    }

    pthread_t windowThread;
    double stacksAfterMs = 0.0;
    std::atomic<bool> watching { true };
    std::atomic<double> longest { 0.0 };
    std::thread pinger;
};
