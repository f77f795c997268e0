#pragma once
// What the engine needs of the layers above it: showing its alerts and
// refreshing the commands' enabled states. The application installs its
// implementation at start-up (MotionEngineHostInstance) and removes it at
// shut-down; headless runners install their own.
//
// Threads: both are called from the motion-engine thread and from callers of
// Start; an implementation posts the work to its message thread and returns.
#include <juce_core/juce_core.h>

class MotionEngineHost
{
public:
    virtual ~MotionEngineHost() = default;
    /// Shows an alert (warning icon, or information icon for program
    /// messages). When the operator closes it the host runs the
    /// emergency-stop command for Escape and then calls
    /// MotionEngine::AlertClosed, which lets a waiting run go on.
    virtual void ShowAlert(bool information, const juce::String& title, const juce::String& text) = 0;
    /// The run no longer waits on the program's message box it showed last
    /// (it was stopped): the host closes that box, if still open, without
    /// an answer (no emergency stop, no MotionEngine::AlertClosed).
    virtual void CloseWaitingAlert() {}
    /// Posts a refresh of the commands' enabled and ticked states.
    virtual void RefreshCommands() = 0;
    /// The profile script of a command (the start command's runs before a
    /// program that starts at its first line); empty when it has none.
    virtual juce::String GetCommandScript(int commandId) = 0;
    /// The controller input bound to a command (bank flag 4096, 8192, 16384
    /// or 32768 plus the input number 1..8 of that bank); 0 for none. The
    /// engine rebuilds its input jogs from it after ReloadInputMap.
    virtual int GetCommandInputPin(int commandId) { (void) commandId; return 0; }
};

#include "motion/engine/MotionInstances.h"
