#pragma once
// Reads a whole input file into memory for an importer: one allocation of
// the file's size and one read into it, instead of a buffer that grows and
// is copied as it fills.
#include <juce_core/juce_core.h>

namespace ImportFile
{
/// The file's bytes into `data` (replacing what it held); false when the
/// file cannot be opened or read.
bool Load(const juce::File& file, juce::MemoryBlock& data);
}
