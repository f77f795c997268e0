#pragma once
// Internal to the controller-state object: one operation's hold on the mutex.
#include "controller/ControllerState.h"

// Holds the mutex for one operation. Every session first sends an emergency
// stop the controller has not done yet (again, when it was sent before); the
// outermost one, before it lets go, sends one that arrived meanwhile, then
// publishes the working status.
class ControllerState::Session
{
public:
    explicit Session(ControllerState& s) : state(s)
    {
        state.mutex.lock();
        ++state.depth;
        state.DeliverPendingEStop(true);
    }
    ~Session()
    {
        if (state.depth == 1)
        {
            state.DeliverPendingEStop(false);
            state.Publish();
        }
        --state.depth;
        state.mutex.unlock();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    ControllerState& state;
};
