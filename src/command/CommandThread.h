#pragma once
// The command thread ("Command"): reads the named pipe, reassembles its
// lines and hands each to Command::ProcessCommandLine with answers on.
//
// Threads: constructed and stopped on the message thread; run() on its own.
// Every wait inside is bounded (100 ms read, the answer's and the engine's
// time-outs), so a stop request is seen within a fraction of a second.
#include <juce_core/juce_core.h>

class Command;
class CommandPipe;

class CommandThread final : public juce::Thread
{
public:
    CommandThread(Command& owner, CommandPipe& pipe);
    ~CommandThread() override;
    void run() override;

private:
    Command& command;
    CommandPipe& pipe;
};
