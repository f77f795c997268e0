#pragma once
// The pipe's keyword lines ("estop", "start", "open", "gcode", "mdi", ...) as
// actions: checked where they arrive, posted to the message thread, and run
// there at once or refused with the reason in the log and the status line.
// Nothing is kept to run later behind a dialog or an alert: a client cannot
// see the window, and an action that ran when the operator closed an alert
// would run at a moment nobody chose. The stops ("estop", "stop", "pause")
// act at once whatever the window shows. The one wait: behind the preview of
// the program just loaded (it ends by itself, bounded by previewWaitMs), so
// that a "start" sent after a "gcode" runs that program, in order.
//
// Threads: Post from any thread; everything else on the message thread.
#include "command/pipe/PipeLine.h"
#include <juce_core/juce_core.h>
#include <deque>
#include <memory>

namespace juce { class Timer; }
class Command;

class PipeActionRunner
{
public:
    explicit PipeActionRunner(Command& command);
    ~PipeActionRunner();

    /// At most this many actions wait; more are refused (logged).
    static constexpr size_t heldActionLimit = 100;
    /// An action waits this long at most for the preview of the program
    /// before it; then it is refused.
    static constexpr unsigned previewWaitMs = 30000;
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
    /// A posted action where it arrives: "estop", "stop" and "pause" run at
    /// once, whatever the window shows ("estop" and "stop" drop what waits).
    /// Any other runs when its command is on; waits in line only behind the
    /// preview of the program before it (and behind the actions already
    /// waiting); is refused, with the reason in the log and the status line,
    /// when a dialog or an alert is open, an import or a run holds the
    /// program, or its command is off for any other reason ("exit" while a
    /// script holds the machine: ExitWhileBusy). A "handover" is answered at
    /// once, or after the busy overlay (handOverWaitMs at most).
    void RunOrHold(const PipeLine::Match& match);
    /// Actions waiting for the preview.
    size_t Held() const { return held.size(); }
    /// Drops the waiting actions; `why` goes into the log.
    void DropHeld(const char* why);

private:
    enum class Verdict { Run, Wait, Refuse };
    /// What becomes of an action now, having waited `waitedMs`; `why` is
    /// the reason of a refusal.
    Verdict Judge(const PipeLine::Match& action, unsigned waitedMs, juce::String& why);
    /// Carries out a verdict that is not Wait.
    void Settle(const PipeLine::Match& action, Verdict verdict, const juce::String& why);
    /// Refreshes and tests the command the keyword needs.
    bool IsAllowed(PipeLine::Keyword keyword);
    /// Keeps an action in line behind the preview; refused past the limit.
    void Hold(const PipeLine::Match& action);
    /// Runs or refuses the waiting actions in order once the preview is done.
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
