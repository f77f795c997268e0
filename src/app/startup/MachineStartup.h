#pragma once
// The headless part of the program's start-up and shut-down: it creates the
// program-wide objects of the machine side (those reached through the
// `*Instance` pointers of core, interpreter and motion), publishes them in
// start-up order and takes them down in reverse. The application's start-up
// and the developer runner `vtrun` both go through it, so the two build the
// machine side the same way.
//
// The caller loads the settings record (the application from its profile, a
// headless tool from wherever it likes) after Start, which publishes the
// kinematics registry that the record names its kinematics from, and before
// PrepareInterpreter, which builds on the record. It saves the record before
// Stop for the same reason.
//
// Threads: every function runs on the thread that starts the program (the
// message thread in the application), before any worker runs and after every
// worker has stopped.
#include <juce_core/juce_core.h>

namespace MachineStartup
{
    /// Creates and publishes the machine-side objects, in order; nothing here
    /// reads the settings record yet. Calling it while they exist does nothing.
    void Start();

    /// Prepares the program-wide interpreter from the settings record and the
    /// profile folder (a default juce::File means no profile): defaults,
    /// subroutine search paths ("gcodeSubprocedureFolders" and the profile's
    /// "Scripts"), the profile's "CoordinateSystem.txt", "ToolTable.txt" and
    /// "Parameters.txt". Without a profile the tables keep their defaults and
    /// only the system parameters are declared. Start must have run.
    void PrepareInterpreter(const juce::File& profileFolder);

    /// Creates the kinematics script context and loads and runs the profile's
    /// "Kinematics.txt" in it; a missing file runs nothing. Start must have run.
    void LoadKinematicsScript(const juce::File& profileFolder);

    /// Clears the published pointers and deletes the objects in the reverse
    /// order of Start (also the kinematics script). Safe without Start.
    void Stop();

    /// True between Start and Stop.
    bool IsStarted();
}
