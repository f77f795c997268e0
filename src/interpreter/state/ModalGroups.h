#pragma once
// The modal groups of the G and M codes: the slots of the parsed line
// (LineBlock::gCodes, LineBlock::mCodes) and the groups of the code tables
// (GCodeTables.h). Two codes of one group on a line conflict; the executor
// runs the groups in a fixed order, whatever their order on the line.

enum GCodeGroup : int
{
    GGroupNonModal = 0,         // G4, G9, G10, G28.1, G30.1, G53
    GGroupMotion = 1,           // moves, probing, cycles, G80
    GGroupUnits = 2,            // G20, G21, G70, G71
    GGroupPlane = 3,            // G17, G18, G19
    GGroupDistance = 4,         // G90, G91
    GGroupDistanceIJK = 5,      // G90.1, G91.1
    GGroupDistanceABC = 6,      // G90.2, G91.2
    GGroupPolar = 7,            // G15, G16
    GGroupCycleReturn = 8,      // G98, G99
    GGroupFeedMode = 9,         // G93, G94, G95
    GGroupSpindleMode = 10,     // G96, G97
    GGroupCoordSystem = 11,     // G54 .. G59.3
    GGroupToolOffset = 12,      // G43, G43.1, G44, G44.1, G49
    GGroupLatheMode = 13,       // G7, G8
    GGroupWorkOffset = 14,      // G92, G92.1
    GGroupAxisOffset = 15,      // G52, G52.1
    GGroupScale = 16,           // G50, G51
    GGroupRotation = 17,        // G68, G69
    GGroupToolCompensation = 18,// G40, G41, G41.1, G42, G42.1
    GGroupBlend = 19,           // G61, G61.1, G64
    GGroupMacroCall = 20,       // G65
};

/// The modal groups of the M codes, as GCodeGroup for LineBlock::mCodes.
enum MCodeGroup : int
{
    MGroupEnable = 0,           // M48 .. M57: overrides and switches
    MGroupModalState = 1,       // M70 .. M73: save and restore the modal state
    MGroupProgramFlow = 2,      // M0, M1, M2, M30, M98, M99
    MGroupTool = 3,             // M6, M61
    MGroupSpindle = 4,          // M3, M4, M5
    MGroupCoolantOff = 5,       // M9
    MGroupMist = 6,             // M7, M17
    MGroupFlood = 7,            // M8, M18
    MGroupInputOutput = 8,      // M59, M62 .. M69
    MGroupUser = 9,             // codes the table does not know (M100 and above): a script's or refused
};

constexpr int GCodeGroupCount = GGroupMacroCall + 1;
constexpr int MCodeGroupCount = MGroupUser + 1;
