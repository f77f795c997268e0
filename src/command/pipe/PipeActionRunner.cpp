// External text commands: the keyword lines post their actions to the message
// thread, where the user-interface objects may be touched.
#include "command/pipe/PipeActionRunner.h"
#include "command/controller/ControllerConnect.h"
#include "command/file/FileTypes.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "command/file/OpenRefusal.h"
#include "command/file/ProgramFiles.h"
#include "command/file/UnsavedProgram.h"
#include "command/startup/StartCommandLine.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "command/machine/MachineHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_events/juce_events.h>
#include <algorithm>

namespace
{
void Log(const juce::String& text)
{
    AppServices::LogAdd(text.toStdString(), false);
}

// Who asked for a file, as a refusal names it.
const char* const fromThePipe = "sent through the command pipe";

const char* KeywordText(PipeLine::Keyword k)
{
    static const char* const names[] = { "", "estop", "start", "stop", "pause", "open", "gcode",
                                         "close", "exit", "show", "hide", "mdi", "handover" };
    return names[(int) k];
}

// Nobody at the window asked for it: typed work is never replaced without
// the user's answer.
bool RefusedOverUnsavedProgram(PipeLine::Keyword keyword, PipeRefusals& refusals)
{
    const juce::String why = UnsavedProgram::WhyNotReplaced();
    if (why.isEmpty()) return false;
    refusals.Refuse(KeywordText(keyword), why);
    return true;
}

// A pause keeps its place in line: a "start" sent before it is paused.
bool IsStop(PipeLine::Keyword k)
{
    return k == PipeLine::Keyword::EStop || k == PipeLine::Keyword::Stop;
}

bool DialogOpen()
{
    const MainWindowControl* w = MainWindowControlInstance;
    return w != nullptr && w->IsAnyDialogOpen();
}

bool WindowIsBusy()
{
    const MainWindowControl* w = MainWindowControlInstance;
    return w != nullptr && w->IsBusy();
}

bool ReplacesProgram(PipeLine::Keyword k)
{
    using PipeLine::Keyword;
    return k == Keyword::Open || k == Keyword::GCode || k == Keyword::Close;
}

// The preview of the program just loaded is being built: the busy overlay
// it shows ends by itself. Its edges are posted, so the overlay alone counts
// as well while nothing else (a dialog, an import) explains it.
bool PreviewPending(bool importing)
{
    if (GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsRunning()) return true;
    return WindowIsBusy() && !DialogOpen() && !importing;
}

// Why an MDI text cannot run now; the MDI line would show it in an alert that
// only someone at the window can close.
juce::String MdiRefusal(const juce::String& text)
{
    // A "/" text runs a command, whose handler decides.
    if (text.startsWithChar('/')) return {};
    // Before anything else: a controller being reset is still connected,
    // and one being searched for is not, for the moment only.
    const std::string connecting = ControllerConnect::RefusalNow();
    if (!connecting.empty()) return juce::String(connecting);
    const ControllerState* controller = ControllerStateInstance;
    if (controller == nullptr || !controller->IsConnected()) return "no controller is connected";
    if (!controller->Snapshot().firmwareAccepted) return "the controller's firmware was not accepted";
    MotionEngine* engine = MotionEngineInstance;
    if (engine == nullptr || !engine->CanRunCode()) return "the machine is running";
    return {};
}

// A start the machine side refuses says why ("Not started: the machine is busy.").
juce::String StartRefusalReason()
{
    const juce::String text(MachineHandlers::StartRefusal());
    return text.fromFirstOccurrenceOf(": ", false, false).trimCharactersAtEnd(".");
}

// Where a second start waits for the answer to its hand-over; none without a pipe.
juce::File PipeFolder(Command& command)
{
    return command.Pipe().GetPipe() != nullptr ? command.Pipe().GetPipe()->GetInputFile().getParentDirectory()
                                                : juce::File();
}

unsigned NowMs()
{
    return juce::Time::getMillisecondCounter();
}

struct HeldActionTimer final : juce::Timer
{
    std::function<void()> tick;
    void timerCallback() override { tick(); }
};
}

bool PipeActionRunner::IsAllowed(PipeLine::Keyword keyword)
{
    const int required = PipeLine::RequiredCommand(keyword);
    if (required < 0) return true;
    // The flags are only as fresh as the last refresh, which may be long ago
    // (no one touched the window): the command's rule is applied now.
    command.RefreshStates(required, required);
    const CommandItem* item = command.GetItem(required);
    return item != nullptr && item->enabled;
}

PipeActionRunner::PipeActionRunner(Command& c) : command(c), alive(std::make_shared<PipeActionRunner*>(this))
{
    auto timer = std::make_unique<HeldActionTimer>();
    timer->tick = [this] { Drain(); };
    drainTimer = std::move(timer);
}

