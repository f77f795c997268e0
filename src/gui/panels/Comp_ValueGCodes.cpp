/*
 * Writes the modal state of the executing line as a row of G-codes. UpdateState fetches the state
 * and CodesOf adds the groups in a fixed order; if no state can be read, the former text stays.
 */
#include "gui/panels/Comp_ValueGCodes.h"
#include "command/dispatch/Command.h"
#include "interpreter/state/ModalState.h"

namespace
{
// Appends entry `v` and a blank, or nothing when `v` is outside the list. Fields passed unmapped,
// such as units, rely on this check.
void Pick(juce::String& out, int v, std::initializer_list<const char*> codes)
{
    if (v >= 0 && v < (int) codes.size()) out << codes.begin()[v] << " ";
}
}

juce::String Comp_ValueGCodes::CodesOf(const ModalState& m)
{
    juce::String s;
    if (m.motionMode >= 0)
    {
        // The mode is the code times ten: 10 gives "G01" and 382 gives "G38.2".
        s << "G" << juce::String(m.motionMode / 10).paddedLeft('0', 2);
        if (m.motionMode % 10 != 0) s << "." << (m.motionMode % 10);
        s << " ";
    }
    Pick(s, m.latheMode != 0 ? 1 : 0, { "G08", "G07" });
    Pick(s, m.polarMode != 0 ? 1 : 0, { "G15", "G16" });
    // Plane 2 is G18 and any value other than 0 and 2 is G19, hence the order of the list.
    Pick(s, m.plane == 0 ? 0 : (m.plane == 2 ? 2 : 1), { "G17", "G19", "G18" });
    Pick(s, m.units, { "G21", "G20" });
    Pick(s, m.toolCompMode, { "G40", "G41", "G42" });
    switch (m.toolOffsetMode)
    {
        case 430: s << "G43 "; break;
        case 431: s << "G43.1 "; break;
        case 440: s << "G44 "; break;
        case 441: s << "G44.1 "; break;
        case 490: s << "G49 "; break;
        default: break;
    }
    // Systems 1 to 6 become G54 to G59; 7 becomes "G59 P7".
    if (m.coordSystem >= 1 && m.coordSystem <= 6) s << "G" << (53 + m.coordSystem) << " ";
    else s << "G59 P" << m.coordSystem << " ";
    Pick(s, m.blendMode, { "G64", "G61" });
    Pick(s, m.distanceMode != 0 ? 1 : 0, { "G90", "G91" });
    Pick(s, m.distanceModeIJK != 0 ? 1 : 0, { "G90.1", "G91.1" });
    Pick(s, m.distanceModeABC != 0 ? 1 : 0, { "G90.2", "G91.2" });
    Pick(s, m.feedMode, { "G94", "G93", "G95" });
    Pick(s, m.spindleMode, { "G97", "G96" });
    Pick(s, m.cycleReturnMode != 0 ? 1 : 0, { "G99", "G98" });
    return s;
}

void Comp_ValueGCodes::UpdateState()
{
    if (!isShowing()) return;
    Comp_BaseText::UpdateState();
    // The line the machine executes, not the one the interpreter has reached.
    ModalState modal;
    if (Command::ReadExecutingModalState(modal)) SetText(CodesOf(modal));
}
