#pragma once
// The command thread ("Command"): reads the named pipe, reassembles its
// lines and hands each to PipeHandlers::ProcessCommandLine with answers on.
//
// Threads: constructed and stopped on the message thread; run() on its own.
// Every wait inside is bounded (100 ms read, the answer's and the engine's
// time-outs), so a stop request is seen within a fraction of a second.
#include <juce_core/juce_core.h>

class PipeHandlers;
class CommandPipe;

class CommandThread final : public juce::Thread
{
public:
    CommandThread(PipeHandlers& owner, CommandPipe& pipe);
    ~CommandThread() override;
    void run() override;

private:
    PipeHandlers& handlers;
    CommandPipe& pipe;
};
