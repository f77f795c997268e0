#pragma once
// "File/Export/...": the loaded program written as G-code, DXF or CSV.
// Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class Command;

class ExportHandlers
{
public:
    explicit ExportHandlers(Command& command) : command(command) {}
    /// The rows of the exports (112..114).
    void AddHandlers(CommandHandlerTable& table);

    /// Commands 112..114 (kind 1 G-code, 2 DXF, 6 CSV): asks for a file and exports.
    void Export(int kind);
    /// Writes the loaded program in the kind's format to `target` (default
    /// extension appended to a name without "."), always through a temporary
    /// file, so a failed export keeps an older file. G-code is written at
    /// once; DXF and CSV start their exporter, which reports its own failure.
    /// False with `error` set when it could not be written or started.
    static bool ExportTo(int kind, const juce::File& target, juce::String& error);

private:
    Command& command;
};
