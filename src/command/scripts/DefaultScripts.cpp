/*
 * Picks the built-in text for a command id and tells old defaults from the user's own texts.
 * TextOf alone maps ids to the group builders, and Ids is derived by probing it, so a new branch
 * there needs no second list. The builders share Join and the axis letters.
 */
#include "command/scripts/DefaultScripts.h"
#include "core/Axis.h"

namespace DefaultScripts
{
const char* const UpperAxes = Axis::Letters;
const char* const LowerAxes = "xyzabcuvw";

std::string Join(const std::vector<std::string>& lines, bool finalLineFeed)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    if (finalLineFeed) text += '\n';
    return text;
}

std::string TextOf(int id)
{
    if (id == C::ToolChangeMenu) return "T#<_toolnumber_dlg> M6";
    if (id == C::ToolSelectMenu) return "M61 Q#<_toolnumber_dlg>";
    if (id == C::Home) return HomingText();
    if (id == C::WorkMeasure || id == C::ToolOffsetMeasure || (id >= C::MeasureCoordSystem && id <= C::MeasureSurface))
        return ProbingText(id);
    if (id >= C::MoveToZero && id <= C::MoveCameraToSelectedLineXY) return MoveText(id);
    if (id >= C::AbsoluteToZero && id <= C::CoordSystemAxisToZeroLast) return PositionText(id);
    return {};
}

bool IsSupersededText(int id, const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    // Only a CR right before an LF is dropped: "G28\r\n" compares as "G28\n", while a lone CR
    // stays and prevents a match.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    for (const std::string& old : SupersededMoveTexts(id))
        if (plain == old) return true;
    for (const std::string& old : SupersededPositionTexts(id))
        if (plain == old) return true;
    return false;
}

const std::vector<int>& Ids()
{
    // Built once, on the first call; an id above LastId would not be found.
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (int id = 0; id <= C::LastId; ++id)
            if (!TextOf(id).empty()) all.push_back(id);
        return all;
    }();
    return ids;
}
}