PipeActionRunner::~PipeActionRunner()
{
    *alive = nullptr;
    drainTimer->stopTimer();
}

bool PipeActionRunner::Prepare(const PipeLine::Match& match, PipeLine::Match& action, PipeRefusals* refusals)
{
    using PipeLine::Keyword;
    if (match.keyword == Keyword::None) return false;
    action = match;
    if (match.keyword == Keyword::Open)
    {
        const juce::File file = PipeLine::FileOf(match.argument);
        // Only a regular file that can be read is opened: reading a FIFO or
        // a device would wait for a writer without end, and with it the
        // message thread.
        const juce::String why = OpenRefusal::WhyNot(file);
        if (why.isNotEmpty())
        {
            const juce::String text = OpenRefusal::Text(file == juce::File() ? match.argument : file.getFullPathName(),
                                                        fromThePipe, why);
            if (refusals != nullptr) refusals->RefuseSaying("open", text);
            else Log(text);
            return false;
        }
        action.argument = file.getFullPathName();
    }
    return true;
}

bool PipeActionRunner::Post(const PipeLine::Match& action, uint64_t stopsBefore)
{
    const bool stop = IsStop(action.keyword);
    size_t dropped = 0;
    juce::String why;
    bool postDrain = false;
    {
        const std::lock_guard<std::mutex> g(inboxLock);
        if (stop)
        {
            // What was sent before a stop must not run after it, whether it
            // waits here or is still on its way (stopsBefore).
            ++stopsSeen;
            dropped = DropPosted();
            // The same stop waiting ahead of everything does what this one asks.
            const bool again = std::any_of(inbox.begin(), inbox.begin() + (long) stopsPosted,
                                           [&](const PipeLine::Match& m) { return m.keyword == action.keyword; });
            if (!again) inbox.insert(inbox.begin() + (long) stopsPosted++, action);
        }
        else if (stopsBefore < stopsSeen)
            why = "it was sent before a stop that has come since";
        else if (inbox.size() - stopsPosted >= postedActionLimit)
            why = juce::String((juce::int64) postedActionLimit) + " actions of the pipe already wait for the window";
        else
            inbox.push_back(action);
        if (!inbox.empty() && !drainDue) drainDue = postDrain = true;
    }
    if (dropped > 0)
        Log("Pipe: " + juce::String((juce::int64) dropped) + " waiting action(s) dropped by \""
            + KeywordText(action.keyword) + "\"");
    if (why.isNotEmpty()) refusals.Refuse(KeywordText(action.keyword), why);
    if (postDrain)
    {
        // One call is posted per go, not one per line: a flood never fills
        // the message queue, and the window's events are not kept behind it.
        std::weak_ptr<PipeActionRunner*> target = alive;
        const bool posted = juce::MessageManager::callAsync([target] {
            auto self = target.lock();
            if (self != nullptr && *self != nullptr) (*self)->Drain();
        });
        // No message loop (yet): the next action tries again.
        if (!posted)
        {
            const std::lock_guard<std::mutex> g(inboxLock);
            drainDue = false;
        }
    }
    return why.isEmpty();
}

uint64_t PipeActionRunner::StopsSoFar()
{
    const std::lock_guard<std::mutex> g(inboxLock);
    return stopsSeen;
}

size_t PipeActionRunner::DropPosted()
{
    // A second start waits for the answer to its hand-over: it keeps its place.
    const auto kept = std::stable_partition(inbox.begin() + (long) stopsPosted, inbox.end(), [](const PipeLine::Match& m) {
        return m.keyword == PipeLine::Keyword::HandOver;
    });
    const size_t n = (size_t) (inbox.end() - kept);
    inbox.erase(kept, inbox.end());
    return n;
}

void PipeActionRunner::Drain()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // An action may quit the application, and with it this object.
    const std::shared_ptr<PipeActionRunner*> self = alive;
    const double began = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        PipeLine::Match action;
        {
            const std::lock_guard<std::mutex> g(inboxLock);
            if (inbox.empty())
            {
                drainDue = false;
                break;
            }
            action = std::move(inbox.front());
            inbox.pop_front();
            if (stopsPosted > 0) --stopsPosted;
        }
        // The command's own rule decides where the action runs, on the state
        // of that moment: a start that came in between is seen.
        takingUpStop = IsStop(action.keyword);
        RunOrHold(action);
        if (*self == nullptr) return;
        takingUpStop = false;
        if (juce::Time::getMillisecondCounterHiRes() - began >= drainBudgetMs)
        {
            // The rest after the window's own events: a timer's call comes
            // only once the message queue has been emptied.
            if (!drainTimer->isTimerRunning()) drainTimer->startTimer(drainGapMs);
            return;
        }
    }
    drainTimer->stopTimer();
}

