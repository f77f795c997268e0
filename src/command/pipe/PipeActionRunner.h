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
// Posted actions wait in a short line of their own (postedActionLimit; more
// are refused where they arrive), which the message thread takes up for
// drainBudgetMs at most in one go: the window's keys, clicks and timers get
// their turn between two goes, whatever a client sends. "estop" and "stop"
// go to the head of that line and drop what was sent before them.
//
// Threads: Post and Refusals from any thread; everything else on the
// message thread.
#include "command/pipe/PipeLine.h"
#include "command/pipe/PipeRefusals.h"
#include <juce_core/juce_core.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace juce { class Timer; }
class Command;

class PipeActionRunner
{
public:
    explicit PipeActionRunner(Command& command);
    ~PipeActionRunner();

    /// At most this many actions wait; more are refused (logged).
    static constexpr size_t heldActionLimit = 100;
    /// At most this many posted actions wait for the message thread; more
    /// are refused where they arrive. "estop" and "stop" never are: they
    /// take the place of what waits, one of each at most.
    static constexpr size_t postedActionLimit = 64;
    /// The message thread takes up posted actions for this long at most in
    /// one go, and lets the window's own events run for drainGapMs at least
    /// before the next go.
    static constexpr int drainBudgetMs = 8;
    static constexpr int drainGapMs = 4;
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
    /// A refusal goes to `refusals` when given, else straight into the log.
    static bool Prepare(const PipeLine::Match& match, PipeLine::Match& action, PipeRefusals* refusals = nullptr);
    /// Marks an action as read now, not at a known moment.
    static constexpr uint64_t readNow = UINT64_MAX;
    /// Posts a prepared action to the message thread, where it is run or
    /// held (RunOrHold). False when it was refused (logged): too many wait,
    /// or it was read when StopsSoFar was `stopsBefore` and an "estop" or a
    /// "stop" (or an emergency stop of the window) has come since. Any thread.
    bool Post(const PipeLine::Match& action, uint64_t stopsBefore = readNow);
    /// How many stops have dropped what waited so far. Any thread.
    uint64_t StopsSoFar();
    /// Where refusals are logged, each kind a few times a second at most.
    PipeRefusals& Refusals() { return refusals; }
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
    /// Drops the waiting actions, those held and those posted but not yet
    /// taken up (stops and hand-overs excepted); `why` goes into the log.
    void DropHeld(const char* why);

private:
    enum class Verdict { Run, Wait, Refuse };
    /// Takes up posted actions for drainBudgetMs at most; what is left
    /// waits for the drain timer.
    void Drain();
    /// Removes the posted actions that are no stops or hand-overs; how many.
    /// Under inboxLock.
    size_t DropPosted();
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
    PipeRefusals refusals;
    std::mutex inboxLock;
    std::deque<PipeLine::Match> inbox;   // posted, not yet taken up; the stops first
    size_t stopsPosted = 0;              // how many of them, at its head, are stops
    uint64_t stopsSeen = 0;              // stops that dropped what waited, so far
    bool drainDue = false;               // a drain is posted or its timer runs
    bool takingUpStop = false;           // Drain runs a posted "estop" or "stop"
    std::unique_ptr<juce::Timer> drainTimer;
    std::unique_ptr<juce::Timer> heldTimer;
    std::unique_ptr<juce::Timer> exitTimer;
    // Posted actions check it before they run: the object may be gone by then.
    std::shared_ptr<PipeActionRunner*> alive;
};
