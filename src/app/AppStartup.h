#pragma once
// The application's start-up and shut-down sequence: the one place that
// creates the program-wide objects, publishes them through the subsystems'
// `*Instance` pointers (the lower layers' ports included) and clears and
// deletes them again in reverse. The machine side comes from MachineStartup,
// shared with the headless tools; this adds the user-interface side.
//
// Threads: message thread only; Start after the profile and settings are
// loaded, Stop before the settings are saved.

namespace AppStartup
{
    /// Builds the machine side and the main window and publishes them, then
    /// prepares the interpreter from the profile. `hidden` keeps the window
    /// hidden.
    void Start(bool hidden);
    /// Clears every published pointer and deletes the objects, in reverse.
    /// Safe when Start did not run.
    void Stop();
}
