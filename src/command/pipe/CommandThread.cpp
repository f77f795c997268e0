#include "command/pipe/CommandThread.h"
#include "command/dispatch/Command.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeLineBuffer.h"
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
        while (!threadShouldExit())
            if (queue.Pop(line, waitMs)) handlers.ProcessCommandLine(line, true);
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
    if (!queue.Push(line)) return;
    // Dropped lines are told once the queue has room again, not once each.
    if (const size_t dropped = queue.TakeDropped())
        Log("Pipe: " + juce::String((int) dropped) + " line(s) dropped: more than "
            + juce::String((int) PipeLineQueue::lineLimit) + " lines waited to be handled");
}

void CommandThread::run()
{
    PipeLineBuffer lines;
    char buffer[4096];
    while (!threadShouldExit() && pipe.IsOpen())
    {
        const int n = pipe.Read(buffer, (int) sizeof buffer, waitMs);
        if (n <= 0) continue;
        for (const PipeLineBuffer::Line& line : lines.FeedLines(buffer, (size_t) n))
            TakeLine(line.text, line.lastReadStart);
    }
}
