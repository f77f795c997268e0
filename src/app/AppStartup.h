#pragma once
// The application's start-up and shut-down sequence: the one place that
// creates the program-wide objects, publishes them through the subsystems'
// `*Instance` pointers (the lower layers' interfaces included) and clears and
// deletes them again in reverse. The machine side comes from MachineStartup,
// shared with the headless tools; this adds the profile and settings and the
// user-interface side.
//
// Threads: message thread only.
#include <juce_core/juce_core.h>

namespace AppStartup
{
    /// The machine side, then the profile with its settings record and
    /// language (the record reads the kinematics registry's names through
    /// what the machine side publishes).
    void StartMachine();
    /// Builds the main window and publishes it and the upper layers'
    /// implementations, then prepares the interpreter from the profile.
    /// `hidden` keeps the window hidden. After StartMachine.
    void StartWindow(bool hidden);
    /// Takes down whatever the two started, in reverse: the window side, the
    /// settings (saved while the kinematics registry is still published),
    /// the machine side. Safe when nothing or only StartMachine ran.
    void Stop();
    /// The steps StartWindow and Stop took, in order (also printed as
    /// "Start-up: <step>" lines).
    const juce::StringArray& GetTrace();
}
