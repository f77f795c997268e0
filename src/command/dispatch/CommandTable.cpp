/*
 * Gives each command id its menu path and parent, and decides which items start ticked. The fixed
 * entries are written as runs of names under consecutive ids; on first use the runs are spread
 * into one vector indexed by id, which stays unchanged from then on. PathOf first tests the id
 * against the numbered families (recent files, languages, tools, user-defined commands, outputs),
 * whose paths it builds at each call, and turns to the vector for the rest. InitialTick uses
 * neither the runs nor the vector and reads just the settings record it is given.
 */
#include "command/dispatch/CommandTable.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <initializer_list>
#include <vector>

namespace CommandTable
{
namespace C = CommandId;

// The leading "/" makes an item with this path count as hidden (CommandItem::IsHidden). Ids that
// no run names keep it, so the numbering may have gaps without a special case in the lookup.
const char* const NotImplementedPath = "/Not Implemented";

namespace
{
// A run of consecutive ids under one parent. Each path is `prefix` + name, so
// the axis and number families are written once.
struct Run
{
    // Id of names[0]; names[i] gets first + i. A name inserted in the middle of a run shifts the
    // id of each one after it, and ids must stay as they are, so a jump in the numbering needs a
    // new run.
    int first;
    // Given to every name in the run, so neighbours with different parents need separate runs even
    // when their ids follow on. It is not worked out from the path: "File/Close" names a menu in
    // its path but has parent 0.
    int parent;
    // Joined to the name as it stands, with no separator added, so a "/" or space must be part of
    // it: "View/Show/Show " and "Grid" give "View/Show/Show Grid". It is independent of the
    // parent: "Tool Block" has the path "Program/Bookmarks/Tool Block" while its parent is
    // BookmarkSetMenu.
    const char* prefix;
    // Plain pointers, not copies, so they must point to text that lives as long as the program, as
    // string literals do. None may be null, because FixedPlaces reads the first character of each.
    std::vector<const char*> names;
};

// Shared by the six "Axis To Zero" families. The position is the offset from the family's first
// id: X is +0, XY is +9, UV is +10. A change in order or length therefore moves ids in all six at
// once. Runs() copies this vector on its first call, so that call must not happen before this
// file's globals are initialized.
const std::vector<const char*> axisNames = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W", "XY", "UV" };

// The one table the fixed items come from, in id order.
const std::vector<Run>& Runs()
{
    // Built on the first call and constant afterwards. Runs must not overlap: FixedPlaces writes
    // them in this order, so a later run would silently replace the entries of an earlier one.
    static const std::vector<Run> runs = {
        { C::FileMenu, 0, "", { "@@File", "File/Close", "File/Open ...", "File/Open Last File", "File/Recent Files" } },
        { C::ImportGCode, 0, "File/", { "Import G-Code ...", "Import DXF ...", "Import PLT, HPGL ...",
                                        "Import Gerber ...", "Import NC Drill ...", "Import CSV ...",
                                        "Export G-Code ...", "Export DXF ...", "Export CSV ...", "Settings ...",
                                        "Import Settings ...", "Export Settings ...", "Backup Profile ...",
                                        "Language" } },
        { C::FileExit, 0, "", { "File/Exit" } },
        { C::ViewMenu, 0, "", { "@@View", "View/Top View", "View/Side View", "View/Front View",
                                "View/Perspective View", "View/Zoom In", "View/Zoom Out", "View/Zoom Position",
                                "View/Zoom Part", "View/Follow Position", "View/Center Zero", "@View/Show" } },
        { C::ShowGrid, C::ShowMenu, "View/Show/Show ", { "Grid", "Axes Lines", "Axes Center", "Limits", "Extents",
                                                         "Toolpath History", "Gauges", "Hoover", "Completed",
                                                         "DepthTest", "Multisample", "Objects" } },
        { C::PanelMenu, 0, "", { "@View/Panel" } },
        { C::PanelPosition, C::PanelMenu, "View/Panel/", { "Position", "3D", "G-Code" } },
        { C::ViewResetWindows, 0, "", { "View/Reset Windows" } },
        { C::ProgramMenu, 0, "", { "@@Program", "Program/Reload", "Program/Edit ...", "@Program/Lines" } },
        { C::LinesNext, C::LinesMenu, "Program/Lines/", { "Next", "Next Page", "Previous", "Previous Page", "Forward",
                                                          "Reverse", "Find Comment", "Find Toolchange",
                                                          "Find Spindle", "Optional Block Enabled" } },
        { C::MdiMenu, 0, "", { "@Program/MDI" } },
        { C::MdiSelect, C::MdiMenu, "Program/MDI/", { "Select", "Show History", "Clear History" } },
        { C::BookmarksMenu, 0, "", { "@Program/Bookmarks" } },
        { C::BookmarkNext, C::BookmarksMenu, "Program/Bookmarks/", { "Select Next", "Select Previous", "Select All",
                                                                     "Toggle", "Clear", "Set" } },
        { C::BookmarkToolBlock, C::BookmarkSetMenu, "Program/Bookmarks/", { "Tool Block", "Spindle Block" } },
        { C::Transformation, 0, "Program/", { "Transformation ...", "Shift ...", "Scale ...", "Rotate ...",
                                              "Mirror ...", "Points ...", "Undo", "Reset", "Warp ...",
                                              "Copy XYZ->UVW", "Copy UVW->XYZ", "Swap XYZ<->UVW", "Copy To Clipboard",
                                              "Paste From Clipboard" } },
        { C::MachineMenu, 0, "", { "@@Machine", "Machine/Emergency Stop", "Machine/Start", "Machine/Stop",
                                   "Machine/Pause", "@Machine/Options" } },
        { C::SingleStep, C::MachineOptions, "", { "Machine/Options/Single Step", "Machine/Options/Optional Pause",
                                                  "Machine/Options/Ignore Limits", "@Machine/Override" } },
        { C::TraverseMenu, C::OverrideMenu, "", { "@Machine/Override/Traverse" } },
        { C::TraverseValue, C::TraverseMenu, "Machine/Override/Traverse/", { "Value", "Reset", "Increase",
                                                                             "Decrease" } },
        { C::FeedMenu, C::OverrideMenu, "", { "@Machine/Override/Feed" } },
        { C::FeedValue, C::FeedMenu, "Machine/Override/Feed/", { "Value", "Reset", "Increase", "Decrease", "Show" } },
        { C::SpindleOverrideMenu, C::OverrideMenu, "", { "@Machine/Override/Spindle" } },
        { C::SpindleOverrideValue, C::SpindleOverrideMenu, "Machine/Override/Spindle/", { "Value", "Reset",
                                                                                          "Increase", "Decrease",
                                                                                          "Show" } },
        { C::MachineAdvanced, 0, "", { "@Machine/Advanced" } },
        { C::StartLoop, C::MachineAdvanced, "", { "Machine/Advanced/Start Loop ..." } },
        { C::StartFromSelected, C::MachineAdvanced, "Machine/Advanced/", { "Start From Selected Line",
                                                                           "Start From Bookmark To Bookmark",
                                                                           "Start From Beginning To Bookmark",
                                                                           "Start From Bookmark To End" } },
        { C::Mist, 0, "Machine/", { "Mist", "Flood", "Spindle" } },
        { C::SpindleCW, C::Spindle, "Machine/Spindle/", { "CW", "CCW" } },
        { C::OutputsMenu, 0, "", { "@Machine/Outputs" } },
        { C::ToolsMenu, 0, "", { "@Machine/Tools" } },
        { C::ToolActive, C::ToolsMenu, "", { "/Machine/Tools/Active", "@Machine/Tools/Change" } },
        { C::ToolSelectMenu, C::ToolsMenu, "", { "@Machine/Tools/Select" } },
        { C::EditToolTable, C::ToolsMenu, "", { "Machine/Tools/Edit Tool Table" } },
        { C::MoveMenu, 0, "", { "@Machine/Move" } },
        { C::MoveToZero, C::MoveMenu, "", { "Machine/Move/To Zero", "Machine/Move/To ...",
                                            "Machine/Move/To Value ...", "@Machine/Move/Axis To Zero" } },
        { C::MoveAxisToZeroFirst, C::MoveAxisToZero, "Machine/Move/Axis To Zero/", axisNames },
        { C::MoveToG28, C::MoveMenu, "Machine/Move/", { "To G28", "To G30", "To Selected Line", "To Selected Line XY",
                                                        "Position To Camera", "Camera To Position",
                                                        "Camera To Selected Line XY" } },
        { C::AbsoluteMenu, 0, "", { "@Machine/Absolute Position" } },
        { C::AbsoluteToZero, C::AbsoluteMenu, "", { "Machine/Absolute Position/To Zero",
                                                    "Machine/Absolute Position/To ...",
                                                    "Machine/Absolute Position/To Value ...",
                                                    "@Machine/Absolute Position/Axis To Zero" } },
        { C::AbsoluteAxisToZeroFirst, C::AbsoluteAxisToZero, "Machine/Absolute Position/Axis To Zero/", axisNames },
        { C::AbsoluteToG28, C::AbsoluteMenu, "Machine/Absolute Position/", { "To G28", "To G30", "As G28", "As G30",
                                                                             "Reset THC" } },
        { C::WorkMenu, 0, "", { "@Machine/Work Position" } },
        { C::WorkToZero, C::WorkMenu, "", { "Machine/Work Position/To Zero", "Machine/Work Position/To ...",
                                            "Machine/Work Position/To Value ...",
                                            "@Machine/Work Position/Axis To Zero" } },
        { C::WorkAxisToZeroFirst, C::WorkAxisToZero, "Machine/Work Position/Axis To Zero/", axisNames },
        { C::WorkMeasure, C::WorkMenu, "Machine/Work Position/", { "Measure", "Selected Line", "Selected Line XY",
                                                                   "Camera XY" } },
        { C::OffsetMenu, 0, "", { "@Machine/Work Offset" } },
        { C::OffsetToZero, C::OffsetMenu, "", { "Machine/Work Offset/To Zero", "Machine/Work Offset/To ...",
                                                "Machine/Work Offset/To Value ...",
                                                "@Machine/Work Offset/Axis To Zero" } },
        { C::OffsetAxisToZeroFirst, C::OffsetAxisToZero, "Machine/Work Offset/Axis To Zero/", axisNames },
        { C::ToolOffsetMenu, 0, "", { "@Machine/Tool Offset" } },
        { C::ToolOffsetToZero, C::ToolOffsetMenu, "", { "Machine/Tool Offset/To Zero", "Machine/Tool Offset/To ...",
                                                        "Machine/Tool Offset/To Value ...",
                                                        "@Machine/Tool Offset/Axis To Zero" } },
        { C::ToolOffsetAxisToZeroFirst, C::ToolOffsetAxisToZero, "Machine/Tool Offset/Axis To Zero/", axisNames },
        { C::ToolOffsetFromTable, C::ToolOffsetMenu, "Machine/Tool Offset/", { "From Tool Table", "Measure" } },
        { C::CoordSystemMenu, 0, "", { "@Machine/Coordinate System" } },
        { C::CoordSystemActive, C::CoordSystemMenu, "", { "Machine/Coordinate System/Active",
                                                          "@Machine/Coordinate System/Select" } },
        { C::CoordSystemSelectFirst, C::CoordSystemSelectMenu, "Machine/Coordinate System/Select/", { "1", "2", "3",
                                                                                                      "4", "5", "6",
                                                                                                      "7", "8", "9" } },
        { C::CoordSystemToZero, C::CoordSystemMenu, "", { "Machine/Coordinate System/To Zero",
                                                          "Machine/Coordinate System/To ...",
                                                          "Machine/Coordinate System/To Value ...",
                                                          "@Machine/Coordinate System/Axis To Zero" } },
        { C::CoordSystemAxisToZeroFirst, C::CoordSystemAxisToZero, "Machine/Coordinate System/Axis To Zero/",
          axisNames },
        { C::Home, 0, "Machine/", { "Home", "Measure" } },
        { C::MeasureCoordSystem, C::MeasureMenu, "Machine/Measure/", { "Measure Coordinate System",
                                                                       "Measure Work Offset", "Measure Circle Center",
                                                                       "Measure Surface" } },
        { C::CameraMenu, 0, "", { "Machine/Camera" } },
        { C::CameraShow, C::CameraMenu, "", { "Machine/Camera/Show", "@Machine/Camera/Set Offset" } },
        { C::CameraMark, C::CameraSetOffsetMenu, "Machine/Camera/Set Offset/", { "Mark", "Read 1", "Read 2",
                                                                                 "Set Offset ...", "Set Offset",
                                                                                 "Calibrate Scale" } },
        { C::UserDefinedMenu, 0, "", { "@Machine/User Defined" } },
        { C::UserDefinedReload, C::UserDefinedMenu, "", { "Machine/User Defined/Reload" } },
        { C::ControllerMenu, 0, "", { "@Machine/Controller" } },
        { C::ControllerReconnect, C::ControllerMenu, "Machine/Controller/", { "Reconnect", "Reset", "Firmware Update",
                                                                              "@Machine/Controller/Advanced" } },
        { C::ControllerSetParameters, C::ControllerAdvanced, "Machine/Controller/Advanced/", { "Set Parameters",
                                                                                               "Check Memory",
                                                                                               "Revert to V1",
                                                                                               "Revert to V2" } },
        { C::ControllerSetSerial, C::ControllerMenu, "Machine/Controller/Advanced/", { "Set Serial Number",
                                                                                       "Program Batch" } },
        { C::HelpMenu, 0, "", { "@@Help", "Help/User Manual ...", "Help/G-Code Manual ..." } },
        { C::HelpCheckForUpdates, 0, "Help/", { "Check For Updates", "Show Log ...", "About ..." } },
        { C::JogMenu, 0, "", { "@@Jog" } },
        { C::JogAxisFirst, 0, "Jog Axis ", { "X-", "X+", "Y-", "Y+", "Z-", "Z+", "A-", "A+", "B-", "B+", "C-", "C+",
                                             "U-", "U+", "V-", "V+", "W-", "W+" } },
        { C::JogDiagonalFirst, 0, "Jog Axis ", { "X-Y-", "X-Y+", "X+Y-", "X+Y+", "U-V-", "U-V+", "U+V-", "U+V+" } },
        { C::JogStepFirst, 0, "Jog Axis ", { "X- Step", "X+ Step", "Y- Step", "Y+ Step", "Z- Step", "Z+ Step",
                                             "A- Step", "A+ Step", "B- Step", "B+ Step", "C- Step", "C+ Step",
                                             "U- Step", "U+ Step", "V- Step", "V+ Step", "W- Step", "W+ Step" } },
        { C::JogDiagonalStepFirst, 0, "Jog Axis ", { "X-Y- Step", "X-Y+ Step", "X+Y- Step", "X+Y+ Step", "U-V- Step",
                                                     "U-V+ Step", "U+V- Step", "U+V+ Step" } },
        { C::JogSpeedValue, 0, "", { "Set Jog Speed", "Increase Jog Speed", "Decrease Jog Speed" } },
        { C::DebugTest, 0, "", { "Debug/Test" } },
    };
    return runs;
}

// Every id's fixed place, built once from the runs.
const std::vector<Place>& FixedPlaces()
{
    // The lambda runs once, on the first call. C++ guarantees that other threads arriving
    // meanwhile wait until the vector is complete, which lets PathOf be called from any thread
    // without a lock.
    static const std::vector<Place> places = [] {
        // Every slot starts as the placeholder with parent 0, so whatever the runs leave out
        // already has a valid answer.
        std::vector<Place> all((size_t) Count, Place { NotImplementedPath, 0 });
        for (const Run& run : Runs())
        {
            // Counts on through the run, one id for each name. The index is not checked, so first
            // plus the number of names must not exceed Count.
            int id = run.first;
            for (const char* name : run.names)
            {
                // A name that is itself a menu header or hidden entry carries
                // its own full path.
                const bool ownPath = name[0] == '@' || name[0] == '/';
                // In the run with prefix "Machine/Controller/", "Reconnect" becomes
                // "Machine/Controller/Reconnect" at first + 0, while
                // "@Machine/Controller/Advanced" at first + 3 is taken unchanged. With the prefix
                // in front, its "@" would no longer lead the path and its menu depth would be
                // lost. The parent is the run's in both cases.
                all[(size_t) id++] = Place { ownPath ? juce::String(name) : juce::String(run.prefix) + name, run.parent };
            }
        }
        return all;
    }();
    return places;
}
}

// The family ranges are tested before the table, so they win over anything a run might hold for
// the same id. The result is a fresh copy, and for recent files and languages it depends on the
// lists passed in: the same id can give another path once those lists change.
Place PathOf(int id, const juce::StringArray& recentFiles, const TranslationTable* languages)
{
    // Both ends belong to the range, here and in the family tests below.
    if (id >= C::RecentFirst && id <= C::RecentLast)
    {
        // Zero-based position in the list: id 6 is entry 0, id 105 is entry 99.
        const int i = id - C::RecentFirst;
        // The "/" marks the entry as hidden, and the rest is the file name as stored. With two
        // recent files, ids 6 and 7 return here and id 8 (i = 2) falls through to the numbered
        // path.
        if (i < recentFiles.size()) return { "/" + recentFiles[i], C::RecentMenu };
        // An unused slot still gets a path of its own, because the number differs for each id. It
        // is the distance from the menu's id, not the list index i.
        return { "/File/Recent Files/Recent" + juce::String(id - C::RecentMenu), C::RecentMenu };
    }
    if (id >= C::LanguageFirst && id <= C::LanguageLast)
    {
        // Zero-based as well: id 120 is language 0 and id 151 is language 31.
        const int i = id - C::LanguageFirst;
        // The null test has to come first, since a caller without languages passes null. The index
        // is compared with the count before the lookup, so a slot beyond the loaded languages ends
        // up as null here.
        const TranslationTable::Language* language =
            languages != nullptr && i < languages->GetLanguageCount() ? languages->GetLanguageName(i) : nullptr;
        // Tested again because the lookup itself returns a pointer. A null from either source
        // leads to the numbered path below.
        if (language != nullptr) return { "/" + language->name, C::LanguageMenu };
        return { "/File/Language_ID" + juce::String(id - C::LanguageMenu), C::LanguageMenu };
    }
    // This family and the three after it need no list: the path is a fixed text plus the distance
    // from the menu's id, so ToolChangeMenu + 3 gives "Machine/Tools/Change_Tool3". They have no
    // leading "/", so unlike recent files and languages they are not hidden.
    if (id >= C::ToolChangeFirst && id <= C::ToolChangeLast)
        return { "Machine/Tools/Change_Tool" + juce::String(id - C::ToolChangeMenu), C::ToolChangeMenu };
    if (id >= C::ToolSelectFirst && id <= C::ToolSelectLast)
        return { "Machine/Tools/Select_Tool" + juce::String(id - C::ToolSelectMenu), C::ToolSelectMenu };
    if (id >= C::UserDefinedFirst && id <= C::UserDefinedLast)
        return { "Machine/UserDefined_UD" + juce::String(id - C::UserDefinedMenu), C::UserDefinedMenu };
    // The space before the number is part of the path. Key bindings are kept by full path, so a
    // change in this spelling would cut stored bindings off from their commands.
    if (id >= C::OutputFirst && id <= C::OutputLast)
        return { "Machine/Outputs/Output " + juce::String(id - C::OutputsMenu), C::OutputsMenu };
    // Must stand before the cast below, which would turn a negative id into a huge index. LastId,
    // equal to Count - 1, is also answered here without a look at the table.
    if (id < 0 || id >= Count - 1) return { NotImplementedPath, 0 };
    return FixedPlaces()[(size_t) id];
}

// Gives only the starting state; nothing is written back to the settings or to an item. A new item
// whose tick is kept in the settings needs its own case here, or it starts unticked.
bool InitialTick(int id, const SettingsData& s)
{
    switch (id)
    {
        // In the cases that compare with != 0, any nonzero value ticks the item, a negative one
        // included.
        case C::ViewFollowPosition: return s.displayFollowPosition != 0;
        case C::ShowGrid: return s.displayGrid != 0;
        case C::ShowAxesLines: return s.displayAxesLines != 0;
        case C::ShowAxesCenter: return s.displayAxesCenter != 0;
        case C::ShowLimits: return s.displayLimits != 0;
        case C::ShowExtents: return s.displayExtents != 0;
        case C::ShowToolpathHistory: return s.displayToolpathHistory != 0;
        // Compared with > 0, unlike its neighbours: a value of -1 would leave this item unticked,
        // while the same value in displayGrid would tick "Show Grid".
        case C::ShowGauges: return s.displayGauges > 0;
        case C::ShowHoover: return s.displayHoover != 0;
        case C::ShowCompleted: return s.displayCompleted != 0;
        case C::ShowDepthTest: return s.displayDepthTest != 0;
        case C::ShowMultisample: return s.displayMultisample != 0;
        case C::ShowObjects: return s.displayObjects != 0;
        case C::PanelPosition: return s.displayPanelPos != 0;
        case C::Panel3D: return s.displayPanel3D != 0;
        case C::PanelGCode: return s.displayPanelGCode != 0;
        case C::OptionalBlock: return s.gcodeOptionalBlock != 0;
        case C::SingleStep: return s.singleStepEnabled != 0;
        case C::OptionalPause: return s.pauseOptionalEnabled != 0;
        // Also > 0, so a negative setting starts with the limits respected, that is, with the item
        // unticked.
        case C::IgnoreLimits: return s.ignoreLimits > 0;
        // Covers commands without a stored state as well as ids outside the table, so callers can
        // pass any number.
        default: return false;
    }
}
}
