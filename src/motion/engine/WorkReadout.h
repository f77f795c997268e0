#pragma once
// Work positions for displays on threads other than the engine's (the
// position readouts, the 3D view, dialogs). The engine thread changes the
// interpreter's offsets and transformation while it runs a program, a code
// text or a jog, so these convert with the copies the engine publishes and
// never with the interpreter's own. Any thread.

#include "core/AxisVec.h"

namespace WorkReadout
{
/// `machine` in work coordinates: with the engine's copies of the modal
/// state and the program transformation when an engine exists and has
/// published them, else with the global interpreter's own state (no engine
/// thread then changes it); `machine` itself without an interpreter.
AxisVec FromMachine(const AxisVec& machine);
}