void PipeActionRunner::RunOrHold(const PipeLine::Match& action)
{
    using PipeLine::Keyword;
    switch (action.keyword)
    {
        // The stops act now, whatever dialog or alert is open: the machine
        // moves meanwhile. What waited was sent before the stop and must not
        // run after it (EmergencyStop drops it itself).
        case Keyword::EStop: Run(action); return;
        case Keyword::Stop:
            DropHeld("\"stop\"");
            Run(action);
            return;
        case Keyword::Pause: Run(action); return;
        // A second start waits for its answer, and a dialog may stay open for
        // good: a hand-over is answered at once and says itself when a dialog
        // keeps its file from being opened. The busy overlay ends by itself
        // (the preview of a program a client just sent): the hand-over waits
        // for it in line, or its file would be refused, or opened before that
        // program.
        case Keyword::HandOver:
            if (!WindowIsBusy() || DialogOpen()) Run(action);
            else Hold(action);
            return;
        default: break;
    }
    if (!held.empty())
    {
        Hold(action);
        return;
    }
    juce::String why;
    const Verdict verdict = Judge(action, 0, why);
    if (verdict == Verdict::Wait) Hold(action);
    else Settle(action, verdict, why);
}

PipeActionRunner::Verdict PipeActionRunner::Judge(const PipeLine::Match& action, unsigned waitedMs, juce::String& why)
{
    using PipeLine::Keyword;
    const Keyword k = action.keyword;
    if (k == Keyword::Show || k == Keyword::Hide) return Verdict::Run;
    // Whatever holds the program (a run, an import, a dialog or an alert)
    // refuses what would replace it: one producer at a time.
    const bool importing = command.Files().IsImporting();
    const juce::String owner = command.Files().ProgramOwner();
    // A start refused for a run says so in its own words below.
    if ((ReplacesProgram(k) || k == Keyword::Start) && owner.isNotEmpty()
        && !(k == Keyword::Start && Command::IsMachineBusy()))
    {
        why = owner;
        return Verdict::Refuse;
    }
    if (DialogOpen())
    {
        why = "a dialog or an alert is open in the window";
        return Verdict::Refuse;
    }
    if (k == Keyword::Mdi)
    {
        why = MdiRefusal(action.argument);
        return why.isEmpty() ? Verdict::Run : Verdict::Refuse;
    }
    if (IsAllowed(k)) return Verdict::Run;
    if (PreviewPending(importing) && waitedMs < previewWaitMs) return Verdict::Wait;
    if (k == Keyword::Exit) return Verdict::Run;   // ExitWhileBusy says why
    if (PreviewPending(importing)) why = "the preview of the program took longer than "
                                         + juce::String((int) previewWaitMs / 1000) + " s";
    else if (k == Keyword::Start) why = StartRefusalReason();
    if (why.isEmpty())
    {
        const CommandItem* item = command.GetItem(PipeLine::RequiredCommand(k));
        why = "\"" + (item != nullptr ? item->path : juce::String()) + "\" is off now";
    }
    return Verdict::Refuse;
}

void PipeActionRunner::Settle(const PipeLine::Match& action, Verdict verdict, const juce::String& why)
{
    if (verdict == Verdict::Refuse)
    {
        refusals.Refuse(KeywordText(action.keyword), why);
        return;
    }
    if (action.keyword == PipeLine::Keyword::Exit && !IsAllowed(action.keyword)) ExitWhileBusy();
    else Run(action);
}

void PipeActionRunner::Hold(const PipeLine::Match& action)
{
    if (held.size() >= heldActionLimit)
    {
        Settle(action, Verdict::Refuse,
               juce::String((int) heldActionLimit) + " actions already wait for the preview of the program");
        return;
    }
    held.push_back({ action, NowMs() });
    Log(juce::String("Pipe: \"") + KeywordText(action.keyword) + "\" waits for the preview of the program before it");
    if (heldTimer == nullptr)
    {
        auto timer = std::make_unique<HeldActionTimer>();
        timer->tick = [this] { RunHeld(); };
        heldTimer = std::move(timer);
    }
    if (!heldTimer->isTimerRunning()) heldTimer->startTimer(50);
}

