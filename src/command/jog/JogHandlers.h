#pragma once
// The jog, jog speed and speed override commands ("Jog Axis ...",
// "Machine/Override/..."): they keep no state of their own; the factors and
// the jog speed are settings fields. Message thread, as the dispatcher.
#include "command/dispatch/CommandHandlerTable.h"
#include <cstdint>

class JogHandlers
{
public:
    /// The rows of the override, override-row, jog speed and jog ids.
    static void AddHandlers(CommandHandlerTable& table);

    enum OverrideKind { OverrideTraverse, OverrideFeed, OverrideSpindle };
    /// `how` 0 resets the factor to 1, 1 raises it by 0.1 (2.5 at most), -1
    /// lowers it by 0.1 (0.01 at least); a spindle change is sent at once.
    static void StepOverride(OverrideKind kind, int how);
    /// Sends the spindle state again so the controller applies a new factor;
    /// nothing unless the controller is connected with accepted firmware.
    static void SendSpindleOverride();
    /// Stores the jog speed within 0.01 .. "motionMaxSpeed".
    static void SetJogSpeed(double v);
    static void IncreaseJogSpeed();
    static void DecreaseJogSpeed();
    /// Forwards to the engine's jog; direction 0 stops a running jog.
    static void Jog(int directionBits, double speed);
    /// The engine's direction bits of jog command `id` (1144..1195; two bits
    /// per axis, minus first) and whether it is a step jog; 0 for other ids.
    static int32_t JogCommandBits(int id, bool& step);
};
