#pragma once
// The circuit-board importers of "vtrun import": Gerber copper layers and
// drill files, chosen by extension as the file-open command does. A drill
// file's format is detected first, as its dialog does before it opens.
#include <juce_core/juce_core.h>

namespace vtrun
{
enum class PcbKind { None, Gerber, Drill };

PcbKind PcbFileKind(const juce::File& file);
/// Starts the import of `file` with the options from the settings record into
/// its thread's target; false when it could not start.
bool StartPcbImport(PcbKind kind, const juce::File& file);
}