void PipeActionRunner::ExitWhileBusy()
{
    // A script of the program that never ends holds the machine busy, and
    // with it the exit, while the machine does not move: it is ended as
    // "stop" ends it, and the exit follows once the machine is at rest. A
    // program that moves the machine is not cut short by an exit.
    const Interpreter::InterpCls* interp = Interpreter::InterpreterInstance;
    const bool scriptHoldsRun = interp != nullptr && interp->script.IsRunning() && MotionEngineInstance != nullptr
                                && MotionEngineInstance->GetState() != MotionEngine::EngineIdle;
    if (!scriptHoldsRun)
    {
        // Says why in the status line and the log.
        FileHandlers::FileExit();
        return;
    }
    if (exitTimer != nullptr && exitTimer->isTimerRunning()) return;
    Log("Pipe: \"exit\" while a script of the program runs: the script is stopped, then Vantrello exits");
    command.Machine().StopProgram();
    const unsigned asked = NowMs();
    auto timer = std::make_unique<HeldActionTimer>();
    timer->tick = [this, asked] {
        if (IsAllowed(PipeLine::Keyword::Exit))
        {
            exitTimer->stopTimer();
            FileHandlers::FileExit();
        }
        else if (NowMs() - asked > exitWaitMs)
        {
            exitTimer->stopTimer();
            Log("Pipe: \"exit\" given up: the machine was still busy " + juce::String((int) exitWaitMs / 1000)
                + " s after the script was stopped");
            FileHandlers::FileExit();
        }
    };
    exitTimer = std::move(timer);
    exitTimer->startTimer(50);
}

void PipeActionRunner::RunHeld()
{
    while (!held.empty())
    {
        const HeldAction& front = held.front();
        const unsigned waited = NowMs() - front.since;
        juce::String why;
        Verdict verdict = Verdict::Run;
        if (front.action.keyword == PipeLine::Keyword::HandOver)
        {
            // Answered now when a dialog holds the window, or when its second
            // start would soon stop waiting: its answer then says why the
            // file was not opened.
            if (WindowIsBusy() && !DialogOpen() && waited < handOverWaitMs) return;
        }
        else
        {
            // Judged on the state of now: a dialog that opened meanwhile
            // refuses it, and so does a run that began.
            verdict = Judge(front.action, waited, why);
            if (verdict == Verdict::Wait) return;
        }
        const PipeLine::Match action = front.action;
        held.pop_front();
        Settle(action, verdict, why);
    }
    if (heldTimer != nullptr) heldTimer->stopTimer();
}

void PipeActionRunner::DropHeld(const char* why)
{
    size_t posted = 0;
    // A stop of the pipe dropped what was sent before it when it came; what
    // waits now came after it.
    if (!takingUpStop)
    {
        const std::lock_guard<std::mutex> g(inboxLock);
        ++stopsSeen;
        posted = DropPosted();
    }
    if (held.empty() && posted == 0) return;
    Log("Pipe: " + juce::String((juce::int64) (held.size() + posted)) + " waiting action(s) dropped by " + why);
    // A second start waits for the answer to its hand-over: it is told.
    for (const HeldAction& h : held)
        if (h.action.keyword == PipeLine::Keyword::HandOver && PipeFolder(command) != juce::File())
            StartCommandLine::RefuseHandOver(h.action.argument, PipeFolder(command), juce::String("dropped by ") + why);
    held.clear();
    if (heldTimer != nullptr) heldTimer->stopTimer();
}

void PipeActionRunner::Run(const PipeLine::Match& match)
{
    using PipeLine::Keyword;
    switch (match.keyword)
    {
        case Keyword::EStop: command.EmergencyStop(); break;
        case Keyword::Start: command.Machine().Start(0, 0); break;
        case Keyword::Stop: command.Machine().StopProgram(); break;
        case Keyword::Pause: command.Machine().PauseProgram(); break;
        case Keyword::Open:
        {
            // Settings keep the program, and ask for their password, which
            // the pipe cannot give.
            const juce::File file(match.argument);
            const bool settings = FileTypes::GetFileType(file) == FileTypes::FileSettings;
            if (!settings && RefusedOverUnsavedProgram(match.keyword, refusals)) break;
            const FileHandlers::Opening opening = command.Files().OpenFileNow(file, SettingsHandlers::Password::CannotAsk);
            if (!opening.done && !opening.settings && opening.why.isNotEmpty())
                refusals.RefuseSaying("open", OpenRefusal::Text(file.getFullPathName(), fromThePipe, opening.why));
            break;
        }
        case Keyword::GCode:
            if (RefusedOverUnsavedProgram(match.keyword, refusals)) break;
            ProgramFiles::LoadProgramText(PipeLine::ProgramText(match.argument));
            break;
        case Keyword::Close:
            if (RefusedOverUnsavedProgram(match.keyword, refusals)) break;
            ProgramFiles::FileClose();
            break;
        case Keyword::Exit: FileHandlers::FileExit(); break;
        case Keyword::Show:
        case Keyword::Hide:
            if (MainWindowControlInstance != nullptr)
                MainWindowControlInstance->SetMainWindowVisible(match.keyword == Keyword::Show);
            break;
        case Keyword::Mdi:
            if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ExecuteMdi(match.argument);
            break;
        case Keyword::HandOver:
            if (PipeFolder(command) != juce::File()) StartCommandLine::HandOver(command, match.argument, PipeFolder(command));
            break;
        case Keyword::None: break;
    }
}
