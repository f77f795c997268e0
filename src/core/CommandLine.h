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

    /// The settings file whose reference ends at `end` (FindSettingsReference's
    /// answer): the argument in double quotes when it is quoted, else the
    /// word before `end` (from the last blank before it).
    juce::String SettingsFileOf(const juce::String& commandLine, int end);

    /// Whether an argument is a profile switch ("/P", "-P" or "profile",
    /// letter case ignored): the argument after it names the profile. Only
    /// the whole argument counts, so a path such as /projects/a.nc is none.
    bool IsProfileSwitch(const juce::String& argument);

    /// The arguments without the profile switches and the profile each names:
    /// what is left for the running program (a file to open, pipe text).
    juce::StringArray WithoutProfileSwitches(const juce::StringArray& arguments);

    /// The arguments as one command line, joined by blanks, an argument that
    /// holds a blank in double quotes (as the framework joins them).
    juce::String Join(const juce::StringArray& arguments);
}
