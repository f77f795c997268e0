#pragma once
// The settings password in force. A password in the settings file too long
// for its field is refused at load like any text (the field keeps its value),
// but the protection must never go off because of that: the whole text stays
// the password until the field is given another value or the password is
// cleared. SettingsData::Save writes that text back unchanged.
//
// Threads: message thread, as SettingsData::Load.
#include <juce_core/juce_core.h>

namespace SettingsPassword
{
    /// The password the settings dialog asks for; empty: none.
    juce::String InForce();
    /// No password any more, neither the field's nor one the file held.
    void Clear();
}
