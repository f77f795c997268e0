#pragma once
// What the last SettingsData::Load refused, for the caller to show: a text too
// long for its field is never cut (it could then name another file or
// program); the field keeps its value and the refusal is kept here.
//
// Threads: message thread, as SettingsData::Load.
#include <juce_core/juce_core.h>

namespace SettingsLoadProblems
{
    /// One message a refusal of the last Load; the list empties.
    juce::StringArray Take();
}
