#pragma once
// The program-wide interpreter's environment for machine runs, from the
// settings record and the profile folder: defaults, subroutine search paths
// ("gcodeSubprocedureFolders", then the profile's "Scripts"), the profile's
// "CoordinateSystem.txt", "ToolTable.txt" and "Parameters.txt", and a machine
// run's options. Built at start-up and again when a profile settings file
// replaces the settings.
//
// Threads: message thread, while no program runs (the engine's thread reads
// the interpreter only during a run).
#include <juce_core/juce_core.h>

namespace MachineInterpreter
{
    /// A default juce::File means no profile: the tables keep their defaults
    /// and only the system parameters are declared. Nothing without an
    /// interpreter.
    void Prepare(const juce::File& profileFolder);
}
