#pragma once
// The machine side for vtrun, its tests and benchmarks: the application's
// headless start-up (MachineStartup) with the settings record read from a
// profile folder, or the defaults, instead of the application's profile.
//
// Threads: call everything on one thread (vtrun's main thread), with no run
// active at shut-down other than one the shut-down itself ends.
#include <memory>
#include "core/MySettings.h"

class ControllerBase;

namespace vtrun
{
/// The profile folder named on the command line (relative to the working
/// directory), or a default juce::File without one.
juce::File ProfileFolder(const char* profile);

/// Loads the settings record: the defaults, or `profile`'s settings file
/// (kept open in `store` while the machine runs) with the profile's "Logs"
/// folder as the place for log and probe files. `who` prefixes the error line
/// ("vtrun gcode"). False after printing why. MachineStartup::Start must have
/// run, so the record can name its kinematics.
bool LoadSettings(const char* profile, std::unique_ptr<MySettings>& store, const char* who);

/// For the commands that need no interpreter: publishes what the settings
/// record names its kinematics from, then loads the record as LoadSettings
/// does (nothing kept open). `command` names the vtrun command in messages.
bool LoadProfileSettings(const char* command, const char* profile);

class HeadlessMachine
{
public:
    /// Interpreter, settings, kinematics, controller state and engine, in the
    /// application's order; the interpreter prepared from the profile. The
    /// controller is opened separately (Open). False after printing why.
    bool Start(const char* profile, const char* who = "vtrun run");
    /// Opens `controller` (owned from now on) as the current controller.
    /// False after printing why.
    bool Open(std::unique_ptr<ControllerBase> controller);
    /// Closes the controller, stops and deletes the engine, then everything
    /// else in reverse order.
    void Stop();
    ~HeadlessMachine() { Stop(); }

private:
    bool started = false;
    std::unique_ptr<MySettings> store;
};
}
