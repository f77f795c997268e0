#include "command/scripts/DefaultScripts.h"

namespace DefaultScripts
{
namespace
{
// Moving texts store the modal state, select absolute mode without polar
// words, move, and give the state back: the command leaves no mode behind.
std::string Framed(std::vector<std::string> move)
{
    std::vector<std::string> out = { "M70", "G90 G15" };
    out.insert(out.end(), move.begin(), move.end());
    out.push_back("M72");
    return Join(out, true);
}

std::string SelectedLine(const std::string& move)
{
    return Framed({ "O<Vantrello> if[#<_selected_gcode> GT 0]", move, "O<Vantrello> endif" });
}

// The end of a program line may lie inside the work: a straight rapid there
// from above would cut through it on the way, and so would one at the
// height of a tool stopped in a cut. Z first rises to the highest of where
// it stands, where the line ends and the height of the program's last rapid
// before the line (_selected_gcode_clearance is never below the line's end), the
// other axes cross up there, and Z goes down (`down`) only once they are
// over the line's end.
const char* const RiseToCrossingHeight = "G53 G00 Z[max[#<_machine_z>, #<_selected_gcode_clearance>]]";

// The rise of the earlier text, to the higher of where the tool stood and
// where the line ends: it crossed through the work from a tool stopped in it.
const char* const RiseToLineEnd = "G53 G00 Z[max[#<_machine_z>, #<_selected_gcode_z>]]";

// Down over the line's end: at rapid only to the program's clearance height;
// below it the work may begin, so the rest goes at the feed the program
// itself goes into the work at by that line, as a run started from a line
// does. Where the program has crossed at no height above the line's end
// (_selected_gcode_clearance is then the end itself) nothing is known to be
// clear: all the way at that feed. The feed move is empty when the tool
// already stands at the end.
const std::vector<std::string> DownAtPlungeFeed = {
    "O<VantrelloDown> if[#<_selected_gcode_clearance> GT #<_selected_gcode_z>]",
    "G53 G00 Z#<_selected_gcode_clearance>",
    "O<VantrelloDown> endif",
    "G53 G01 G94 Z#<_selected_gcode_z> F#<_selected_gcode_plungefeed>",
};
// The descent of the earlier text: all the way at rapid, into the work when
// the line ends in it.
const std::vector<std::string> DownAtRapid = { "G53 G00 Z#<_selected_gcode_z>" };

std::string ApproachSelectedLine(const std::string& across, const std::vector<std::string>& down,
                                 const char* rise = RiseToCrossingHeight)
{
    std::vector<std::string> lines = { "O<Vantrello> if[#<_selected_gcode> GT 0]", rise, across };
    lines.insert(lines.end(), down.begin(), down.end());
    lines.push_back("O<Vantrello> endif");
    return Framed(lines);
}

const char* const AcrossToLine = "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> "
                                 "A#<_selected_gcode_a> B#<_selected_gcode_b> C#<_selected_gcode_c> "
                                 "U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>";
const char* const AcrossToLineXY = "G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> U#<_selected_gcode_u> "
                                   "V#<_selected_gcode_v>";

std::string ToDialogValues()
{
    std::vector<std::string> lines;
    std::string move = "G00";
    for (int i = 0; i < 9; ++i)
    {
        const std::string a(1, LowerAxes[i]);
        lines.push_back("O<Vantrello> if[#<_coord_" + a + "_en_dlg> GT 0]");
        lines.push_back("#<" + a + "> = #<_coord_" + a + "_dlg>");
        lines.push_back("O<Vantrello> else");
        lines.push_back("#<" + a + "> = #<_" + a + ">");
        lines.push_back("O<Vantrello> endif");
        move += " " + std::string(1, UpperAxes[i]) + "#<" + a + ">";
    }
    lines.push_back(move);
    return Framed(lines);
}
}

std::string MoveText(int id)
{
    static const char* const axisZero[] = { "G00 X0", "G00 Y0", "G00 Z0", "G00 A0", "G00 B0", "G00 C0",
                                            "G00 U0", "G00 V0", "G00 W0", "G00 X0 Y0", "G00 U0 V0" };
    if (id >= C::MoveAxisToZeroFirst && id <= C::MoveAxisToZeroLast)
        return Framed({ axisZero[id - C::MoveAxisToZeroFirst] });
    switch (id)
    {
        case C::MoveToZero: return Framed({ "G00 X0 Y0 Z0 A0 B0 C0 U0 V0 W0" });
        case C::MoveTo: return ToDialogValues();
        case C::MoveToG28: return Join({ "G28" }, true);
        case C::MoveToG30: return Join({ "G30" }, true);
        case C::MoveToSelectedLine: return ApproachSelectedLine(AcrossToLine, DownAtPlungeFeed);
        case C::MoveToSelectedLineXY: return ApproachSelectedLine(AcrossToLineXY, {});
        case C::MovePositionToCamera: return Framed({ "G00 X[#<_x> + #<_cam_offset_x>] Y[#<_y> + #<_cam_offset_y>]" });
        case C::MoveCameraToPosition: return Framed({ "G00 X[#<_x> - #<_cam_offset_x>] Y[#<_y> - #<_cam_offset_y>]" });
        case C::MoveCameraToSelectedLineXY:
            return SelectedLine("G53 G00 X[#<_selected_gcode_x> - #<_cam_offset_x>] "
                                "Y[#<_selected_gcode_Y> - #<_cam_offset_y>]");
        default: return {};
    }
}

std::vector<std::string> SupersededMoveTexts(int id)
{
    // The straight rapid of every axis at once, which cut through the work
    // when the line ended inside it; then the crossing no higher than the
    // line's end, which cut through it from a tool stopped in a cut; then
    // the crossing at the clearance height with a rapid all the way down,
    // into the work where the program had not cut yet.
    switch (id)
    {
        case C::MoveToSelectedLine:
            return { SelectedLine("G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> Z#<_selected_gcode_z> "
                                  "A#<_selected_gcode_a> B#<_selected_gcode_b> C#<_selected_gcode_c> "
                                  "U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>"),
                     ApproachSelectedLine(AcrossToLine, DownAtRapid, RiseToLineEnd),
                     ApproachSelectedLine(AcrossToLine, DownAtRapid) };
        case C::MoveToSelectedLineXY:
            return { SelectedLine("G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> U#<_selected_gcode_u> "
                                  "V#<_selected_gcode_v>"),
                     ApproachSelectedLine(AcrossToLineXY, {}, RiseToLineEnd) };
        default: return {};
    }
}
}
