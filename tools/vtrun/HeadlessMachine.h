#pragma once
// The headless start-up and shut-down of the machine objects, for vtrun (and,
// once moved into the application's shared start-up, for every headless
// user): settings record, kinematics, controller state, motion engine and the
// program-wide interpreter, created in the application's start-up order and
// removed in reverse, each wait bounded.
//
// Threads: call both on one thread (vtrun's main thread), with no run active
// at shut-down other than one the shut-down itself ends.
#include <memory>
#include "core/MySettings.h"

namespace Interpreter { class InterpCls; }
class ControllerBase;

namespace vtrun
{
/// The settings record (defaults, or `profile`'s settings file) and, with a
/// profile, the interpreter's tables, parameter file and script folders, as
/// the application prepares the program-wide interpreter. `who` prefixes the
/// error lines ("vtrun gcode"). False after printing why.
bool PrepareSettingsAndInterpreter(const char* profile, Interpreter::InterpCls& global,
                                   std::unique_ptr<MySettings>& store, const char* who);

class HeadlessMachine
{
public:
    /// Settings, kinematics, controller state, engine and interpreter; the
    /// controller is opened separately (Open). False after printing why.
    bool Start(const char* profile);
    /// Opens `controller` (owned from now on) as the current controller and
    /// waits (bounded) until the engine has seen it. False when it failed.
    bool Open(std::unique_ptr<ControllerBase> controller);
    /// Closes the controller, stops and deletes the engine, then the
    /// interpreter, the controller state and the kinematics.
    void Stop();
    ~HeadlessMachine() { Stop(); }

private:
    bool started = false;
    std::unique_ptr<MySettings> store;
};
}
