/*
 * Builds the text of the built-in measuring scripts; nothing moves here, since the G-code takes
 * its effect when an interpreter runs it. ProbingText picks a builder by command id, the builder
 * lists the script's lines, With adds the closing lines and Join turns the list into one string.
 * The scripts share one frame: sensorCheck opens a condition and noSensor supplies its else branch
 * and its end. Speeds, sensor sizes and dialog values appear as parameter names, so they are
 * looked up during the run, not when the text is built.
 */
#include "command/scripts/DefaultScripts.h"

namespace DefaultScripts
{
namespace
{
// One pin number above 0 is enough to count as a configured sensor. The label has to be the same
// here and in both O lines of noSensor, and the blocks nested between them need labels of their
// own, as o<100>, o<step> and o100 to o200 have.
const char* const sensorCheck = "O<Vantrello> if[[#<_sensor1_pin> GT 0] OR [#<_sensor2_pin> GT 0]]";
// Filled during static initialization, so a static object in another source file must not build a
// script in its constructor: this list could still be empty, and the condition would stay open.
const std::vector<std::string> noSensor = { "O<Vantrello> else", "(msgdlg,Sensor is not configured)",
                                            "O<Vantrello> endif" };

// `lines` is taken by value, so the caller's list stays as it was, and `tail` can never be the
// vector that grows; inserting a vector's own range into itself would be undefined.
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& tail)
{
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

std::string WorkPositionMeasure()
{
    // The height is stored as a machine position because G92 redefines the work Z in between; a
    // stored work Z would then name another height. G92 acts where the probe touched: with a
    // _sensor_sizeZ of 20 that place becomes Z20, so work zero lies 20 below it. G90 comes before
    // the probing move so that Z-100000 is a target far below and not a distance.
    return Join(With({ sensorCheck, "M70 (store state)", "G90 (absolute mode)", "G15 (cancel polar mode)",
                       "#<z> = #<_machine_z> (store current z position)", "F#<_speed_probe> (set probe speed)",
                       "G38.2 Z-100000 (touch down)", "G92 Z#<_sensor_sizeZ> (set Z)",
                       "G53 G0 Z#<z> (move back to stored position)", "M72 (restore state)" },
                     noSensor), true);
}

std::string ToolOffsetMeasure()
{
    // The rise to _motorlimit_zp is a block of its own before each XY travel, so the tool never
    // crosses the table while low. The last Z is stored in program coordinates, and G43.1 changes
    // which machine height it means; ToMachine is therefore asked only after the new offset is
    // set. The tool goes back down only if that height lies strictly between the limits: with
    // limits of -100 and 0, -30 is approached, while 5 leaves the tool at the safe height.
    return Join(With({ sensorCheck, "M70 (store state)", "#<xpos> = #<_x> (store current x position)",
                       "#<ypos> = #<_y> (store current y position)", "#<zpos> = #<_z> (store current z position)",
                       "G90 (absolute mode)", "G53 G0 Z#<_motorlimit_zp> (move to safe height)",
                       "G53 G0 X#<_sensor_x> Y#<_sensor_y> (move to tool sensor position)",
                       "F#<_speed_probe> (set probe speed)", "G38.2 Z-100000 (touch down)",
                       "G43.1 Z[#<_probe_z> - #<_sensor_z>] (set tool offset)",
                       "G53 G0 Z#<_motorlimit_zp> (move to safe height)",
                       "G0 X#<xpos> Y#<ypos> (move to last xy position)",
                       "#<zposm> = [ToMachine[#<zpos>, 2]] (calculate new machine position of last z)",
                       "o<100> if[[#<zposm> LT #<_motorlimit_zp>] AND [#<zposm> GT #<_motorlimit_zm>]]",
                       "G0 Z#<zpos> (move to last z position)", "o<100> endif", "M72 (restore state)" },
                     noSensor), true);
}

// The corner measurement shared by "Measure Coordinate System" and "Measure
// Work Offset"; `toCoordinateSystem` chooses where the found corner goes.
// Coincident points are refused before the angles are taken: the angle of a
// zero-length edge is an interpreter error that would hide the script's own
// message.
std::string MeasureCorner(bool toCoordinateSystem)
{
    // Points a and b give one edge, c and d the other. All are shifted so that a is zero and
    // turned so that a-b lies on the X axis; `posab` is where line c-d crosses Y 0. With c at (-8,
    // 30) and d at (-6, 60) that is -6 + (-8 + 6) * 60 / (60 - 30) = -10. Unrotating needs the
    // untouched pax and pay. The coincidence test keeps `distab` from being 0, and the parallel
    // test keeps that last divisor from being 0.
    const std::string dist = toCoordinateSystem ? "#<_Measure_CoordinateSystem-Distance>" : "#<_Measure_WorkOffset-Distance>";
    // `dist` holds a parameter name, not a number, and is spliced into the moves below. The name
    // follows the (name,...) and (dlg,...) labels here with blanks as underscores, so a label and
    // its parameter have to change together.
    std::vector<std::string> out = {
        toCoordinateSystem ? "(name,Measure CoordinateSystem, 1)" : "(name,Measure WorkOffset, 1)",
        "(dlg,Distance, 2, 30, 0.1, 200)", "", sensorCheck, "M70 (store state)", "G90 (absolute mode)",
        "G94 (units per minute mode)", "F#<_speed_probe> (probe speed)", "",
    };
    // The system's number is kept in `csnum` because the closing G10 and the message need it
    // again. Its offset and rotation are zeroed before probing, so that the old values do not
    // enter the corner that replaces them.
    if (toCoordinateSystem)
        out.insert(out.end(), { ";clear offsets, scaling and rotations", "#<csnum> = #<_coord_system_num>",
                                "G10 L2 P#<csnum> X0 Y0 R0", "G68 R0", "G50", "G52.1" });
    else
        out.push_back(";clear offset");
    // Each touch is followed by a retreat of _sensor_distXY, as the probe would otherwise slide
    // along the edge. The way to the second edge goes round the corner, X first and then Y: with a
    // distance of 30 and a retreat of 5 it leads 35 to the left and 35 up, ending 30 above the
    // first touch. On a part square to the axes the first touch must therefore lie less than 35
    // from the corner. `tmp` holds the turned X because the turned Y still needs the old one.
    const std::vector<std::string> probing = {
        "G92.1", ";store start position", "#<startx> = #<_x>", "#<starty> = #<_y>", "",
        ";probe in Y direction", "G38.2 Y+10000", "#<pax> = #<_probe_x>", "#<pay> = [#<_probe_y> + #<_sensor_sizeXY>]", "",
        ";go to second position", "G91 (incremental mode)", "G00 Y-#<_sensor_distXY>", "G00 X" + dist, "G90 (absolute mode)", "",
        ";probe in Y direction", "G38.2 Y+10000", "#<pbx> = #<_probe_x>", "#<pby> = [#<_probe_y> + #<_sensor_sizeXY>]", "",
        ";go to third position", "G91 (incremental mode)", "G00 Y-#<_sensor_distXY>", "G90(absolute mode)",
        "G53 G00 X#<pax> Y[#<pay>-#<_sensor_distXY>]", "G91 (incremental mode)",
        "G00 X-[" + dist + "+#<_sensor_distXY>]", "G00 Y[#<_sensor_distXY>+" + dist + "]", "G90 (absolute mode)", "",
        ";probe in X direction", "G38.2 X+10000", "#<pcx> = [#<_probe_x> + #<_sensor_sizeXY>]", "#<pcy> = #<_probe_y>", "",
        ";go to fourth position", "G91 (incremental mode)", "G00 X-#<_sensor_distXY>", "G00 Y" + dist, "G90 (absolute mode)", "",
        ";probe in X direction", "G38.2 X+10000", "#<pdx> = [#<_probe_x> + #<_sensor_sizeXY>]", "#<pdy> = #<_probe_y>", "",
        ";go back to safe distance", "G91 (incremental mode)", "G00 X-#<_sensor_distXY>", "G90 (absolute mode)", "",
        ";check measured points",
        "o<100> if [[[#<pax> EQ #<pbx>] AND [#<pay> EQ #<pby>]] OR [[#<pcx> EQ #<pdx>] AND [#<pcy> EQ #<pdy>]]]",
        "  (print,ERROR)", "  M2", "o<100> endif", "",
        ";Calculate and print both angles", "#<ang1> = [ATAN2[[#<pby>-#<pay>],[#<pbx>-#<pax>]]]",
        "#<ang2> = [ATAN2[[#<pdy>-#<pcy>],[#<pdx>-#<pcx>]]]", "(print,Angle1: #<ang1>, Angle2: #<ang2>)", "",
        ";translate origin", "#<pbx> = [#<pbx>-#<pax>]", "#<pby> = [#<pby>-#<pay>]", "#<pcx> = [#<pcx>-#<pax>]",
        "#<pcy> = [#<pcy>-#<pay>]", "#<pdx> = [#<pdx>-#<pax>]", "#<pdy> = [#<pdy>-#<pay>]", "",
        ";calc distance", "#<distab> = [SQRT[#<pbx>*#<pbx>+#<pby>*#<pby>]]", "",
        ";rotate", "#<cos> = [#<pbx>/#<distab>]", "#<sin> = [#<pby>/#<distab>]", "",
        "#<tmp> = [#<pcx>*#<cos>+#<pcy>*#<sin>]", "#<pcy> = [#<pcy>*#<cos>-#<pcx>*#<sin>]", "#<pcx> = #<tmp>",
        "#<tmp> = [#<pdx>*#<cos>+#<pdy>*#<sin>]", "#<pdy> = [#<pdy>*#<cos>-#<pdx>*#<sin>]", "#<pdx> = #<tmp>", "",
        ";fail if parallel", "o<100> if [#<pcy> EQ #<pdy>]", "  (print,ERROR)", "  M2", "o<100> endif", "",
        ";calc pos", "#<posab> = [#<pdx>+[#<pcx>-#<pdx>]*#<pdy>/[#<pdy>-#<pcy>]]", "",
        ";unrotate", "#<posx> = [#<pax>+#<posab>*#<cos>]", "#<posy> = [#<pay>+#<posab>*#<sin>]", "",
        "(print,Origin is at: X#<posx> Y#<posy> R#<ang1>)",
    };
    out.insert(out.end(), probing.begin(), probing.end());
    // With G10 the system is set first, so the following X and Y are already measured from the new
    // corner and along its rotation. Without it the order is reversed: the machine moves first and
    // G92 then names the place it stands on. At a distance of 5 that place becomes X-5 Y-5, which
    // puts zero on the corner.
    if (toCoordinateSystem)
        out.insert(out.end(), { "G10 L2 P#<csnum> X#<posx> Y#<posy> R#<ang1>", "",
                                ";go to corner position with safe distance", "G00 X-#<_sensor_distXY> Y-#<_sensor_distXY>" });
    else
        out.insert(out.end(), { "", ";go to corner position with safe distance",
                                "G53 G00 X[#<posx>-#<_sensor_distXY>] Y[#<posy>-#<_sensor_distXY>]",
                                "G92 X-#<_sensor_distXY> Y-#<_sensor_distXY>" });
    // F still holds the probe speed at this point, so the feed speed is set again. Only the
    // coordinate system message may use `csnum`, as the other variant never assigns it.
    out.insert(out.end(), { "", "F#<_speed_feed>",
                            toCoordinateSystem ? "(msgdlg,Coordinate system #<csnum,0> is set to X#<posx,3> Y#<posy,3> R#<ang1,1>)"
                                               : "(msgdlg,Working position is set to X0 Y0 at origin)",
                            "M70 (restore state)" });
    return Join(With(out, noSensor), true);
}

std::string MeasureCircleCenter()
{
    // The midpoint of a chord along X has the circle's centre X at whatever Y the probe started:
    // touches at -20 and 30 give 5. Moving there before probing Y makes the second chord a full
    // diameter, so `dia` would come out too small if that move were left out. The tip's size
    // shifts opposite touches by equal amounts and cancels in both midpoints.
    return Join(With({ "(name,Measure Center, 1)", sensorCheck, "M70 (store state)", "G90 (absolute mode)",
                       "G94 (units per minute mode)", "F#<_speed_probe>", "",
                       ";store start position", "#<startx> = #<_x>", "#<starty> = #<_y>", "",
                       ";probe in X- direction", "G38.2 X-10000", "#<px1> = #<_probe_x>", "",
                       ";go to start position", "G00 X#<startx>", "",
                       ";probe in X+ direction", "G38.2 X+10000", "#<px2> = #<_probe_x>", "",
                       ";calculate X center", "#<cx> = [[#<px1> + #<px2>] / 2]", "",
                       ";go to center", "G00 X#<cx>", "",
                       ";probe in Y- direction", "G38.2 Y-10000", "#<py1> = #<_probe_y>", "",
                       ";go to start position", "G00 Y#<starty>", "",
                       ";probe in Y+ direction", "G38.2 Y+10000", "#<py2> = #<_probe_y>", "",
                       ";calculate Y center", "#<cy> = [[#<py1> + #<py2>] / 2]", "",
                       ";go to center", "G00 Y#<cy>", "",
                       ";Calculate distance from start position", "#<dx> = [#<cx> - #<startx>]",
                       "#<dy> = [#<cy> - #<starty>]", "#<dia> = [#<py2>-#<py1>+#<_sensor_sizeXY>]",
                       "(print,Distance from start: X#<dx> Y#<dy>, Diameter: #<dia>)", "",
                       "F#<_speed_feed> (feed speed)", "M70 (restore state)" },
                     noSensor), true);
}

// Walks the area in rows of alternating direction, with `dir` as 1 or -1. The edge is tested after
// the touch and before the step, so the edge point itself is logged. A size X of 12 with step 5
// probes 0, 5, 10, 12 and returns over 12, 7, 2, 0; size 0 gives one point per row. Rows are not
// clamped in Y: size Y 12 gives rows at 0, 5 and 10. G92 Z0 at the first touch makes the logged
// heights relative to that point.
std::string MeasureSurface()
{
    // A step of 0 would probe one point for ever and grow the log without
    // bound, so the walk refuses it before anything moves; a size that is no
    // multiple of the step ends each row on the area's edge, not beyond it.
    return Join(With({ "(name,Measure Surface, 1)", "(dlg,Size X, 3, 40, 0, 10000)", "(dlg,Size Y, 3, 30, 0, 10000)",
                       "(dlg,Step, 3, 5, 0, 10000)", "", sensorCheck,
                       "o<step> if[#<_measure_surface-step> LE 0]", "(msgdlg,Step must be greater than 0)", "M2",
                       "o<step> endif",
                       "M70 (store state)", "G90", "G94", "F#<_speed_probe>", "",
                       "#<startx> = #<_x>", "#<starty> = #<_y>", "#<startz> = #<_z>",
                       "#<endx> = [#<startx> + #<_Measure_Surface-Size_X>]",
                       "#<endy> = [#<starty> + #<_Measure_Surface-Size_Y>]", "#<posx> = #<startx>",
                       "#<posy> = #<starty>", "#<dir>  = 1", "", "(logopen,MeasureSurface.txt)", "",
                       "G38.2 Z-10000", "G92 Z0", "", "o200 while[1]", "  o100 while[1]", "    ",
                       "    G38.2 Z-10000", "    G91", "    G00 Z#<_sensor_distZ>", "    G90", "    ",
                       "    (log,X#<_machine_x> Y#<_machine_y> Z#<_probe_work_z>)",
                       "    ;(print,LOG X#<_x> Y#<_y> Z#<_probe_work_z>)", "    ",
                       "    o150 if[[#<dir> GT 0] AND [#<posx> GE #<endx>]] ", "      o100 break", "    o150 endif", "    ",
                       "    o150 if[[#<dir> LT 0] AND [#<posx> LE #<startx>]]", "      o100 break", "    o150 endif", "    ",
                       "    #<posx> = [#<posx> + #<dir>*#<_measure_surface-step>]",
                       "    o160 if[#<posx> GT #<endx>]", "      #<posx> = #<endx>", "    o160 endif",
                       "    o160 if[#<posx> LT #<startx>]", "      #<posx> = #<startx>", "    o160 endif",
                       "    G00 X#<posx>", "    ",
                       "  o100 endwhile", "  ", "  #<posy> = [#<posy> + #<_measure_surface-step>]", "  ",
                       "  o150 if[#<posy> GT #<endy>]", "    o200 break", "  o150 endif", "  ", "  G00 Y#<posy>",
                       "  #<dir> = [-1*#<dir>]", "  ", "o200 endwhile", "(logclose)", "", "G91",
                       "G00 Z#<_sensor_distZ>", "G90", "", "F#<_speed_feed>", "M70 (restore state)" },
                     noSensor), true);
}
}

std::string ProbingText(int id)
{
    switch (id)
    {
        case C::WorkMeasure: return WorkPositionMeasure();
        case C::ToolOffsetMeasure: return ToolOffsetMeasure();
        // Both commands share the probing. The coordinate system variant also stores the measured
        // rotation, while the work offset variant shifts X and Y only and just prints the angle.
        case C::MeasureCoordSystem: return MeasureCorner(true);
        case C::MeasureWorkOffset: return MeasureCorner(false);
        case C::MeasureCircleCenter: return MeasureCircleCenter();
        case C::MeasureSurface: return MeasureSurface();
        // An id without a probing script gives an empty string, not an error.
        default: return {};
    }
}
}
