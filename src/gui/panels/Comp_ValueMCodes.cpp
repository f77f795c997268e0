/*
 * Turns a modal state into a line of active M-codes and refreshes the row from it. UpdateState
 * does nothing while hidden, and keeps the previous text when no executing state can be read.
 */
#include "gui/panels/Comp_ValueMCodes.h"
#include "command/dispatch/Command.h"
#include "interpreter/state/ModalState.h"

juce::String Comp_ValueMCodes::CodesOf(const ModalState& m)
{
    juce::String s;
    // A spindle value outside 0 to 2 adds no code; the range test also guards the array index.
    // Spindle 1 with flood 1, mist 0 yields "M03 M08 ".
    if (m.spindle >= 0 && m.spindle <= 2) s << (const char*[]) { "M05", "M03", "M04" }[m.spindle] << " ";
    if (m.mist == 0 && m.flood == 0) s << "M09 ";
    else
    {
        if (m.mist == 1) s << "M07 ";
        if (m.flood == 1) s << "M08 ";
    }
    const struct { int on; const char* code; } enables[] = {
        { m.feedOverrideEnabled, "M50" }, { m.spindleOverrideEnabled, "M51" }, { m.pauseEnabled, "M53" },
        { m.thcEnabled, "M54" },          { m.transformEnabled, "M55" },       { m.warpEnabled, "M56" },
        { m.customScriptsEnabled, "M57" },
    };
    for (const auto& e : enables)
        if (e.on == 1) s << e.code << " ";
    return s;
}

void Comp_ValueMCodes::UpdateState()
{
    if (!isShowing()) return;
    Comp_BaseText::UpdateState();
    // The line the machine executes, not the one the interpreter has reached.
    ModalState modal;
    if (Command::ReadExecutingModalState(modal)) SetText(CodesOf(modal));
}
