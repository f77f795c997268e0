// External text commands: the keyword lines post their actions to the message
// thread, where the user-interface objects may be touched.
#include "command/Command.h"
#include "core/AppServices.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_events/juce_events.h>

void Command::ProcessCommandLine(const juce::String& line, bool replyThroughPipe)
{
    // Options of a forwarded start, never keywords.
    if (line.isEmpty() || line.startsWithChar('/') || line.startsWithChar('-') || line.startsWithIgnoreCase("profile"))
        return;
    const PipeLine::Match match = PipeLine::MatchLine(line);
    if (match.keyword != PipeLine::Keyword::None)
    {
        PostPipeAction(match);
        return;
    }
    if (line.startsWith("param "))
    {
        AnswerParameterLine(line.substring(6), replyThroughPipe);
        return;
    }
    AnswerQuery(line, replyThroughPipe);
}

bool Command::IsActionAllowed(PipeLine::Keyword keyword)
{
    const int required = PipeLine::RequiredCommand(keyword);
    if (required < 0) return true;
    // The flags are only as fresh as the last refresh, which may be long ago
    // (no one touched the window): the command's rule is applied now.
    RefreshStates(required, required);
    const CommandItem* item = GetItem(required);
    return item != nullptr && item->enabled;
}

bool Command::PostPipeAction(const PipeLine::Match& match)
{
    using PipeLine::Keyword;
    if (match.keyword == Keyword::None) return false;
    PipeLine::Match action = match;
    if (match.keyword == Keyword::Open)
    {
        const juce::File file = PipeLine::FileOf(match.argument);
        if (file == juce::File() || !file.existsAsFile()) return false;
        action.argument = file.getFullPathName();
    }
    if (sink != nullptr)
    {
        sink->PostAction(action);
        return true;
    }
    std::weak_ptr<Command*> target = alive;
    return juce::MessageManager::callAsync([target, action] {
        auto self = target.lock();
        // The command's own rule decides where the action runs, on the state
        // of that moment: a start that came in between is seen.
        if (self != nullptr && *self != nullptr && (*self)->IsActionAllowed(action.keyword))
            (*self)->RunPipeAction(action);
    });
}

void Command::RunPipeAction(const PipeLine::Match& match)
{
    using PipeLine::Keyword;
    switch (match.keyword)
    {
        case Keyword::EStop: EmergencyStop(); break;
        case Keyword::Start: StartProgram(); break;
        case Keyword::Stop: StopProgram(); break;
        case Keyword::Pause: PauseProgram(); break;
        case Keyword::Open: OpenFile(juce::File(match.argument)); break;
        case Keyword::GCode: LoadProgramText(PipeLine::ProgramText(match.argument)); break;
        case Keyword::Close: FileClose(); break;
        case Keyword::Exit: FileExit(); break;
        case Keyword::Show:
        case Keyword::Hide:
            if (MainWindowControlInstance != nullptr)
                MainWindowControlInstance->SetMainWindowVisible(match.keyword == Keyword::Show);
            break;
        case Keyword::Mdi:
            if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ExecuteMdi(match.argument);
            break;
        case Keyword::None: break;
    }
}

void Command::RefreshASync()
{
    std::weak_ptr<Command*> target = alive;
    juce::MessageManager::callAsync([target] {
        if (auto self = target.lock())
            if (*self != nullptr) (*self)->RefreshAll();
    });
}
