#pragma once
// The settings record of a profile folder for the commands that need no
// interpreter: the defaults, or with a folder those of its "Settings.settings".
#include <juce_core/juce_core.h>

namespace vtrun
{
    /// Loads the settings record; `profile` null keeps the defaults. False,
    /// with a message on standard error, when the folder's settings cannot be
    /// read.
    bool LoadProfileSettings(const char* command, const char* profile);
}
