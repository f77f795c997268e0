#pragma once
// The user-interface timer: on every tick it fires the commands bound to
// controller inputs on a rising edge of their input, then asks every
// registered UIState to refresh itself. The user interface follows the
// machine by polling, never by notification from a worker.
//
// Threads: everything on the message thread. The lock keeps a tick and the
// settings apply (which replaces the whole settings record) apart; it is
// recursive, so a tick may call code that takes it again.
#include "gui/GuiInstances.h"
#include "core/CommandIds.h"
#include "gui/UIState.h"
#include <juce_events/juce_events.h>
#include <memory>
#include <vector>

struct CommandItem;

class UIStateManager final
{
public:
    /// Starts or restarts the tick with the period in milliseconds.
    void Start(int ms);
    /// Stops the tick and lets its timer go (shut-down calls it).
    void Stop() { ticker.reset(); }
    /// The input bindings are read again from the command table at the next tick.
    void RequestRebuild() { rebuild = true; }
    /// Appends unless already registered.
    void Add(UIState* state);
    /// Removes the first occurrence.
    void Remove(UIState* state);
    /// Empties the registrations and the input bindings.
    void Clear();
    juce::CriticalSection& GetLock() { return lock; }

    /// One tick, as the timer runs it (tests call it directly).
    void Tick();

    /// Commands that stop the machine fire on their input's edge whatever
    /// else is going on.
    static bool IsSafetyCommand(int id)
    {
        return id == CommandId::EmergencyStop || id == CommandId::ProgramStop || id == CommandId::ProgramPause;
    }

private:
    // The program-wide manager lives until the process ends, after the
    // framework's timer thread is gone; so its timer exists only between
    // Start and Stop.
    struct Ticker final : juce::Timer
    {
        explicit Ticker(UIStateManager& m) : manager(m) {}
        void timerCallback() override { manager.Tick(); }
        UIStateManager& manager;
    };
    std::unique_ptr<Ticker> ticker;

    void RebuildBindings();
    void FireInputs(int word);

    std::vector<UIState*> states;
    juce::CriticalSection lock;
    bool rebuild = false;
    std::vector<CommandItem*> bindings;
    int lastInputWord = 0;
    /// Rising edges seen while the user interface was blocked, for the
    /// commands that may wait: they fire once it is free again.
    int deferred = 0;
};

