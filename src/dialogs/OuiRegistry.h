#pragma once
// The MAC vendor table: the IEEE OUI (MA-L) registry, read once from the
// copy the system's ieee-data package installs. Lookups take the first entry
// of the file that matches the address's first three bytes.
//
// A registry that cannot be read leaves the table empty; Problem() then says
// which file could not be read, so a report can say why no vendor is named.
//
// Threads: Load and Lookup on one thread at a time (the message thread).
#include <juce_core/juce_core.h>
#include <cstdint>
#include <unordered_map>

class OuiRegistry
{
public:
    /// The registry at the system's usual place, loaded on first use.
    static const OuiRegistry& System();
    /// The file the system registry is read from.
    static juce::File SystemFile();

    /// Reads "XX-XX-XX   (hex)\t\tName" lines of `file`; false (and Problem()
    /// set) when the file cannot be read or holds no entry.
    bool Load(const juce::File& file);
    /// The same on text in memory.
    void LoadText(const juce::String& text);

    /// The assignee of the address whose first byte is in the lowest byte of
    /// `mac`; empty when no entry matches.
    juce::String Lookup(uint64_t mac) const;
    juce::String Lookup(const uint8_t firstThree[3]) const;
    int Size() const { return (int) names.size(); }
    const juce::String& Problem() const { return problem; }

private:
    std::unordered_map<uint32_t, juce::String> names;
    juce::String problem;
};
