#pragma once
// Opening the controller the settings name without holding the window: at
// start-up, by "Machine/Controller/Reconnect" and "Reset", after the settings
// changed and after a firmware update. Finding a network controller that does
// not answer takes the exchange's whole bound (about 15 s); that search, the
// open that follows it and a service request sent before the reopen (the
// reset) run on a thread of its own while the window works and says, in the
// status line, what it waits for. The simulator and a controller on USB,
// which answer at once or are not there, are opened at once.
//
// Threads: Start, Run and Stop on the message thread; IsConnecting and Where
// from any thread. The thread ("ControllerConnect") prepares its controller
// aside and opens it through the controller state, under its mutex.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ControllerConnect
{
public:
    ControllerConnect() = default;
    ~ControllerConnect();
    ControllerConnect(const ControllerConnect&) = delete;
    ControllerConnect& operator=(const ControllerConnect&) = delete;

    /// Opens the saved controller: one on the network is searched for on the
    /// thread, any other opened at once. The controller open until now is
    /// closed first, so nothing runs on it while the new one is searched for.
    /// A search still running is given up (the settings name another
    /// controller now). `opened` runs on the message thread once the open is
    /// over, whether it connected or not; a controller opened or closed by
    /// other means meanwhile (the settings' scan list, a firmware update)
    /// wins, and the one searched for is then dropped without `opened`.
    void Start(std::function<void()> opened) { Start(std::move(opened), {}); }
    /// The same, with `first` run on the thread before the controller open
    /// now is closed (a service request to it, under the state's mutex); the
    /// flag it gets is set when the work is given up.
    void Start(std::function<void()> opened, std::function<void(const std::atomic<bool>&)> first);
    /// Runs `task` (a service request to the open controller) on the thread
    /// and then `done` on the message thread; no reopen. Refused (false)
    /// while another task or a search runs.
    bool Run(std::function<void()> task, std::function<void()> done);
    /// Gives a search still running up (within one wait of its exchange),
    /// closes the controller it is opening, if any (its exchanges give way)
    /// and waits for its thread; a finished search not yet opened is dropped.
    void Stop();

    /// Whether the saved controller is being searched for, reset or opened
    /// on the thread now.
    bool IsConnecting() const { return connecting.load(std::memory_order_acquire); }
    /// Whether the search running is one started again because a search gave
    /// up with an emergency stop not delivered: a Reconnect may replace it.
    bool IsSearchingAgain() const { return searchingAgain.load(std::memory_order_acquire); }
    /// The controller searched for ("at 10.0.0.2:1000", "on USB"); empty when none is.
    std::string Where() const;

    /// The status line's text while the controller at `where` is searched for,
    /// and the one when it did not answer. `where` is "at 10.0.0.2:1000".
    static std::string ConnectingText(const std::string& where);
    static std::string NotFoundText(const std::string& where);
    /// The status line's text when the controller at `where` did not answer
    /// while an emergency stop given meanwhile waits for it: searched for again.
    static std::string StopWaitsText(const std::string& where);
    /// Why `action` ("reconnected", "reset") is refused while a search runs:
    /// it would give up the search the operator is waiting for.
    static std::string BusyText(const std::string& action, const std::string& where);
    /// Why what needs the controller waits: "the controller at … is still
    /// being connected".
    static std::string ConnectingReason(const std::string& where);
    /// Why what needs the controller (a start, an MDI line) is refused while
    /// the saved controller is being connected, reset or opened beside the
    /// window (ConnectingReason of the window's connector); empty when none
    /// is. Any thread.
    static std::string RefusalNow();

private:
    struct Job;
    void Connecting(bool on, const std::string& at);
    void Launch(const std::shared_ptr<Job>& j, std::function<void()> opened);
    /// The search for the controller `last` searched for, once more.
    void Search(const std::shared_ptr<Job>& last, std::function<void()> opened);
    void Finish(const std::shared_ptr<Job>& j, const std::function<void()>& opened);

    std::shared_ptr<Job> job;   // message thread only
    // The status line shows this object's "connecting" or "does not answer"
    // text, which a later connection replaces. Message thread only.
    bool complaintShown = false;
    // The log said that a stop waits for the controller searched for again.
    bool stopWaitsSaid = false;
    std::atomic<bool> connecting { false };
    std::atomic<bool> searchingAgain { false };
    mutable std::mutex whereLock;
    std::string where;          // guarded by whereLock
};
