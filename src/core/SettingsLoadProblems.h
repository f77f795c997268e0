#pragma once
// What the last SettingsData::Load refused, for the caller to show: a text too
// long for its field is never cut (it could then name another file or
// program); the field keeps its value and the refusal is kept here. The
// user's text is not lost: SettingsData::Save writes it back as it was read
// while the field still holds the value it kept.
//
// Threads: message thread, as SettingsData::Load.
#include <juce_core/juce_core.h>

namespace SettingsLoadProblems
{
    /// One message a refusal of the last Load; the list empties.
    juce::StringArray Take();
}
