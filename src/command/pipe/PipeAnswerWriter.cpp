#include "command/pipe/PipeAnswerWriter.h"
#include "command/pipe/CommandPipe.h"
#include <chrono>
#include <limits>

namespace
{
int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t longAgo = std::numeric_limits<int64_t>::min() / 2;

thread_local const PipeAnswerWriter::Question* answering = nullptr;
}

PipeAnswerWriter::Answering::Answering(const Question& question) : previous(answering)
{
    answering = &question;
}

PipeAnswerWriter::Answering::~Answering()
{
    answering = previous;
}

PipeAnswerWriter::PipeAnswerWriter(CommandPipe& p, int ms)
    : juce::Thread("PipeAnswers"), pipe(p), timeoutMs(ms), lastHeardMs(longAgo), lastUnheardMs(longAgo)
{
    startThread(juce::Thread::Priority::low);
}

PipeAnswerWriter::~PipeAnswerWriter()
{
    Stop();
    signalThreadShouldExit();
    // One write is bounded by its time-out; the wait is bounded above it.
    stopThread(timeoutMs + 2000);
}

void PipeAnswerWriter::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ending = true;
        answers.clear();
    }
    wake.notify_all();
    room.notify_all();
}

bool PipeAnswerWriter::Listened()
{
    // Under the lock: the output is not let go between the look and the
    // note that someone listens.
    const std::lock_guard<std::mutex> lock(mutex);
    if (!pipe.Listened()) return false;
    lastHeardMs = Now();
    return true;
}

PipeAnswerWriter::Question PipeAnswerWriter::Ask(bool heard)
{
    const std::lock_guard<std::mutex> lock(mutex);
    Question q;
    q.askedMs = Now();
    q.heard = heard;
    if (q.heard)
    {
        lastHeardMs = q.askedMs;
        return q;
    }
    q.alone = q.askedMs - lastUnheardMs > timeoutMs;
    lastUnheardMs = q.askedMs;
    q.unheard = ++unheardCount;
    return q;
}

bool PipeAnswerWriter::Post(const std::string& text)
{
    const Question q = answering != nullptr ? *answering : Ask(Listened());
    // One of a burst nobody listens for: nobody's, whoever opens the FIFO later.
    if (!q.heard && !q.alone) return false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The oldest answer is written or let go within its time-out; the
        // margin covers a writer thread that the machine's load holds up.
        room.wait_for(lock, std::chrono::milliseconds(timeoutMs + 1000),
                      [this] { return ending || answers.size() < queueLimit; });
        if (ending || answers.size() >= queueLimit) return false;
        // Whoever listened gets it as long as they read; for a question
        // nobody listened for, the time to open the FIFO counts from the
        // question: one written late would no longer belong to it.
        answers.push_back({ text, q, (q.heard ? Now() : q.askedMs) + timeoutMs });
    }
    wake.notify_one();
    return true;
}

size_t PipeAnswerWriter::Waiting() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return answers.size();
}

void PipeAnswerWriter::ReleaseWhenIdle(int64_t now)
{
    if (answers.empty() && now - lastHeardMs > timeoutMs) pipe.ReleaseOutput();
    else pipe.ReleaseOutputWithoutReader();
}

void PipeAnswerWriter::Deliver(const Answer& answer)
{
    const std::string& text = answer.text;
    if (answer.question.heard)
    {
        // Its readers were there when it was asked; once none is left it
        // belongs to nobody else.
        pipe.Send(text.data(), (int) text.size(), (int) juce::jmax<int64_t>(0, answer.deadline - Now()));
        return;
    }
    // Asked before anyone opened the FIFO: the asker may open it now.
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Another question nobody heard came after it: which answer is
            // whose can no longer be told.
            if (ending || unheardCount != answer.question.unheard) return;
        }
        const int64_t left = answer.deadline - Now();
        if (left <= 0) return;
        const CommandPipe::Sent sent = pipe.Send(text.data(), (int) text.size(), (int) left);
        if (sent == CommandPipe::Sent::Whole)
        {
            // Taken: a question after it comes by itself again.
            const std::lock_guard<std::mutex> lock(mutex);
            if (unheardCount == answer.question.unheard) lastUnheardMs = longAgo;
            return;
        }
        if (sent == CommandPipe::Sent::Late) return;
        juce::Thread::sleep(5);
    }
}

void PipeAnswerWriter::run()
{
    for (;;)
    {
        Answer next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Often enough to let go what a reader that went away left
            // unread before the next reader opens the FIFO.
            wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return ending || !answers.empty(); });
            if (ending) return;
            if (answers.empty())
            {
                ReleaseWhenIdle(Now());
                continue;
            }
            next = std::move(answers.front());
            answers.pop_front();
        }
        room.notify_one();
        Deliver(next);
        const std::lock_guard<std::mutex> lock(mutex);
        ReleaseWhenIdle(Now());
    }
}
