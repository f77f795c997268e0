#include "command/scripts/HomingSetup.h"
#include "command/scripts/DefaultScripts.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"

namespace HomingSetup
{
namespace
{
// The script homes an axis in pass n when its order is n (1..9) and its
// direction is + or -.
bool Homed(const SettingsData& s, int axis)
{
    return s.homeOrder[axis] >= 1 && s.homeOrder[axis] <= 9 && s.homeDir[axis] != 0;
}
}

juce::String MissingSetting(const SettingsData& s)
{
    bool any = false;
    // In the order the script homes them: pass by pass, X to W within a pass.
    for (int pass = 1; pass <= 9; ++pass)
        for (int axis = 0; axis < 9; ++axis)
        {
            if (!Homed(s, axis) || s.homeOrder[axis] != pass) continue;
            any = true;
            const bool plus = s.homeDir[axis] > 0;
            if ((plus ? s.refLimitPosPin[axis] : s.refLimitNegPin[axis]) != 0) continue;
            const juce::String name = juce::String::charToString(DefaultScripts::UpperAxes[axis]) + (plus ? "+" : "-");
            return Translation::Tr("Limit switch %s is not configured.").replace("%s", name) + "\n\n"
                 + Translation::Tr("Choose the input of its switch in the column \"%s\" of the settings page "
                                   "Motors > Limit Switches, or home the axis the other way on the page "
                                   "Program Options > Home.")
                       .replace("%s", plus ? "Limit +" : "Limit -");
        }
    if (any) return {};
    return Translation::Tr("No axis is set to be homed.") + "\n\n"
         + Translation::Tr("Choose an order and a direction for each axis to home on the settings page "
                           "Program Options > Home, and the input of the switch it homes towards on the page "
                           "Motors > Limit Switches.");
}

bool IsBuiltInScript(const juce::String& scriptText)
{
    // The file writer ends its lines with CR LF.
    return scriptText.removeCharacters("\r") == juce::String(DefaultScripts::HomingText());
}
}
