#include "command/pipe/CommandThread.h"
#include "command/dispatch/Command.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeAnswerWriter.h"
#include "command/machine/MachineHandlers.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeParameters.h"
#include "command/pipe/PipeQueries.h"
#include "core/AppServices.h"
#include "core/CodePage.h"

namespace
{
void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}

constexpr int waitMs = 100;
constexpr int namedPerSecond = 10;

bool Known(const juce::String& line)
{
    return PipeLine::MatchLine(line).keyword != PipeLine::Keyword::None || PipeParameters::IsLine(line)
           || PipeQueries::IsQuery(line);
}

// Why the pipe does not take a (trimmed, non-empty) line; empty when it does.
juce::String WhyNotTaken(const juce::String& line)
{
    if (line.startsWithChar('/') || line.startsWithChar('-') || line.startsWithIgnoreCase("profile"))
        return "it is an option of the program's start, not a command";
    if (PipeParameters::IsLine(line)) return PipeParameters::WhyNotTaken(line.substring(6));
    if (Known(line)) return {};
    if (Known(line.toLowerCase())) return "commands and queries are written in lower case";
    return "it is no command or query of the pipe";
}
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
        PipeAnswerWriter::Question question;
        uint64_t stopsBefore = 0;
        while (!threadShouldExit())
        {
            if (!queue.Pop(line, kind, waitMs, &question, &stopsBefore)) continue;
            const int64_t began = juce::Time::getHighResolutionTicks();
            const PipeAnswerWriter::Answering answering(question);
            handlers.ProcessCommandLine(line, true, stopsBefore);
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

void CommandThread::TakeLine(const PipeLineBuffer::Line& read)
{
    const juce::String line =
        PipeLine::Trimmed(CodePage::BytesToStringCurrent(read.text.data(), (int) read.text.size()));
    if (PipeLine::IsEStop(line))
    {
        if (read.overlong || !line.equalsIgnoreCase("estop"))
            Log(juce::String("Pipe: the line \"") + (read.overlong ? "..." : "") + line.substring(0, 80)
                + "\" ends in \"estop\" (another client's unfinished line before it?): taken as an emergency stop");
        // The machine stops here and now: the message thread, where the
        // whole stop runs, may have many earlier actions still to run.
        Command::StopMachine();
        handlers.ProcessCommandLine("estop", true);
        return;
    }
    if (line.isEmpty() && !read.overlong) return;
    const juce::String why = read.overlong ? "it is longer than " + juce::String((int) PipeLineBuffer::maxLine)
                                                 + " bytes, more than any command"
                                           : WhyNotTaken(line);
    if (why.isNotEmpty())
    {
        NotTaken((read.overlong ? "..." : "") + line, why);
        // A question is answered, in its turn, with the reason: its client
        // would otherwise wait out its time for an answer that never comes.
        if (read.overlong || !PipeParameters::IsLine(line) || !PipeParameters::IsQuery(line.substring(6))) return;
    }
    const PipeLine::Match match = PipeLine::MatchLine(line);
    // A stop does not wait behind the lines before it: the machine is told
    // here and now, and the window follows (the stop drops the actions sent
    // before it). A pause of a running program acts here too; with nothing
    // running it keeps its place, for the start that may be on its way.
    if (match.keyword == PipeLine::Keyword::Stop)
    {
        MachineHandlers::StopRun();
        handlers.ProcessCommandLine(line, true);
        return;
    }
    if (match.keyword == PipeLine::Keyword::Pause && MachineHandlers::PauseOrResumeRun()) return;
    const PipeLineQueue::Kind kind = PipeLineQueue::KindOf(line);
    if (kind == PipeLineQueue::Kind::Action && queue.ActionsWaiting() >= PipeLineQueue::actionLimit)
    {
        handlers.Actions().Refusals().Refuse(line.upToFirstOccurrenceOf(" ", false, false),
                                             juce::String((juce::int64) PipeLineQueue::actionLimit)
                                                 + " actions of the pipe already wait to be handled");
        return;
    }
    PipeAnswerWriter* answers = handlers.Answers();
    const bool question = kind == PipeLineQueue::Kind::Query || kind == PipeLineQueue::Kind::EngineQuery;
    queue.Push(line, kind, question && answers != nullptr ? answers->Ask(Heard(read.end)) : PipeAnswerWriter::Question(),
               handlers.Actions().StopsSoFar());
}

void CommandThread::NotTaken(const juce::String& line, const juce::String& why)
{
    // Each second the first few are named; the others only counted, or a
    // client that sends nonsense in a loop would fill the log.
    const juce::uint32 at = juce::Time::getMillisecondCounter();
    if (at - notTakenSince >= 1000)
    {
        notTakenSince = at;
        notTakenNamed = 0;
    }
    if (notTakenNamed >= namedPerSecond)
    {
        ++notTakenUnnamed;
        return;
    }
    ++notTakenNamed;
    Log("Pipe: \"" + line.substring(0, 80) + "\" not taken: " + why);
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
    handlers.Actions().Refusals().Report(now);
    const size_t writes = PipeParameters::TakeDroppedWrites();
    const size_t unnamed = notTakenUnnamed;
    notTakenUnnamed = 0;
    if (total == 0 && writes == 0 && unnamed == 0) return;
    lastReport = at;
    if (unnamed > 0)
        Log("Pipe: " + juce::String((juce::int64) unnamed)
            + " more line(s) not taken, for reasons like those of the lines named before");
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
    PipeAnswerWriter* answers = handlers.Answers();
    while (!threadShouldExit() && pipe.IsOpen())
    {
        if (!pipe.WaitForInput(waitMs))
        {
            ReportDropped(false);
            continue;
        }
        // Who reads a question's answer is known only from who reads now,
        // not when it was written: so what waits in the FIFO while nobody
        // listens (a flood's end, read after the next client opened the
        // answer FIFO) counts as written for nobody, and only that is read.
        bool listened = LookWhoListens(answers);
        const uint64_t forNobody = unheardUntil > readSoFar ? unheardUntil - readSoFar : 0;
        const int want = !listened && forNobody > 0 ? (int) juce::jmin<uint64_t>(forNobody, sizeof buffer)
                                                    : (int) sizeof buffer;
        const int n = pipe.Read(buffer, want, 0);
        readSoFar += (uint64_t) juce::jmax(0, n);
        if (n > 0)
            for (const PipeLineBuffer::Line& line : lines.FeedLines(buffer, (size_t) n))
            {
                // Looked at again for each line while nobody listens: a
                // client that opens the answer FIFO and asks finds what was
                // written before it marked as not its own.
                if (!listened) listened = LookWhoListens(answers);
                TakeLine(line);
            }
        ReportDropped(false);
    }
    ReportDropped(true);
}

bool CommandThread::LookWhoListens(PipeAnswerWriter* answers)
{
    // What is there before the look was written before it.
    const int unread = pipe.Unread();
    const uint64_t written = readSoFar + (uint64_t) unread;
    const bool listened = answers != nullptr && answers->Listened();
    if (!listened) unheardUntil = juce::jmax(unheardUntil, written);
    // Someone came while lines nobody listened for kept coming: of what was
    // written since the last look, only the last line can be theirs (written
    // after they opened the FIFO). After a pause, what comes is theirs.
    else if (!lastLookListened && unreadAtLastLook > 0)
        cameUntil = written;
    lastLookListened = listened;
    unreadAtLastLook = unread;
    return listened;
}

bool CommandThread::Heard(uint64_t lineEnd) const
{
    return lineEnd > unheardUntil && lineEnd >= cameUntil;
}
