#pragma once
// The program-wide interpreter's environment for machine runs, from the
// settings record and the profile folder: defaults, subroutine search paths
// ("gcodeSubprocedureFolders", then the profile's "Scripts"), the profile's
// "CoordinateSystem.txt", "ToolTable.txt" and "Parameters.txt", and a machine
// run's options. Built at start-up and again when the settings name another
// profile; a change of the settings alone only renews what they give.
//
// Threads: message thread, while no program runs (the engine's thread reads
// the interpreter only during a run).
#include "interpreter/tables/TableFileLine.h"
#include <juce_core/juce_core.h>
#include <string>
#include <vector>

namespace MachineInterpreter
{
    /// What loading the profile's files found, as log lines (UTF-8).
    struct FileNotes
    {
        /// Lines that cannot be read.
        std::vector<std::string> notRead;
        /// Lines whose tool or coordinate system a later line defines again.
        std::vector<std::string> definedAgain;
        bool Empty() const { return notRead.empty() && definedAgain.empty(); }
    };

    /// A default juce::File means no profile: the tables keep their defaults
    /// and only the system parameters are declared. Nothing without an
    /// interpreter. Each line of the profile's files that cannot be read, and
    /// each that a later line of its table overrides, is logged; the answer
    /// is those log lines, for a caller that shows them elsewhere too.
    FileNotes Prepare(const juce::File& profileFolder);

    /// What the settings give the interpreter, renewed after they changed:
    /// the subroutine search paths and a machine run's options. The tables,
    /// the parameters and the modal state (the tool in the spindle, the
    /// coordinate system, the offsets) stay as the machine has them: the
    /// settings hold none of them, and the files may be older than they are.
    void ApplySettings(const juce::File& profileFolder);

    /// The log line (UTF-8) for line `number` of `file` that could not be
    /// read: its raw bytes, whatever they are, decoded as program text is.
    std::string LineNotReadMessage(const char* file, int number, const std::string& text);
    /// The log line for a table line `l` that a later line overrides;
    /// `tools`: of the tool table, else of the coordinate systems.
    std::string DefinedAgainMessage(const char* file, bool tools, const KeptTableLines::Line& l);
}
