// External text commands: the keyword lines post their actions to the message
// thread, where the user-interface objects may be touched.
#include "command/Command.h"
#include "command/machine/MachineHandlers.h"
#include "core/AppServices.h"
#include "core/FileUtil.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <juce_events/juce_events.h>

namespace
{
void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}

const char* KeywordText(PipeLine::Keyword k)
{
    static const char* const names[] = { "", "estop", "start", "stop", "pause", "open", "gcode",
                                         "close", "exit", "show", "hide", "mdi" };
    return names[(int) k];
}

// The window keeps the action's command off only because a dialog or an
// alert is open (not because it is busy): the action can wait for it.
bool DialogHoldsActions()
{
    const MainWindowControl* w = MainWindowControlInstance;
    return w != nullptr && w->IsUserInterfaceBlocked() && !w->IsBusy();
}

struct HeldActionTimer final : juce::Timer
{
    std::function<void()> tick;
    void timerCallback() override { tick(); }
};
}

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
        if (file == juce::File()) return false;
        // Only a regular file is opened: reading a FIFO or a device would
        // wait for a writer without end, and with it the message thread.
        const std::string kind = FileUtil::NonRegularKind(file.getFullPathName().toStdString());
        if (!kind.empty())
        {
            Log("Pipe: \"open\" refused: " + file.getFullPathName() + " is " + juce::String(kind)
                + ", not a regular file");
            return false;
        }
        if (!file.existsAsFile()) return false;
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
        if (self != nullptr && *self != nullptr) (*self)->RunOrHoldPipeAction(action);
    });
}

void Command::RunOrHoldPipeAction(const PipeLine::Match& action)
{
    using PipeLine::Keyword;
    if (action.keyword == Keyword::EStop)
    {
        RunPipeAction(action);
        return;
    }
    if (heldActions.empty())
    {
        if (IsActionAllowed(action.keyword))
        {
            RunPipeAction(action);
            return;
        }
        if (!DialogHoldsActions()) return;
    }
    if (heldActions.size() >= heldActionLimit)
    {
        Log(juce::String("Pipe: \"") + KeywordText(action.keyword) + "\" dropped: "
            + juce::String((int) heldActionLimit) + " actions already wait for the open dialog to close");
        return;
    }
    heldActions.push_back(action);
    Log(juce::String("Pipe: \"") + KeywordText(action.keyword) + "\" waits until the open dialog closes");
    if (heldTimer == nullptr)
    {
        auto timer = std::make_unique<HeldActionTimer>();
        timer->tick = [this] { RunHeldPipeActions(); };
        heldTimer = std::move(timer);
    }
    if (!heldTimer->isTimerRunning()) heldTimer->startTimer(100);
}

void Command::RunHeldPipeActions()
{
    while (!heldActions.empty())
    {
        if (DialogHoldsActions()) return;
        const PipeLine::Match action = heldActions.front();
        heldActions.pop_front();
        // Its command's rule decides now: the state may have changed while
        // it waited.
        if (IsActionAllowed(action.keyword)) RunPipeAction(action);
        else Log(juce::String("Pipe: \"") + KeywordText(action.keyword) + "\" dropped: its command is off");
    }
    if (heldTimer != nullptr) heldTimer->stopTimer();
}

void Command::DropHeldPipeActions(const char* why)
{
    if (heldActions.empty()) return;
    Log("Pipe: " + juce::String((int) heldActions.size()) + " waiting action(s) dropped by " + why);
    heldActions.clear();
    if (heldTimer != nullptr) heldTimer->stopTimer();
}

void Command::RunPipeAction(const PipeLine::Match& match)
{
    using PipeLine::Keyword;
    switch (match.keyword)
    {
        case Keyword::EStop: EmergencyStop(); break;
        case Keyword::Start: machine->Start(0, 0); break;
        case Keyword::Stop: machine->StopProgram(); break;
        case Keyword::Pause: machine->PauseProgram(); break;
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
