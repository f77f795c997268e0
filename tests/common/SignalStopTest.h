#pragma once
// A script caught in a loop of pure byte code is ended by a signal to its
// thread. The thread sanitizer holds every signal back until the thread calls
// a function it intercepts, which the script library's own loop never does:
// under it such a stop can never arrive, so the tests that rely on one are
// skipped there (the other builds run them).
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
constexpr bool signalStopsArrive = false;
#else
constexpr bool signalStopsArrive = true;
#endif

#define SKIP_WITHOUT_SIGNAL_STOPS() \
    if (!signalStopsArrive) GTEST_SKIP() << "the thread sanitizer delays the stop signal for as long as the script loops"
