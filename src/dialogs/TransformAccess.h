#pragma once
// How the machine dialogs reach the global interpreter: its transformation,
// the two modal switches they flip (through the interpreter's own command, as
// a program line would), the machine-to-program conversion and the sources a
// value can be copied from. Every answer allows for the interpreter not
// existing (null, false or an all-unset vector).
//
// Threads: message thread only.
#include "core/AxisVec.h"

class ProgramTransform;

namespace TransformAccess
{
enum class Switch { Transform, Warp };

/// The machine's transformation (the global interpreter's); null without one.
ProgramTransform* Transform();
/// Whether the switch's modal flag is 1.
bool IsOn(Switch which);
/// Runs the switch's command with the opposite state; false without an
/// interpreter or when the command failed.
bool ToggleModal(Switch which);
/// Machine to program coordinates with the program transformation undone
/// when it is enabled; all unset when `machine` is not fully set or there is
/// no interpreter.
AxisVec MachineToWork(const AxisVec& machine);
/// The controller's machine position (all unset without one).
AxisVec MachinePosition();
/// The G-code panel's selected position (all unset when none).
AxisVec SelectedPosition();
/// Per-axis minimum / maximum of the previewed program's feed moves, machine
/// coordinates (all unset without a preview).
AxisVec FeedMin();
AxisVec FeedMax();
/// The interpreter's current work offset (all unset without an interpreter).
AxisVec WorkOffset();
}
