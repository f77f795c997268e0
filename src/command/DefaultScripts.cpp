/*
 * Looks up the built-in script text of a command by its id, where an empty string means there is
 * none; Ids finds the ids that have one by asking TextOf for each.
 */
#include "command/DefaultScripts.h"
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
    if (id == 276) return "T#<_toolnumber_dlg> M6";
    if (id == 577) return "M61 Q#<_toolnumber_dlg>";
    if (id == 1004) return HomingText();
    // Must come before the PositionText test, whose range 903 to 1003 also contains 939 and 976.
    if (id == 939 || id == 976 || (id >= 1006 && id <= 1009)) return ProbingText(id);
    if (id >= 880 && id <= 901) return MoveText(id);
    if (id >= 903 && id <= 1003) return PositionText(id);
    return {};
}

const std::vector<int>& Ids()
{
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (int id = 0; id < 1203; ++id)
            if (!TextOf(id).empty()) all.push_back(id);
        return all;
    }();
    return ids;
}
}
