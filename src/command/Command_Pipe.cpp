// External text commands: the keyword lines post their actions to the message
// thread, where the user-interface objects may be touched.
#include "command/Command.h"
#include "core/AppServices.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_events/juce_events.h>

void Command::ProcessCommandLine(const juce::String& line, bool /*replyThroughPipe*/)
{
    if (line.isEmpty() || line.startsWithChar('/') || line.startsWithChar('-') || line.startsWith("profile")) return;
    const PipeLine::Match match = PipeLine::MatchLine(line);
    if (match.keyword != PipeLine::Keyword::None) PostPipeAction(match);
}

bool Command::PostPipeAction(const PipeLine::Match& match)
{
    using PipeLine::Keyword;
    if (match.keyword == Keyword::None) return false;
    const int required = PipeLine::RequiredCommand(match.keyword);
    if (required >= 0)
    {
        // Read without a lock on purpose: the handler tests its own
        // conditions again when the action runs.
        const CommandItem* item = GetItem(required);
        if (item == nullptr || !item->enabled) return false;
    }
    PipeLine::Match action = match;
    if (match.keyword == Keyword::Open)
    {
        const juce::File file = PipeLine::FileOf(match.argument);
        if (file == juce::File() || !file.existsAsFile()) return false;
        action.argument = file.getFullPathName();
    }
    std::weak_ptr<Command*> target = alive;
    return juce::MessageManager::callAsync([target, action] {
        if (auto self = target.lock())
            if (*self != nullptr) (*self)->RunPipeAction(action);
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
