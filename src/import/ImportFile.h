#pragma once
// Reads a whole input file into memory for an importer: one allocation of
// the file's size and one read into it, instead of a buffer that grows and
// is copied as it fills.
#include <juce_core/juce_core.h>

namespace ImportFile
{
/// The file's bytes into `data` (replacing what it held); false when the
/// file cannot be opened or read. A file larger than `maxBytes` is refused
/// by its size before a byte is read (and one that grows past it while it
/// is read, when it does): false, `data` empty, `*tooLarge` (when given) the
/// size found; it is 0 after any other failure.
bool Load(const juce::File& file, juce::MemoryBlock& data, size_t maxBytes = static_cast<size_t>(-1),
          juce::int64* tooLarge = nullptr);
}
