#pragma once
// The one place that turns the program-wide settings record into the values
// the headless libraries read (the motion record's, the interpreter's, the
// importers', the controller link's, the engine's and its planners'), and
// hands each in; and the one place that stores into the record what the
// controller link and the engine report back (the firmware and serial of the
// controller opened, the simulator's position, an override set through the
// engine). Whoever changes the record calls HandOut after the change: the
// start-up once the profile's settings are loaded (AppStartup::StartWindow,
// vtrun, vtshot), every change the engine takes
// (SettingsHandlers::ChangeSettings: the settings dialog's OK and Apply, a
// settings file loaded or imported), and every command or dialog that changes
// one of those fields on its own (the single-step, optional-pause and
// optional-block switches, the warp and camera-offset dialogs, the override
// steps and the override panels).
//
// Threads: the thread that changed the record, the message thread or, for a
// change the engine takes, the engine's. Workers reading a value while it is
// handed in see each number old or new, never mixed (SettingsValue.h).

namespace SettingsHandOut
{
/// Builds every value from SettingsDataInstance and hands it in; installs
/// the reports of the controller link and the engine, which write into
/// SettingsDataInstance.
void HandOut();
}
