#pragma once
// What the last SettingsData::Load did not take as the file holds it, for the
// caller to show: a text too long for its field is never cut (it could then
// name another file or program), so the field keeps its value; a number that
// is not one, not finite, or outside its setting's range is replaced. Each
// message names the setting, the text of the file and the value used. The
// user's too-long text is not lost: SettingsData::Save writes it back as it
// was read while the field still holds the value it kept.
//
// Threads: message thread, as SettingsData::Load.
#include <juce_core/juce_core.h>

namespace SettingsLoadProblems
{
    /// One message a value of the last Load not taken as written; the list empties.
    juce::StringArray Take();

    /// How many messages an alert lists before it only counts the rest.
    constexpr int listedInAlert = 12;

    /// The messages as one alert text: all of them when they are few, else a
    /// count, the first `listed` and a word that the log holds the rest (a
    /// file with every number broken gives hundreds, more than a screen).
    juce::String ForAlert(const juce::StringArray& problems, int listed = listedInAlert);
}
