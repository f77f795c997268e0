#pragma once
// How long the window's thread leaves a message posted to it waiting: a thread
// of its own posts one every few milliseconds while the watch lives and times
// it. While a message waits, the window thread's stack is sampled every few
// milliseconds: the time it spent inside the display library (a round trip
// to the display server, or its lock, which the 3D view's thread takes too)
// is told apart from the time the program held it itself, so a test bounds
// what the program does, not how fast a loaded display server answers. Set
// VT_HOLD_STACKS=ms to have the stack printed (standard error, resolve with
// addr2line) whenever a message waits longer than that.
//
// Threads: made, read and ended on the window's (message) thread; one watch
// at a time.
#include <juce_events/juce_events.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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
        void* warm[1];
        backtrace(warm, 1);   // loads the unwinder before any signal needs it
        struct sigaction action = {};
        action.sa_handler = &WindowThreadWatch::Sample;
        action.sa_flags = SA_RESTART;
        sigaction(SIGPROF, &action, &before);
        pinger = std::thread([this] { Ping(); });
    }
    ~WindowThreadWatch()
    {
        End();
        sigaction(SIGPROF, &before, nullptr);
    }
    WindowThreadWatch(const WindowThreadWatch&) = delete;
    WindowThreadWatch& operator=(const WindowThreadWatch&) = delete;

    /// The longest a message waited for the window's thread so far (ms).
    double Longest() const { return longest.load(); }
    /// The longest a message waited less the time the window's thread was
    /// seen inside the display library meanwhile (ms).
    double LongestOwn() const { return longestOwn.load(); }
    /// Stops watching; the figures stay.
    void End()
    {
        watching.store(false);
        if (pinger.joinable()) pinger.join();
    }

private:
    static constexpr int sampleMs = 5;
    static constexpr int maxFrames = 64;

    static double NowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The window thread's stack, taken in the signal handler.
    static inline void* frames[maxFrames];
    static inline std::atomic<int> frameCount { 0 };
    static inline std::atomic<unsigned> samples { 0 };

    static void Sample(int)
    {
        frameCount.store(backtrace(frames, maxFrames));
        samples.fetch_add(1);
    }

    // Takes one sample of the window thread; true when it was inside the
    // display library then.
    bool SampledInDisplay(bool print)
    {
        const unsigned seen = samples.load();
        pthread_kill(windowThread, SIGPROF);
        for (int i = 0; i < 50 && samples.load() == seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (samples.load() == seen) return false;   // not scheduled at all: counted as held
        const int n = frameCount.load();
        if (print)
        {
            static const char head[] = "---- the window's thread, held:\n";
            (void) !write(2, head, sizeof head - 1);
            backtrace_symbols_fd(frames, n, 2);
        }
        for (int i = 0; i < n; ++i)
        {
            Dl_info info {};
            if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr
                && (std::strstr(info.dli_fname, "libX11") != nullptr || std::strstr(info.dli_fname, "libxcb") != nullptr))
                return true;
        }
        return false;
    }

    void Ping()
    {
        while (watching.load())
        {
            auto ran = std::make_shared<std::atomic<bool>>(false);
            const double posted = NowMs();
            juce::MessageManager::callAsync([ran] { ran->store(true); });
            bool printed = false;
            double inDisplay = 0.0, lastSample = posted;
            while (!ran->load() && watching.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(sampleMs));
                if (ran->load()) break;
                const bool print = !printed && stacksAfterMs > 0.0 && NowMs() - posted > stacksAfterMs;
                printed = printed || print;
                const bool display = SampledInDisplay(print);
                const double now = NowMs();
                if (display) inDisplay += now - lastSample;
                lastSample = now;
            }
            // A message posted as the watch ends is never waited out.
            if (ran->load())
            {
                const double held = NowMs() - posted;
                if (held > longest.load()) longest.store(held);
                if (held - inDisplay > longestOwn.load()) longestOwn.store(held - inDisplay);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    pthread_t windowThread;
    struct sigaction before = {};
    double stacksAfterMs = 0.0;
    std::atomic<bool> watching { true };
    std::atomic<double> longest { 0.0 };
    std::atomic<double> longestOwn { 0.0 };
    std::thread pinger;
};
