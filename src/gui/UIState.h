#pragma once
// What the user-interface timer refreshes from the machine state. An object
// registers itself with UIStateManagerInstance and removes itself before it
// is destroyed. Message thread only.

class UIState
{
public:
    /// Reads the machine state and shows it; must return quickly.
    virtual void UpdateState() {}

protected:
    ~UIState() = default;
};
