#include "command/scripts/DefaultScripts.h"

namespace DefaultScripts
{
namespace
{
// One group of position commands: the word group every member starts with,
// the form of a dialog value, its "To Zero" text and where its texts end.
struct Group
{
    int toZero;         // id of "To Zero"; "To ..." follows it, "Axis To Zero" starts 4 later
    const char* code;
    bool bracketValue;  // "X[#<_coord_x_dlg>]" instead of "X#<_coord_x_dlg>"
    const char* zeroText;
    bool zeroEndsLine;  // "To Zero" and "Axis To Zero" end with a line feed
    bool toEndsLine;    // "To ..." ends with a line feed
    // The words add to what they set in incremental distance mode (G10 L2
    // does): the texts select absolute mode for their own lines and give the
    // operator's modes back afterwards, so a command means the same under
    // G90 and G91.
    bool absoluteOnly;
};

const Group groups[] = {
    { C::AbsoluteToZero, "G10 L9", false, "G10 L9 X0 Y0 Z0 A0 B0 C0 U0 V0 W0", false, false, false },
    { C::WorkToZero, "G92", false, "G92 X0 Y0 Z0 A0 B0 C0 U0 V0 W0", false, true, false },
    { C::OffsetToZero, "G92.1", true, "G92.1", true, true, false },
    { C::ToolOffsetToZero, "G43.1", false, "G43.1 X0 Y0 Z0 A0 B0 C0 U0 V0 W0", true, true, false },
    { C::CoordSystemToZero, "G10 L2 P#<_coord_system_num>", false,
      "G10 L2 P#<_coord_system_num> X0 Y0 Z0 A0 B0 C0 U0 V0 W0 R0", true, true, true },
};

// `framed` false gives the bare lines an earlier release wrote.
std::vector<std::string> Framed(const Group& g, std::vector<std::string> lines, bool framed)
{
    if (!g.absoluteOnly || !framed) return lines;
    lines.insert(lines.begin(), { "M70", "G90" });
    lines.push_back("M72");
    return lines;
}

std::string AxisToZero(const Group& g, int index, bool framed)
{
    static const char* const words[] = { "X0", "Y0", "Z0", "A0", "B0", "C0", "U0", "V0", "W0", "X0 Y0", "U0 V0" };
    return Join(Framed(g, { std::string(g.code) + " " + words[index] }, framed), g.zeroEndsLine);
}

std::string ToDialogValues(const Group& g, bool framed)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 9; ++i)
    {
        const std::string a(1, LowerAxes[i]);
        const std::string value = "#<_coord_" + a + "_dlg>";
        lines.push_back("O<Vantrello> if[#<_coord_" + a + "_en_dlg> GT 0]");
        lines.push_back("  " + std::string(g.code) + " " + std::string(1, UpperAxes[i]) +
                        (g.bracketValue ? "[" + value + "]" : value));
        lines.push_back("O<Vantrello> endif");
    }
    return Join(Framed(g, lines, framed), g.toEndsLine);
}

std::string GroupText(int id, bool framed)
{
    for (const Group& g : groups)
    {
        if (id == g.toZero) return Join(Framed(g, { g.zeroText }, framed), g.zeroEndsLine);
        if (id == g.toZero + 1) return ToDialogValues(g, framed);
        if (id >= g.toZero + 4 && id <= g.toZero + 14) return AxisToZero(g, id - g.toZero - 4, framed);
    }
    return {};
}

std::string AllAxes(const std::string& code, const std::string& prefix, const char* const separators[9])
{
    std::string text = code;
    for (int i = 0; i < 9; ++i)
        text += separators[i] + std::string(1, UpperAxes[i]) + "#<" + prefix + LowerAxes[i] + ">";
    return text;
}

std::string Extra(int id)
{
    static const char* const blanks[9] = { " ", " ", " ", " ", " ", " ", " ", " ", " " };
    // No blank before A and U in the controller-count text: users compare
    // their copies with it, and the reader takes the words either way.
    static const char* const packed[9] = { " ", " ", " ", "", " ", " ", "", " ", " " };
    switch (id)
    {
        case C::AbsoluteToG28: return AllAxes("G10 L9", "_home1_", blanks);
        case C::AbsoluteToG30: return AllAxes("G10 L9", "_home2_", blanks);
        case C::AbsoluteAsG28: return "G28.1";
        case C::AbsoluteAsG30: return "G30.1";
        case C::ResetTHC: return AllAxes("G10 L9", "_hw_machine_", packed);
        case C::WorkSelectedLine:
            return Join({ "O<Vantrello> if[#<_selected_gcode> GT 0]", AllAxes("G53 G92", "_selected_gcode_", blanks),
                          "O<Vantrello> endif" }, true);
        case C::WorkSelectedLineXY:
            return Join({ "O<Vantrello> if[#<_selected_gcode> GT 0]",
                          "G53 G92 X#<_selected_gcode_x> Y#<_selected_gcode_y>", "O<Vantrello> endif" }, true);
        case C::WorkCameraXY: return Join({ "G92 X#<_cam_offset_x> Y#<_cam_offset_y>" }, true);
        case C::ToolOffsetFromTable: return Join({ "G43" }, true);
        default: break;
    }
    static const char* const systems[] = { "G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3" };
    if (id >= C::CoordSystemSelectFirst && id <= C::CoordSystemSelectLast)
        return Join({ systems[id - C::CoordSystemSelectFirst] }, true);
    return {};
}
}

std::string PositionText(int id)
{
    const std::string text = GroupText(id, true);
    return text.empty() ? Extra(id) : text;
}

std::vector<std::string> SupersededPositionTexts(int id)
{
    // The bare coordinate-system lines, which added to the offsets instead of
    // setting them when the machine was in incremental mode.
    const std::string framed = GroupText(id, true), bare = GroupText(id, false);
    if (framed == bare) return {};
    return { bare };
}
}
