// The command object's named pipe, the thread that reads it, and the way of
// each line it brings.
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/CommandThread.h"
#include "command/pipe/PipeAnswerWriter.h"
#include "command/pipe/PipeParameters.h"
#include "command/pipe/PipeQueries.h"
#include "command/pipe/PipeSink.h"
#include "core/StdoutLine.h"
#include "core/AppServices.h"
#include "core/CodePage.h"

namespace
{
void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}
}

PipeHandlers::PipeHandlers(Command& command) : actions(command) {}

PipeHandlers::~PipeHandlers()
{
    StopPipe();
}

void PipeHandlers::Open(const juce::File& folder)
{
    if (folder == juce::File()) return;
    auto made = std::make_unique<CommandPipe>(folder, "Vantrello");
    juce::String why;
    bool replacedStale = false;
    const bool opened = made->Open(why, replacedStale);
    if (replacedStale) Log("Command pipe: removed FIFOs left over by an earlier run in " + folder.getFullPathName());
    if (!opened)
    {
        Log("Command pipe off: " + why + " (" + made->GetInputFile().getFullPathName() + ")");
        return;
    }
    pipe = std::move(made);
    answers = std::make_unique<PipeAnswerWriter>(*pipe, answerWaitMs);
    thread = std::make_unique<CommandThread>(*this, *pipe);
    thread->Start();
}

void PipeHandlers::StopPipe()
{
    // One line's work is bounded by its engine time-out (250 ms, and only
    // the first line behind a held-up engine waits it) and its answer's room
    // (250 ms) plus the 100 ms read: the threads end well within their
    // 1.5 s, and are never killed holding a lock. The answers go first, so
    // a line that waits for room for its answer is let go.
    if (answers != nullptr) answers->Stop();
    thread.reset();
    answers.reset();
    pipe.reset();
}

bool PipeHandlers::ProcessCommandLine(const juce::String& line, bool replyThroughPipe, uint64_t stopsBefore)
{
    // Options of a forwarded start, never keywords.
    if (line.isEmpty() || line.startsWithChar('/') || line.startsWithChar('-') || line.startsWithIgnoreCase("profile"))
        return true;
    const PipeLine::Match match = PipeLine::MatchLine(line);
    if (match.keyword != PipeLine::Keyword::None)
    {
        PipeLine::Match action;
        if (!PipeActionRunner::Prepare(match, action, &actions.Refusals())) return true;
        if (sink != nullptr) sink->PostAction(action);
        else actions.Post(action, stopsBefore);
        return true;
    }
    if (PipeParameters::IsLine(line))
    {
        const std::string answer = PipeParameters::AnswerLine(line.substring(6));
        if (!answer.empty()) AnswerText(answer, replyThroughPipe);
        return true;
    }
    return AnswerQuery(line, replyThroughPipe);
}

bool PipeHandlers::AnswerQuery(const juce::String& line, bool replyThroughPipe)
{
    const std::string answer = PipeQueries::Answer(line);
    if (answer.empty()) return false;
    AnswerText(answer, replyThroughPipe);
    return true;
}

void PipeHandlers::AnswerText(const std::string& text, bool replyThroughPipe)
{
    if (sink != nullptr)
    {
        sink->Answer(text, replyThroughPipe);
        return;
    }
    StdoutLine::Write(text);
    // Each answer ends with its line end, so a client can tell consecutive
    // answers apart. One that cannot be written in time is lost here only;
    // the writing never holds up the lines behind the query.
    if (replyThroughPipe && answers != nullptr) answers->Post(text);
}
