#pragma once
// The headless part of the program's start-up and shut-down: it creates the
// program-wide objects of the machine side (those reached through the
// `*Instance` pointers of core, interpreter, import and motion), publishes
// them in start-up order and takes them down in reverse. The application's start-up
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
#include "motion/engine/MachineInterpreter.h"
#include <juce_core/juce_core.h>
#include <string>
#include <vector>

namespace MachineStartup
{
    /// Creates and publishes the machine-side objects that do not read the
    /// settings record (interpreter, program store, converter threads,
    /// kinematics registry), in order. Calling it while they exist does nothing.
    void Start();

    /// After the settings record is loaded: creates and publishes the current
    /// kinematics the record names, the controller-state object and the motion
    /// engine with its thread, in the start-up order. Start must have run;
    /// calling it while they exist does nothing. No controller is opened.
    void StartMotion();

    /// Prepares the program-wide interpreter from the settings record and the
    /// profile folder (a default juce::File means no profile): defaults,
    /// subroutine search paths ("gcodeSubprocedureFolders" and the profile's
    /// "Scripts"), the profile's "CoordinateSystem.txt", "ToolTable.txt" and
    /// "Parameters.txt". Without a profile the tables keep their defaults and
    /// only the system parameters are declared. The interpreter gets a machine
    /// run's options from the record. Start must have run. The answer: the
    /// log lines (UTF-8) that name the files' lines that could not be read,
    /// and those that a later line of their table overrides.
    MachineInterpreter::FileNotes PrepareInterpreter(const juce::File& profileFolder);

    /// Creates the kinematics script context and loads and runs the profile's
    /// "Kinematics.txt" in it; a missing file runs nothing. Start must have run.
    /// False when the script failed (already logged).
    bool LoadKinematicsScript(const juce::File& profileFolder);

    /// Clears the published pointers and deletes the objects in the reverse
    /// order of StartMotion and Start (also the kinematics script): the
    /// controller closes first, so the simulator's thread has ended and its
    /// position is in the settings record before the caller saves it, and the
    /// engine's thread stops (bounded) before anything it reads goes away.
    /// Safe without Start.
    void Stop();

    /// Takes down only what StartMotion created, in reverse (controller
    /// closed first, engine thread stopped within its time-out). Stop does it
    /// too; the application calls it earlier, before its window side goes.
    void StopMotion();

    /// True between Start and Stop.
    bool IsStarted();
}
