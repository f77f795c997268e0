#pragma once
// What the pipe refuses, said in the log (and the status line): the first
// namedPerSecond refusals of each keyword in a second are named with their
// reason, the rest only counted and summed up in one line once their second
// is over. A client that repeats a refused line in a loop as fast as it can
// costs the log and the window a few lines a second, not one per line.
//
// Threads: any (the command thread refuses what it cannot queue, the message
// thread what it cannot run); the counts are under one lock.
#include <juce_core/juce_core.h>
#include <map>
#include <mutex>

class PipeRefusals
{
public:
    static constexpr int namedPerSecond = 10;

    /// A line with `keyword` ("start") was refused because of `why`: named
    /// in the log and the status line, or counted.
    void Refuse(const juce::String& keyword, const juce::String& why);
    /// The same with the whole text of the log line given (a file not
    /// opened says so in the words every other way of opening it uses).
    void RefuseSaying(const juce::String& keyword, const juce::String& text);
    /// Logs the counts of the seconds that have ended; every count when `now`.
    void Report(bool now);

private:
    struct Kind
    {
        juce::uint32 since = 0;   // start of its current second, in ms
        int named = 0;
        size_t unnamed = 0;
    };
    /// Logs and clears the count of `kind`; under the lock.
    static void Sum(const juce::String& keyword, Kind& kind);

    std::mutex lock;
    std::map<juce::String, Kind> kinds;
};
