/*
 * Maps each command id to its menu path and parent id, and tells which commands start out ticked.
 * Fixed items are written as runs of consecutive ids, which are expanded once, on first use, into
 * a table indexed by id. PathOf answers the numbered families (recent files, languages, tools,
 * outputs, user-defined entries) by arithmetic and takes everything else from that table.
 * InitialTick reads the settings for the same ids. The ids are plain numbers that the dispatcher
 * also switches on, so a shifted id changes which handler a menu entry reaches.
 */
#include "command/CommandTable.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <initializer_list>
#include <vector>

namespace CommandTable
{
// Doubles as the filler for ids that no run names and as the answer for ids outside the table, so
// callers get a path in either case.
const char* const NotImplementedPath = "/Not Implemented";

namespace
{
// A run of consecutive ids under one parent. Each path is `prefix` + name, so
// the axis and number families are written once.
struct Run
{
    // Id of names[0]; the name at index n gets first + n.
    int first;
    // One parent for the whole run, so a submenu's children need a run of their own. 0 stands for
    // no parent item.
    int parent;
    // Joined to the name with nothing in between, so it must bring its own trailing slash or
    // space: "View/Show/Show " and "Grid" give "View/Show/Show Grid".
    const char* prefix;
    // Position decides the id. Inserting a name anywhere but at the end renumbers the ones after
    // it, while the dispatcher and InitialTick keep the old numbers. "Gauges" is the seventh name
    // of the run at 166, hence 172, the id InitialTick tests for it.
    std::vector<const char*> names;
};

// Shared by the six "Axis To Zero" families, each of which takes eleven ids with the next run
// starting right behind, for example 884 to 894 and then 895. A twelfth name would run into that
// next id in all six. Runs() copies this list on its first call, so that call must come after this
// file's globals are initialised.
const std::vector<const char*> axisNames = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W", "XY", "UV" };

// The one table the fixed items come from, in id order.
const std::vector<Run>& Runs()
{
    // Runs must not overlap: they are expanded in this order, and a later one would silently
    // overwrite an earlier one. Gaps are allowed. Some, such as 6 to 105 or 277 to 532, belong to
    // the families PathOf computes; others, such as 153 or 183, stay "Not Implemented". A new
    // entry can take an unused id without moving its neighbours.
    static const std::vector<Run> runs = {
        { 1, 0, "", { "@@File", "File/Close", "File/Open ...", "File/Open Last File", "File/Recent Files" } },
        { 106, 0, "File/", { "Import G-Code ...", "Import DXF ...", "Import PLT, HPGL ...", "Import Gerber ...",
                             "Import NC Drill ...", "Import CSV ...", "Export G-Code ...", "Export DXF ...",
                             "Export CSV ...", "Settings ...", "Import Settings ...", "Export Settings ...",
                             "Backup Profile ...", "Language" } },
        { 152, 0, "", { "File/Exit" } },
        { 154, 0, "", { "@@View", "View/Top View", "View/Side View", "View/Front View", "View/Perspective View",
                        "View/Zoom In", "View/Zoom Out", "View/Zoom Position", "View/Zoom Part",
                        "View/Follow Position", "View/Center Zero", "@View/Show" } },
        { 166, 165, "View/Show/Show ", { "Grid", "Axes Lines", "Axes Center", "Limits", "Extents", "Toolpath History",
                                         "Gauges", "Hoover", "Completed", "DepthTest", "Multisample", "Objects" } },
        { 178, 0, "", { "@View/Panel" } },
        { 179, 178, "View/Panel/", { "Position", "3D", "G-Code" } },
        { 182, 0, "", { "View/Reset Windows" } },
        { 184, 0, "", { "@@Program", "Program/Reload", "Program/Edit ...", "@Program/Lines" } },
        { 188, 187, "Program/Lines/", { "Next", "Next Page", "Previous", "Previous Page", "Forward", "Reverse",
                                        "Find Comment", "Find Toolchange", "Find Spindle", "Optional Block Enabled" } },
        { 198, 0, "", { "@Program/MDI" } },
        { 199, 198, "Program/MDI/", { "Select", "Show History", "Clear History" } },
        { 202, 0, "", { "@Program/Bookmarks" } },
        { 203, 202, "Program/Bookmarks/", { "Select Next", "Select Previous", "Select All", "Toggle", "Clear", "Set" } },
        { 209, 208, "Program/Bookmarks/", { "Tool Block", "Spindle Block" } },
        { 211, 0, "Program/", { "Transformation ...", "Shift ...", "Scale ...", "Rotate ...", "Mirror ...", "Points ...",
                                "Undo", "Reset", "Warp ...", "Copy XYZ->UVW", "Copy UVW->XYZ", "Swap XYZ<->UVW",
                                "Copy To Clipboard", "Paste From Clipboard" } },
        { 226, 0, "", { "@@Machine", "Machine/Emergency Stop", "Machine/Start", "Machine/Stop", "Machine/Pause",
                        "@Machine/Options" } },
        { 232, 231, "", { "Machine/Options/Single Step", "Machine/Options/Optional Pause",
                          "Machine/Options/Ignore Limits", "@Machine/Override" } },
        { 236, 235, "", { "@Machine/Override/Traverse" } },
        { 237, 236, "Machine/Override/Traverse/", { "Value", "Reset", "Increase", "Decrease" } },
        { 241, 235, "", { "@Machine/Override/Feed" } },
        { 242, 241, "Machine/Override/Feed/", { "Value", "Reset", "Increase", "Decrease", "Show" } },
        { 247, 235, "", { "@Machine/Override/Spindle" } },
        { 248, 247, "Machine/Override/Spindle/", { "Value", "Reset", "Increase", "Decrease", "Show" } },
        { 253, 0, "", { "@Machine/Advanced" } },
        { 254, 253, "", { "Machine/Advanced/Start Loop ..." } },
        { 256, 253, "Machine/Advanced/", { "Start From Selected Line", "Start From Bookmark To Bookmark",
                                           "Start From Beginning To Bookmark", "Start From Bookmark To End" } },
        { 260, 0, "Machine/", { "Mist", "Flood", "Spindle" } },
        { 263, 262, "Machine/Spindle/", { "CW", "CCW" } },
        { 265, 0, "", { "@Machine/Outputs" } },
        { 274, 0, "", { "@Machine/Tools" } },
        { 275, 274, "", { "/Machine/Tools/Active", "@Machine/Tools/Change" } },
        { 577, 274, "", { "@Machine/Tools/Select" } },
        { 878, 274, "", { "Machine/Tools/Edit Tool Table" } },
        { 879, 0, "", { "@Machine/Move" } },
        { 880, 879, "", { "Machine/Move/To Zero", "Machine/Move/To ...", "Machine/Move/To Value ...",
                          "@Machine/Move/Axis To Zero" } },
        { 884, 883, "Machine/Move/Axis To Zero/", axisNames },
        { 895, 879, "Machine/Move/", { "To G28", "To G30", "To Selected Line", "To Selected Line XY",
                                       "Position To Camera", "Camera To Position", "Camera To Selected Line XY" } },
        { 902, 0, "", { "@Machine/Absolute Position" } },
        { 903, 902, "", { "Machine/Absolute Position/To Zero", "Machine/Absolute Position/To ...",
                          "Machine/Absolute Position/To Value ...", "@Machine/Absolute Position/Axis To Zero" } },
        { 907, 906, "Machine/Absolute Position/Axis To Zero/", axisNames },
        { 918, 902, "Machine/Absolute Position/", { "To G28", "To G30", "As G28", "As G30", "Reset THC" } },
        { 923, 0, "", { "@Machine/Work Position" } },
        { 924, 923, "", { "Machine/Work Position/To Zero", "Machine/Work Position/To ...",
                          "Machine/Work Position/To Value ...", "@Machine/Work Position/Axis To Zero" } },
        { 928, 927, "Machine/Work Position/Axis To Zero/", axisNames },
        { 939, 923, "Machine/Work Position/", { "Measure", "Selected Line", "Selected Line XY", "Camera XY" } },
        { 943, 0, "", { "@Machine/Work Offset" } },
        { 944, 943, "", { "Machine/Work Offset/To Zero", "Machine/Work Offset/To ...",
                          "Machine/Work Offset/To Value ...", "@Machine/Work Offset/Axis To Zero" } },
        { 948, 947, "Machine/Work Offset/Axis To Zero/", axisNames },
        { 959, 0, "", { "@Machine/Tool Offset" } },
        { 960, 959, "", { "Machine/Tool Offset/To Zero", "Machine/Tool Offset/To ...",
                          "Machine/Tool Offset/To Value ...", "@Machine/Tool Offset/Axis To Zero" } },
        { 964, 963, "Machine/Tool Offset/Axis To Zero/", axisNames },
        { 975, 959, "Machine/Tool Offset/", { "From Tool Table", "Measure" } },
        { 977, 0, "", { "@Machine/Coordinate System" } },
        { 978, 977, "", { "Machine/Coordinate System/Active", "@Machine/Coordinate System/Select" } },
        { 980, 979, "Machine/Coordinate System/Select/", { "1", "2", "3", "4", "5", "6", "7", "8", "9" } },
        { 989, 977, "", { "Machine/Coordinate System/To Zero", "Machine/Coordinate System/To ...",
                          "Machine/Coordinate System/To Value ...", "@Machine/Coordinate System/Axis To Zero" } },
        { 993, 992, "Machine/Coordinate System/Axis To Zero/", axisNames },
        { 1004, 0, "Machine/", { "Home", "Measure" } },
        { 1006, 1005, "Machine/Measure/", { "Measure Coordinate System", "Measure Work Offset",
                                            "Measure Circle Center", "Measure Surface" } },
        { 1010, 0, "", { "Machine/Camera" } },
        { 1011, 1010, "", { "Machine/Camera/Show", "@Machine/Camera/Set Offset" } },
        { 1013, 1012, "Machine/Camera/Set Offset/", { "Mark", "Read 1", "Read 2", "Set Offset ...", "Set Offset",
                                                      "Calibrate Scale" } },
        { 1019, 0, "", { "@Machine/User Defined" } },
        { 1120, 1019, "", { "Machine/User Defined/Reload" } },
        { 1121, 0, "", { "@Machine/Controller" } },
        { 1122, 1121, "Machine/Controller/", { "Reconnect", "Reset", "Firmware Update", "@Machine/Controller/Advanced" } },
        { 1126, 1125, "Machine/Controller/Advanced/", { "Set Parameters", "Check Memory", "Revert to V1",
                                                        "Revert to V2" } },
        { 1130, 1121, "Machine/Controller/Advanced/", { "Set Serial Number", "Program Batch" } },
        { 1133, 0, "", { "@@Help", "Help/User Manual ...", "Help/G-Code Manual ..." } },
        { 1139, 0, "Help/", { "Check For Updates", "Show Log ...", "About ..." } },
        { 1143, 0, "", { "@@Jog" } },
        { 1144, 0, "Jog Axis ", { "X-", "X+", "Y-", "Y+", "Z-", "Z+", "A-", "A+", "B-", "B+", "C-", "C+",
                                  "U-", "U+", "V-", "V+", "W-", "W+" } },
        { 1162, 0, "Jog Axis ", { "X-Y-", "X-Y+", "X+Y-", "X+Y+", "U-V-", "U-V+", "U+V-", "U+V+" } },
        { 1170, 0, "Jog Axis ", { "X- Step", "X+ Step", "Y- Step", "Y+ Step", "Z- Step", "Z+ Step", "A- Step",
                                  "A+ Step", "B- Step", "B+ Step", "C- Step", "C+ Step", "U- Step", "U+ Step",
                                  "V- Step", "V+ Step", "W- Step", "W+ Step" } },
        { 1188, 0, "Jog Axis ", { "X-Y- Step", "X-Y+ Step", "X+Y- Step", "X+Y+ Step", "U-V- Step", "U-V+ Step",
                                  "U+V- Step", "U+V+ Step" } },
        { 1196, 0, "", { "Set Jog Speed", "Increase Jog Speed", "Decrease Jog Speed" } },
        { 1201, 0, "", { "Debug/Test" } },
    };
    return runs;
}

// Every id's fixed place, built once from the runs.
const std::vector<Place>& FixedPlaces()
{
    // The initialiser runs once, on the first call; after that the table is constant and can be
    // read by reference without a lock.
    static const std::vector<Place> places = [] {
        // Every slot starts as the filler, so an id left out of the runs still has a valid path
        // and parent 0.
        std::vector<Place> all((size_t) Count, Place { NotImplementedPath, 0 });
        for (const Run& run : Runs())
        {
            int id = run.first;
            // The id advances once per name, whichever way the path is formed. In the run at 1122,
            // "Reset" becomes "Machine/Controller/Reset" at 1123, and
            // "@Machine/Controller/Advanced" goes in unchanged at 1125.
            for (const char* name : run.names)
            {
                // A name that is itself a menu header or hidden entry carries
                // its own full path.
                const bool ownPath = name[0] == '@' || name[0] == '/';
                // The index is not checked, so the last id of every run has to stay below Count.
                all[(size_t) id++] = Place { ownPath ? juce::String(name) : juce::String(run.prefix) + name, run.parent };
            }
        }
        return all;
    }();
    return places;
}
}

// The computed families are tested before the table, because their slots there hold only the
// filler. The recent file and language texts depend on the arguments, so a path has to be asked
// for again when those lists change.
Place PathOf(int id, const juce::StringArray& recentFiles, const TranslationTable* languages)
{
    if (id >= 6 && id <= 105)
    {
        // Index into the list, counted from 0, while the placeholder counts from 1. With three
        // recent files, id 8 shows the third one, and id 9 (index 3) becomes "Recent4".
        const int i = id - 6;
        if (i < recentFiles.size()) return { "/" + recentFiles[i], 5 };
        return { "/File/Recent Files/Recent" + juce::String(id - 5), 5 };
    }
    if (id >= 120 && id <= 151)
    {
        const int i = id - 120;
        // No table, an index past its end and a null entry all end in the numbered placeholder, so
        // each of the 32 ids keeps a distinct path.
        const TranslationTable::Language* language =
            languages != nullptr && i < languages->GetLanguageCount() ? languages->GetLanguageName(i) : nullptr;
        if (language != nullptr) return { "/" + language->name, 119 };
        return { "/File/Language_ID" + juce::String(id - 119), 119 };
    }
    // 256 tools, numbered from 1: id 277 is tool 1 and id 532 is tool 256. Parent 276 is the
    // "Change" header from the runs.
    if (id >= 277 && id <= 532) return { "Machine/Tools/Change_Tool" + juce::String(id - 276), 276 };
    if (id >= 578 && id <= 833) return { "Machine/Tools/Select_Tool" + juce::String(id - 577), 577 };
    // The text counts from 1 but the dispatcher passes id - 1020, so "UD1" runs script index 0.
    if (id >= 1020 && id <= 1119) return { "Machine/UserDefined_UD" + juce::String(id - 1019), 1019 };
    if (id >= 266 && id <= 273) return { "Machine/Outputs/Output " + juce::String(id - 265), 265 };
    // Keeps the lookup below inside the table. Count - 1 is turned away as well, so the highest
    // named id must be at most Count - 2 to be found.
    if (id < 0 || id >= Count - 1) return { NotImplementedPath, 0 };
    return FixedPlaces()[(size_t) id];
}

// Reads the settings as they are at the moment of the call and changes nothing. The case numbers
// have to match the positions in Runs(): a new ticked option needs both its name there and a case
// here.
bool InitialTick(int id, const SettingsData& s)
{
    switch (id)
    {
        case 163: return s.displayFollowPosition != 0;
        case 166: return s.displayGrid != 0;
        case 167: return s.displayAxesLines != 0;
        case 168: return s.displayAxesCenter != 0;
        case 169: return s.displayLimits != 0;
        case 170: return s.displayExtents != 0;
        case 171: return s.displayToolpathHistory != 0;
        // Tested with "greater than zero", unlike the plain flags around it: a negative value
        // leaves the item unticked.
        case 172: return s.displayGauges > 0;
        case 173: return s.displayHoover != 0;
        case 174: return s.displayCompleted != 0;
        case 175: return s.displayDepthTest != 0;
        case 176: return s.displayMultisample != 0;
        case 177: return s.displayObjects != 0;
        case 179: return s.displayPanelPos != 0;
        case 180: return s.displayPanel3D != 0;
        case 181: return s.displayPanelGCode != 0;
        // The tenth name of the run at 188, "Optional Block Enabled"; the other nine have no tick
        // of their own.
        case 197: return s.gcodeOptionalBlock != 0;
        case 232: return s.singleStepEnabled != 0;
        case 233: return s.pauseOptionalEnabled != 0;
        // As with the gauges, only a positive value ticks this item.
        case 234: return s.ignoreLimits > 0;
        // Plain actions, headers and unknown ids start unticked, so any id may be passed in.
        default: return false;
    }
}
}
