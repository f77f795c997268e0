/*
 * Turns the registry text into a map from a 24-bit prefix to a vendor name, then answers lookups
 * from it. Loading keeps only lines that carry both the hex marker and a well-formed prefix; both
 * Lookup forms build the same key, first address byte highest.
 */
#include "dialogs/OuiRegistry.h"

namespace
{
int HexDigit(juce::juce_wchar c)
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

/// "XX-XX-XX" at the start of `line` as 0xXXXXXX; -1 when it is not there.
int64_t Prefix(const juce::String& line)
{
    if (line.length() < 8 || line[2] != '-' || line[5] != '-') return -1;
    int64_t v = 0;
    for (int i : { 0, 1, 3, 4, 6, 7 })
    {
        const int d = HexDigit(line[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}
}

const OuiRegistry& OuiRegistry::System()
{
    // The load result is not checked here because the registry keeps the reason in Problem().
    static OuiRegistry registry = [] {
        OuiRegistry r;
        r.Load(SystemFile());
        return r;
    }();
    return registry;
}

juce::File OuiRegistry::SystemFile()
{
    return juce::File("/usr/share/ieee-data/oui.txt");
}

bool OuiRegistry::Load(const juce::File& file)
{
    names.clear();
    problem.clear();
    if (!file.existsAsFile())
    {
        problem = "cannot read " + file.getFullPathName();
        return false;
    }
    LoadText(file.loadFileAsString());
    if (names.empty()) problem = "no entries in " + file.getFullPathName();
    return !names.empty();
}

void OuiRegistry::LoadText(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (const juce::String& line : lines)
    {
        const int hex = line.indexOf("(hex)");
        if (hex < 0) continue;
        const int64_t key = Prefix(line);
        // Skips lines that mention the marker without starting with a prefix.
        if (key < 0) continue;
        // The first entry of the file wins for the few prefixes listed twice.
        names.emplace(uint32_t(key), line.substring(hex + 5).trim());
    }
}

juce::String OuiRegistry::Lookup(const uint8_t b[3]) const
{
    const auto it = names.find(uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]);
    return it != names.end() ? it->second : juce::String();
}

juce::String OuiRegistry::Lookup(uint64_t mac) const
{
    // The byte order is reversed: a mac ending in 0x2B1A00 yields 00, 1A, 2B and so the key
    // 0x001A2B.
    const uint8_t b[3] = { uint8_t(mac), uint8_t(mac >> 8), uint8_t(mac >> 16) };
    return Lookup(b);
}
