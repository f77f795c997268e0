#include "command/pipe/CommandThread.h"
#include "command/dispatch/Command.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeLineBuffer.h"
#include "command/pipe/PipeParameters.h"
#include "core/AppServices.h"
#include "core/CodePage.h"

namespace
{
void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}

constexpr int waitMs = 100;
}

class CommandThread::Handling final : public juce::Thread
{
public:
    Handling(PipeHandlers& h, PipeLineQueue& q) : juce::Thread("PipeLines"), handlers(h), queue(q) {}
    ~Handling() override { stopThread(1500); }

    void run() override
    {
        juce::String line;
        PipeLineQueue::Kind kind = PipeLineQueue::Kind::Query;
        while (!threadShouldExit())
        {
            if (!queue.Pop(line, kind, waitMs)) continue;
            const int64_t began = juce::Time::getHighResolutionTicks();
            handlers.ProcessCommandLine(line, true);
            const int64_t ticks = juce::Time::getHighResolutionTicks() - began;
            queue.Handled(kind, (int64_t) (juce::Time::highResolutionTicksToSeconds(ticks) * 1e6));
        }
    }

private:
    PipeHandlers& handlers;
    PipeLineQueue& queue;
};

CommandThread::CommandThread(PipeHandlers& owner, CommandPipe& p)
    : juce::Thread("Command"), handlers(owner), pipe(p), handling(std::make_unique<Handling>(owner, queue))
{
}

CommandThread::~CommandThread()
{
    signalThreadShouldExit();
    handling->signalThreadShouldExit();
    queue.Close();
    // The handling thread finishes the line it works on (bounded by the
    // engine's and the answer's time-outs); the reading ends within its read.
    handling->stopThread(1500);
    stopThread(1500);
}

void CommandThread::Start()
{
    handling->startThread(juce::Thread::Priority::low);
    startThread(juce::Thread::Priority::low);
}

void CommandThread::TakeLine(const std::string& bytes, size_t lastReadStart)
{
    const juce::String line = CodePage::BytesToStringCurrent(bytes.data(), (int) bytes.size());
    const juce::String lastPiece =
        CodePage::BytesToStringCurrent(bytes.data() + lastReadStart, (int) (bytes.size() - lastReadStart));
    if (PipeLine::TakenAsEStop(line, lastPiece))
    {
        if (line != "estop")
            Log("Pipe: the line \"" + line.substring(0, 80)
                + "\" ends in \"estop\" (another client's unfinished line before it?): taken as an emergency stop");
        // The machine stops here and now: the message thread, where the
        // whole stop runs, may have many earlier actions still to run.
        Command::StopMachine();
        handlers.ProcessCommandLine("estop", true);
        return;
    }
    queue.Push(line, PipeLineQueue::KindOf(line));
}

void CommandThread::ReportDropped(bool now)
{
    // Once a second at most: a flood would otherwise flood the log too.
    const juce::uint32 at = juce::Time::getMillisecondCounter();
    if (!now && at - lastReport < 1000) return;
    const PipeLineQueue::Counts dropped = queue.TakeDropped();
    size_t total = 0;
    juce::StringArray kinds;
    for (int k = 0; k < PipeLineQueue::kindCount; ++k)
    {
        if (dropped[(size_t) k] == 0) continue;
        total += dropped[(size_t) k];
        kinds.add(juce::String((juce::int64) dropped[(size_t) k]) + " "
                  + PipeLineQueue::KindName((PipeLineQueue::Kind) k));
    }
    const size_t writes = PipeParameters::TakeDroppedWrites();
    if (total == 0 && writes == 0) return;
    lastReport = at;
    if (total > 0)
        Log("Pipe: " + juce::String((juce::int64) total) + " line(s) dropped (" + kinds.joinIntoString(", ")
            + "): the lines already waiting would have taken more than "
            + juce::String(PipeLineQueue::workLimitMs) + " ms to handle");
    if (writes > 0)
        Log("Pipe: " + juce::String((juce::int64) writes)
            + " \"param\" write(s) dropped: the machine's thread, held up by its program, had not yet taken "
            + juce::String((juce::int64) PipeParameters::pendingWriteLimit) + " earlier ones");
}

void CommandThread::run()
{
    PipeLineBuffer lines;
    char buffer[4096];
    while (!threadShouldExit() && pipe.IsOpen())
    {
        const int n = pipe.Read(buffer, (int) sizeof buffer, waitMs);
        if (n > 0)
            for (const PipeLineBuffer::Line& line : lines.FeedLines(buffer, (size_t) n))
                TakeLine(line.text, line.lastReadStart);
        ReportDropped(false);
    }
    ReportDropped(true);
}
