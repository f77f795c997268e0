#pragma once
// Internal to the controller-state object: one operation's hold on the mutex.
#include "controller/ControllerState.h"

// Holds the mutex for one operation. The outermost session delivers an
// emergency stop that arrived while the mutex was busy, then publishes the
// working status, before it lets go.
class ControllerState::Session
{
public:
    explicit Session(ControllerState& s) : state(s)
    {
        state.mutex.lock();
        ++state.depth;
        state.DeliverPendingEStop();
    }
    ~Session()
    {
        if (state.depth == 1)
        {
            state.DeliverPendingEStop();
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
