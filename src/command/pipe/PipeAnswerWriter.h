#pragma once
// Writes the pipe's answers on a thread of its own ("PipeAnswers"), so that
// an answer nobody reads never holds up the command thread, and with it an
// "estop" that follows the query. Answers go out in the order given.
//
// The output FIFO is one for every client, and it cannot say who reads it.
// An answer goes to those who had it open when its question was written (as
// far as the command thread can tell, see Ask): it is written while they
// read, waiting for room at most the time-out counted from when it was
// given; a client that sends a burst of queries and then reads gets every
// answer, in order. At most `queueLimit`
// answers wait; a further one waits for room, which comes within one
// time-out.
//
// A question written while nobody had the FIFO open is answered only to a
// reader that opens it within the time-out of the question ("ask, then
// open"), and only when it came by itself: the answers of a burst of
// questions nobody listens for, or of one followed by another such question,
// are nobody's and are let go at once. So no answer is kept for whoever
// opens the FIFO next: a client that opens it and then asks gets the answer
// to its own question first.
//
// Threads: constructed and destroyed on the thread that owns the pipe;
// Listened, Ask and Post from any thread; the writing on its own.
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

    /// A question as the pipe read it.
    struct Question
    {
        int64_t askedMs = 0;
        /// Someone had the output FIFO open for reading.
        bool heard = true;
        /// Not heard, and no other question nobody heard came shortly before.
        bool alone = true;
        /// The count of questions nobody heard, this one included.
        uint64_t unheard = 0;
    };

    /// Answers posted on this thread while it lives belong to `question`.
    class Answering
    {
    public:
        explicit Answering(const Question& question);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

    private:
        const Question* previous;
    };

    PipeAnswerWriter(CommandPipe& pipe, int timeoutMs);
    /// Ends the thread: it finishes the answer it writes (bounded by the
    /// time-out) and drops the rest.
    ~PipeAnswerWriter() override;

    /// Whether anyone has the output FIFO open for reading now (it is then
    /// held open for the answers). Never waits for anything but a lock.
    bool Listened();
    /// Notes a question read from the pipe now; `heard` tells that someone
    /// had the output FIFO open when it was written.
    Question Ask(bool heard);
    /// Queues one answer to the question this thread answers (Answering),
    /// or to one asked now (heard when someone listens now). Waits for room while `queueLimit` answers wait
    /// (at most about one time-out). False when it was dropped: the writer
    /// is stopping, or nobody is there to read it.
    bool Post(const std::string& text);
    /// Drops the waiting answers and lets a waiting Post go; later ones fail.
    void Stop();
    /// Answers still waiting (for tests).
    size_t Waiting() const;

private:
    struct Answer
    {
        std::string text;
        Question question;
        int64_t deadline;
    };

    void run() override;
    void Deliver(const Answer& answer);
    /// Lets the output go when no answer waits and nobody asked lately, so a
    /// reader that reads to the end of the file gets it. Under `mutex`.
    void ReleaseWhenIdle(int64_t now);

    CommandPipe& pipe;
    const int timeoutMs;
    mutable std::mutex mutex;
    std::condition_variable wake, room;
    std::deque<Answer> answers;
    bool ending = false;
    int64_t lastHeardMs;
    // The last question nobody heard whose answer nobody took yet.
    int64_t lastUnheardMs;
    uint64_t unheardCount = 0;
};
