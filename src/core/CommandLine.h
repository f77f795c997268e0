#pragma once
// Reading the application's command line (its own, or one a second start hands on).
#include <juce_core/juce_core.h>

namespace CommandLine
{
    /// The index just past ".settings" (letter case ignored) where that word ends
    /// an argument, i.e. is followed by the end of the line, a blank or a closing
    /// quote; -1 when there is none. A path that merely holds the word, such as
    /// /x/a.settings.old/p.nc, is not a settings reference.
    int FindSettingsReference(const juce::String& commandLine);
}
