// The application's command object: its start-up files, the named pipe and
// the thread that reads it.
#include "command/Command.h"
#include "command/PipeAnswerWriter.h"
#include "command/PipeLine.h"
#include "command/PipeLineBuffer.h"
#include "core/AppServices.h"
#include "core/CodePage.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

namespace
{
Command::KeyMap KeysOf(const Command::Setup& setup)
{
    Command::KeyMap map;
    Command::LoadKeys(setup.profileFolder, map);
    return map;
}

void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}
}

Command::Setup Command::ApplicationSetup()
{
    return { GetProfileFolder(), CommandPipe::DefaultFolder() };
}

Command::Command() : Command(ApplicationSetup()) {}

Command::Command(const Setup& setup) : Command(KeysOf(setup))
{
    profile = setup.profileFolder;
    for (int n = 2; n <= 6; ++n)
        WriteDefaultMCodeScript(n, false);
    if (setup.pipeFolder == juce::File()) return;
    auto made = std::make_unique<CommandPipe>(setup.pipeFolder, "Vantrello");
    juce::String why;
    bool replacedStale = false;
    const bool opened = made->Open(why, replacedStale);
    if (replacedStale) Log("Command pipe: removed FIFOs left over by an earlier run in " + setup.pipeFolder.getFullPathName());
    if (!opened)
    {
        Log("Command pipe off: " + why + " (" + made->GetInputFile().getFullPathName() + ")");
        return;
    }
    pipe = std::move(made);
    answers = std::make_unique<PipeAnswerWriter>(*pipe, answerWaitMs);
    thread = std::make_unique<CommandThread>(*this, *pipe);
    thread->startThread(juce::Thread::Priority::low);
}

void Command::StopPipe()
{
    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        // One line's work is bounded by its engine time-out (250 ms, and
        // only the first line behind a held-up engine waits it) plus the
        // 100 ms read: the thread ends well within this, and is never killed
        // holding a lock.
        thread->stopThread(1500);
        thread.reset();
    }
    answers.reset();
    pipe.reset();
}

CommandThread::CommandThread(Command& owner, CommandPipe& p) : juce::Thread("Command"), command(owner), pipe(p) {}

CommandThread::~CommandThread()
{
    stopThread(1500);
}

void CommandThread::run()
{
    PipeLineBuffer lines;
    char buffer[1024];
    while (!threadShouldExit() && pipe.IsOpen())
    {
        const int n = pipe.Read(buffer, (int) sizeof buffer, 100);
        if (n <= 0) continue;
        std::vector<juce::String> batch;
        for (const std::string& line : lines.Feed(buffer, (size_t) n))
            batch.push_back(CodePage::BytesToStringCurrent(line.data(), (int) line.size()));
        // An "estop" that came in with other lines acts before them: each of
        // those may wait for a held-up engine.
        std::vector<bool> done(batch.size(), false);
        for (size_t i = 0; i < batch.size(); ++i)
            if (PipeLine::MatchLine(batch[i]).keyword == PipeLine::Keyword::EStop)
            {
                command.ProcessCommandLine(batch[i], true);
                done[i] = true;
            }
        for (size_t i = 0; i < batch.size(); ++i)
        {
            if (threadShouldExit()) return;
            if (!done[i]) command.ProcessCommandLine(batch[i], true);
        }
    }
}
