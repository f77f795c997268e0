#pragma once
// What the built-in homing script needs from the settings before it can home
// anything: at least one axis with a homing order and a direction, and for
// each such axis the input of the limit switch it homes towards. Left unset,
// the script would do nothing without a word, or home some axes and stop at
// the first one without its switch; the operator is told which setting to
// make instead, before anything moves.
//
// Threads: pure; any thread.
#include <juce_core/juce_core.h>

struct SettingsData;

namespace HomingSetup
{
/// Empty when the built-in homing script can run with `s`; otherwise the
/// message (translated) that names the setting to make.
juce::String MissingSetting(const SettingsData& s);
/// Whether `scriptText` (a script file's text, any line ends) is the
/// built-in homing script.
bool IsBuiltInScript(const juce::String& scriptText);
}
