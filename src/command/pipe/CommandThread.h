#pragma once
// The command thread ("Command"): reads the named pipe, reassembles its
// lines, acts on an emergency stop the moment it has read it, and hands every
// other line to a second thread ("PipeLines") that calls
// PipeHandlers::ProcessCommandLine with answers on. The reading never waits
// for a line's work (a parameter read waits for the engine, a query for a
// reader of its answer), so an "estop" is taken ahead of every line still
// waiting, whichever client wrote them. What waits is bounded by the time its
// handling takes (PipeLineQueue); what a flood had dropped is logged by kind.
//
// Threads: constructed and stopped on the message thread; run() on its own,
// the handling on "PipeLines". Every wait inside is bounded (100 ms read and
// queue waits, the answer's and the engine's time-outs), so a stop request is
// seen within a fraction of a second.
#include "command/pipe/PipeLineQueue.h"
#include <juce_core/juce_core.h>
#include <memory>

class PipeHandlers;
class CommandPipe;

class CommandThread final : public juce::Thread
{
public:
    CommandThread(PipeHandlers& owner, CommandPipe& pipe);
    /// Stops both threads.
    ~CommandThread() override;
    /// Starts both threads.
    void Start();
    void run() override;

private:
    class Handling;

    void TakeLine(const std::string& bytes, size_t lastReadStart);
    /// Logs what was dropped, by kind: at most once a second unless `now`.
    void ReportDropped(bool now);

    PipeHandlers& handlers;
    CommandPipe& pipe;
    PipeLineQueue queue;
    std::unique_ptr<Handling> handling;
    juce::uint32 lastReport = 0;
};
