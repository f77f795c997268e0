#pragma once
// The pipe's keyword lines ("estop", "start", "open", "gcode", "mdi", ...) as
// actions: checked where they arrive, posted to the message thread, and run
// there when the command each needs is on; held while the window keeps it off
// (a dialog, an alert, the busy overlay of a preview or an import), and run in
// order once the window is free.
//
// Threads: Post from any thread; everything else on the message thread.
#include "command/pipe/PipeLine.h"
#include <deque>
#include <memory>

namespace juce { class Timer; }
class Command;

class PipeActionRunner
{
public:
    explicit PipeActionRunner(Command& command);
    ~PipeActionRunner();

    /// At most this many actions wait; more are dropped (logged).
    static constexpr size_t heldActionLimit = 100;
    /// A held hand-over is answered after this long at the latest, within the
    /// time the second start waits for it.
    static constexpr unsigned handOverWaitMs = 7000;
    /// An "exit" that stopped a program's script waits this long at most for
    /// the machine to come to rest.
    static constexpr unsigned exitWaitMs = 5000;

    /// The action a matched line asks for: "open" only for an existing
    /// regular file, with its full path. False when there is none.
    static bool Prepare(const PipeLine::Match& match, PipeLine::Match& action);
    /// Posts a prepared action to the message thread, where it is run or
    /// held (RunOrHold). True when posted. Any thread.
    bool Post(const PipeLine::Match& action);
    /// Runs a matched action now.
    void Run(const PipeLine::Match& match);
    /// A posted action where it arrives: run when its command is on; held
    /// while the window is what keeps it off (a dialog, an alert, or the busy
    /// overlay of work in progress), and run in order once the window is free
    /// (actions behind a held one wait behind it; "estop" never waits and
    /// drops what is held; "handover" waits only for the busy overlay, and at
    /// most handOverWaitMs, since a second start waits for its answer);
    /// dropped when the machine keeps it off, except "exit" (ExitWhileBusy).
    void RunOrHold(const PipeLine::Match& match);
    /// Actions waiting for the window to be free.
    size_t Held() const { return held.size(); }
    /// Drops the waiting actions; `why` goes into the log.
    void DropHeld(const char* why);

private:
    /// Refreshes and tests the command the keyword needs.
    bool IsAllowed(PipeLine::Keyword keyword);
    /// Runs the held actions once the window is free.
    void RunHeld();
    /// An "exit" the busy machine keeps off: while a script of the program
    /// holds the run, the script is stopped as "stop" does and the exit
    /// follows once the machine is at rest (exitWaitMs at most); otherwise
    /// the exit is refused with its reason in the status line and the log.
    void ExitWhileBusy();

    Command& command;
    struct HeldAction
    {
        PipeLine::Match action;
        unsigned since;   // when it was held, in ms
    };
    std::deque<HeldAction> held;
    std::unique_ptr<juce::Timer> heldTimer;
    std::unique_ptr<juce::Timer> exitTimer;
    // Posted actions check it before they run: the object may be gone by then.
    std::shared_ptr<PipeActionRunner*> alive;
};
