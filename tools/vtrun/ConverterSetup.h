#pragma once
// The machine side and the settings record for the import and export
// commands: settings from DIR/Settings.settings (or the defaults) with
// KEY=VALUE overrides, keys as the settings file names them.
#include <juce_core/juce_core.h>
#include <string>
#include <vector>

namespace vtrun
{
struct ConverterSetup
{
    ConverterSetup() = default;
    ~ConverterSetup();
    ConverterSetup(const ConverterSetup&) = delete;
    ConverterSetup& operator=(const ConverterSetup&) = delete;

    /// False (with the reason on stderr, prefixed by `command`) on a bad profile
    /// or a malformed override.
    bool Start(const char* command, const char* profile, const std::vector<std::string>& overrides);

private:
    bool started = false;
};

/// Writes `text` to `path` through a temporary file renamed into place, or to
/// standard output when `path` is null. False when it cannot be written.
bool WriteOutput(const char* path, const std::string& text);
}
