#pragma once
// The pipe's lines between the thread that reads the FIFO and the thread that
// handles them. Reading never waits for handling: a line may wait for the
// engine (a read of a parameter, a work position) or for a reader of its
// answer, and the FIFO must still be read meanwhile, or an "estop" written
// behind a flood of such lines would sit unread in it.
//
// What waits is bounded by the time its handling takes, not by its count:
// every kind of line has an estimate of its handling time, learnt from the
// lines of that kind handled so far, and the lines waiting are kept within
// what can be handled in workLimitMs: a new line makes the oldest waiting
// ones give way (an action never does; a line that finds only actions in its
// way is dropped itself). So however long a flood lasts, a query sent after
// its end is taken, and answered within about that time. Lines beyond the
// bound (or beyond the memory bounds, lineLimit and byteLimit) are dropped
// and counted by their kind.
//
// Threads: Push from the reading thread; Pop and Handled from the handling
// thread; Close and TakeDropped from any.
#include "command/pipe/PipeAnswerWriter.h"
#include <juce_core/juce_core.h>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class PipeLineQueue
{
public:
    /// What a line asks for, as far as its cost and the log's account of
    /// dropped lines go.
    enum class Kind { Action, ParamWrite, EngineQuery, Query };
    static constexpr int kindCount = 4;
    /// The kind of a line as the reading thread sees it.
    static Kind KindOf(const juce::String& line);
    /// The kind's plural as the log names it ("\"param\" writes").
    static const char* KindName(Kind kind);

    /// The handling time the waiting lines may take together.
    static constexpr int workLimitMs = 500;
    /// Memory bounds, whatever the lines' estimates.
    static constexpr size_t lineLimit = 100000;
    static constexpr size_t byteLimit = 16u << 20;
    /// Actions never give way, so the reader refuses a new one while this
    /// many wait (ActionsWaiting).
    static constexpr size_t actionLimit = 64;

    /// Takes the line, dropping (and counting) the oldest waiting lines
    /// that are no actions until the waiting lines fit into workLimitMs and
    /// the memory bounds. False when the line itself was dropped: actions
    /// alone are in its way, or the queue is closed. An empty queue always
    /// takes a line.
    /// `tag` comes back with the line from Pop.
    bool Push(const juce::String& line, Kind kind, const PipeAnswerWriter::Question& question = {}, uint64_t tag = 0);
    /// The next line, waiting at most `timeoutMs` for one; false when none
    /// came or the queue is closed.
    bool Pop(juce::String& line, Kind& kind, int timeoutMs, PipeAnswerWriter::Question* question = nullptr,
             uint64_t* tag = nullptr);
    /// How many actions wait.
    size_t ActionsWaiting() const;
    /// How long a popped line of `kind` took to handle: the estimate of its
    /// kind follows it.
    void Handled(Kind kind, int64_t microseconds);
    /// Wakes a waiting Pop; every later Push and Pop fails.
    void Close();

    /// The lines dropped since the last call, by kind (and resets them).
    using Counts = std::array<size_t, kindCount>;
    Counts TakeDropped();
    /// The current estimate for a kind, in microseconds (for tests).
    int64_t EstimateUs(Kind kind) const;

private:
    struct Waiting
    {
        juce::String line;
        Kind kind;
        int64_t costUs;   // its estimate when it came in
        PipeAnswerWriter::Question question;
        uint64_t tag;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Waiting> lines;
    size_t bytes = 0;
    size_t actions = 0;   // of the lines waiting
    int64_t workUs = 0;   // the estimates of the waiting lines together
    std::array<int64_t, kindCount> estimateUs { { 50, 50, 2000, 50 } };
    Counts dropped {};
    bool closed = false;
};
