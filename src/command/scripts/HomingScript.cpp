/*
 * Writes the homing G-code as nine passes over nine axis blocks. In the script #<axis> counts
 * passes, not axes: an axis homes in the pass equal to its order, and axes sharing an order follow
 * one another from X to W. AddAxis emits one axis's block, HomingText the loop around them.
 */
#include "command/scripts/DefaultScripts.h"

namespace DefaultScripts
{
namespace
{
// One axis's block: home towards the switch its direction names, after
// checking that the switch is configured at all.
void AddAxis(std::vector<std::string>& out, char lower, char upper)
{
    const std::string a(1, lower), A(1, upper);
    const auto towards = [&](const char* sign, const char* pin, const char* limit, const char* hyst) {
        out.push_back(std::string("      o<checkpin> if [#<_limit_") + a + pin + "_pin> EQ 0]");
        out.push_back("        (msgdlg,Limit switch " + A + sign + " is not configured)");
        out.push_back("        M2");
        out.push_back("      o<checkpin> endif");
        out.push_back("      G38.1 " + A + sign + "10 (home " + A + " axis)");
        // X+ gives X[#<_motorlimit_xp> + #<_homeswitch_hysteresis>], X- gives #<_motorlimit_xm>
        // minus it.
        out.push_back("      G10 L9 " + A + "[#<_motorlimit_" + a + limit + "> " + hyst + " #<_homeswitch_hysteresis>] (set absolute " + A + ")");
        out.push_back("      G53 G0 " + A + "[#<_home_pos_" + a + ">] (move to home)");
    };
    out.push_back("  o<ord" + a + "> if [#<_home_order_" + a + "> EQ #<axis>]");
    // A direction of 0 falls between the two thresholds and homes nothing.
    out.push_back("    o<dir" + a + "> if [#<_home_dir_" + a + "> GT +0.5]");
    towards("+", "p", "p", "+");
    out.push_back("    o<dir" + a + "> elseif [#<_home_dir_" + a + "> LT -0.5]");
    towards("-", "m", "m", "-");
    out.push_back("    o<dir" + a + "> endif");
    out.push_back("  o<ord" + a + "> endif");
    out.push_back("");
}
}

std::string HomingText()
{
    std::vector<std::string> out = {
        "M70 (store state)", "G90 (absolute mode)", "G94 (units per minute mode)", "F#<_speed_home> (set home speed)",
        "", "#<axis>=1", "o<loop> while [#<axis> LE 9]", "",
    };
    for (int i = 0; i < 9; ++i) AddAxis(out, LowerAxes[i], UpperAxes[i]);
    out.push_back("  #<axis> = [#<axis> + 1]");
    out.push_back("o<loop> endwhile");
    out.push_back("M72 (restore state)");
    out.push_back("M2");
    // HomingSetup::IsBuiltInScript compares against this exact text, so changing even a blank
    // makes copies saved earlier count as different scripts.
    return Join(out, true);
}
}
