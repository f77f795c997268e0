#pragma once
// The command thread ("Command"): reads the named pipe, reassembles its
// lines (without their line ends and the blanks around them), acts on an
// emergency stop, a stop and the pause of a running program the moment it
// has read them, names the lines it does not take in the log, refuses an
// action while PipeLineQueue::actionLimit of them wait, and hands every other
// line to a second thread ("PipeLines") that calls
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
#include "command/pipe/PipeLineBuffer.h"
#include "command/pipe/PipeLineQueue.h"
#include <juce_core/juce_core.h>
#include <memory>

class PipeHandlers;
class PipeAnswerWriter;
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

    /// Acts on the stops, names a line the pipe does not take in the log,
    /// and queues every other one.
    void TakeLine(const PipeLineBuffer::Line& line);
    void NotTaken(const juce::String& line, const juce::String& why);
    /// Whether someone has the answer FIFO open now; when nobody does, what
    /// the input holds so far was written for nobody (unheardUntil).
    bool LookWhoListens(PipeAnswerWriter* answers);
    /// Whether a line that ends at `lineEnd` of the bytes read was written
    /// while someone had the answer FIFO open.
    bool Heard(uint64_t lineEnd) const;
    /// Logs what was dropped, by kind: at most once a second unless `now`.
    void ReportDropped(bool now);

    PipeHandlers& handlers;
    CommandPipe& pipe;
    PipeLineQueue queue;
    std::unique_ptr<Handling> handling;
    juce::uint32 lastReport = 0;
    /// The lines that end within this many bytes read were written while
    /// nobody had the answer FIFO open.
    uint64_t unheardUntil = 0;
    /// The lines that end within this many bytes, past unheardUntil, were
    /// written before the look that found a reader while unread lines
    /// nobody listened for kept coming: all but the last may have been
    /// written before the reader came.
    uint64_t cameUntil = 0;
    bool lastLookListened = false;
    int unreadAtLastLook = 0;
    uint64_t readSoFar = 0;
    juce::uint32 notTakenSince = 0;
    int notTakenNamed = 0;
    size_t notTakenUnnamed = 0;
};
