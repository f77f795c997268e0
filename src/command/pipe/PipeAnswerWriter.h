#pragma once
// Writes the pipe's answers on a thread of its own ("PipeAnswers"), so that
// an answer nobody reads never holds up the command thread, and with it an
// "estop" that follows the query. Answers go out in the order given; each one
// that cannot be written within its time-out, counted from when it was
// given, is lost (standard output still has it). At most `queueLimit`
// answers wait; a further one waits for room, which comes within one
// time-out: a client that sends a burst of queries and reads its answers gets
// every one, in order, and the lines behind the burst wait meanwhile.
//
// Threads: constructed and destroyed on the thread that owns the pipe; Post
// from any thread; the writing on its own.
#include <juce_core/juce_core.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class CommandPipe;

class PipeAnswerWriter final : private juce::Thread
{
public:
    static constexpr size_t queueLimit = 1000;

    PipeAnswerWriter(CommandPipe& pipe, int timeoutMs);
    /// Ends the thread: it finishes the answer it writes (bounded by the
    /// time-out) and drops the rest.
    ~PipeAnswerWriter() override;

    /// Queues one answer, waiting for room while `queueLimit` answers wait
    /// (at most about one time-out). False when it was dropped: the writer
    /// is stopping.
    bool Post(const std::string& text);
    /// Drops the waiting answers and lets a waiting Post go; later ones fail.
    void Stop();
    /// Answers still waiting (for tests).
    size_t Waiting() const;

private:
    void run() override;

    struct Answer
    {
        std::string text;
        int64_t deadline;
    };
    CommandPipe& pipe;
    const int timeoutMs;
    mutable std::mutex mutex;
    std::condition_variable wake, room;
    std::deque<Answer> answers;
    bool ending = false;
};
