#include "command/pipe/PipeAnswerWriter.h"
#include "command/pipe/CommandPipe.h"
#include <chrono>

namespace
{
int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

PipeAnswerWriter::PipeAnswerWriter(CommandPipe& p, int ms) : juce::Thread("PipeAnswers"), pipe(p), timeoutMs(ms)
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

bool PipeAnswerWriter::Post(const std::string& text)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The oldest answer is written or let go within its time-out; the
        // margin covers a writer thread that the machine's load holds up.
        room.wait_for(lock, std::chrono::milliseconds(timeoutMs + 1000),
                      [this] { return ending || answers.size() < queueLimit; });
        if (ending || answers.size() >= queueLimit) return false;
        answers.push_back({ text, Now() + timeoutMs });
    }
    wake.notify_one();
    return true;
}

size_t PipeAnswerWriter::Waiting() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return answers.size();
}

void PipeAnswerWriter::run()
{
    for (;;)
    {
        Answer next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return ending || !answers.empty(); });
            if (ending) return;
            next = std::move(answers.front());
            answers.pop_front();
        }
        room.notify_one();
        // The time an answer waited behind others counts: answers nobody
        // reads are let go as fast as they come, and one written late
        // would no longer belong to its question.
        const int64_t left = next.deadline - Now();
        pipe.Write(next.text.data(), (int) next.text.size(), left > 0 ? (int) left : 0);
    }
}
