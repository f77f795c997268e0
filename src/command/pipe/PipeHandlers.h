#pragma once
// The command object's named pipe: the FIFOs "Vantrello", the "Command"
// thread that reads them, and what becomes of each line: keyword lines are
// actions (PipeActionRunner), "param " lines and queries are answered at once
// on standard output and, when the line came through the pipe, through it.
//
// Threads: created, opened, stopped and destroyed on the message thread;
// ProcessCommandLine and AnswerQuery from any thread (the command thread
// does).
#include "command/pipe/PipeActionRunner.h"
#include "command/pipe/PipeLine.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <string>

class Command;
class CommandPipe;
class CommandThread;
class PipeAnswerWriter;
class PipeSink;

class PipeHandlers
{
public:
    explicit PipeHandlers(Command& command);
    /// StopPipe.
    ~PipeHandlers();

    /// How long a pipe answer may wait for a reader, counted from its query.
    static constexpr int answerWaitMs = 250;

    /// Creates the named pipe "Vantrello" in `folder` and starts the
    /// "Command" thread that reads it. A pipe that cannot be made leaves the
    /// pipe off (logged). Message thread.
    void Open(const juce::File& folder);
    /// Stops the command thread (it ends within its read and answer
    /// time-outs) and removes the FIFOs. Safe to call more than once.
    void StopPipe();
    /// The pipe, or null when it is off.
    CommandPipe* GetPipe() const { return pipe.get(); }

    /// One line of the pipe (answers written to it when `replyThroughPipe`)
    /// or of a forwarded start: actions are posted, queries and "param "
    /// lines answered at once; other lines are ignored. Any thread. False
    /// when the line was none of these (nor a start's option), so nothing
    /// was done.
    bool ProcessCommandLine(const juce::String& line, bool replyThroughPipe);
    /// Answers a query line; false when the line is no query. Any thread.
    bool AnswerQuery(const juce::String& line, bool replyThroughPipe);
    /// Null restores the pipe's own way. Set before lines arrive.
    void SetPipeSink(PipeSink* s) { sink = s; }
    /// The writer of the pipe's answers, or null when the pipe is off.
    PipeAnswerWriter* Answers() const { return answers.get(); }
    /// The keyword lines' actions, their posting and holding.
    PipeActionRunner& Actions() { return actions; }

private:
    void AnswerText(const std::string& text, bool replyThroughPipe);

    PipeActionRunner actions;
    std::unique_ptr<CommandPipe> pipe;
    std::unique_ptr<PipeAnswerWriter> answers;
    std::unique_ptr<CommandThread> thread;
    PipeSink* sink = nullptr;
};
