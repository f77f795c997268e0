/*
 * Holds the G and M code definitions and finds them by number without searching. InitCodeTables
 * fills two index arrays that map a code to its row, and FindGCode and FindMCode read a definition
 * through them. It must run before the first lookup: until then the index arrays are zero, so
 * every code in range would be answered with row 0. The arrays are shared and written without a
 * lock, so the filling has to be complete before other threads look codes up.
 */
#include "interpreter/reader/GCodeTables.h"
#include <cstdio>

// The first column is the G number times ten, so 381 is G38.1 and 540 is G54. Rows may stand in
// any order, as 121 after 130 shows, because lookups go through the index. Each code must lie in
// 0..999 and appear once, since a second row with the same code would take over the index entry.
// Codes that select alternatives of one setting carry the same second number: G17, G18 and G19 all
// have 3.
const GCodeDefinition GCodeDefinitionTable[GCodeDefinitionCount] = {
    { 0, 1, "XYZABCUVW@^", "", "Motion - Rapid Move" },
    { 10, 1, "XYZABCUVW@^", "", "Motion - Linear Feed Move" },
    { 20, 1, "XYZABCUVW@^IJKRP", "", "Motion - Arc Feed CW Move" },
    { 30, 1, "XYZABCUVW@^IJKRP", "", "Motion - Arc Feed CCW Move" },
    { 40, 0, "P", "P", "Dwell" },
    { 50, 1, "XYZIJKPQR", "", "Motion - Cubic Spline" },
    { 51, 1, "XYZIJK", "", "Motion - Quadratic Spline" },
    { 52, 1, "XYZPL", "", "Motion - NURBS Block" },
    { 53, 1, "", "", "Motion - NURBS Block End" },
    { 70, 13, "", "", "Lathe Mode - Diameter" },
    { 80, 13, "", "", "Lathe Mode - Radius" },
    { 90, 0, "", "", "Stop & Sync" },
    { 100, 0, "LPXYZABCUVWRDEFIJK", "L", "Settings" },
    { 120, 1, "IJPQH", "", "Motion - Circle CW" },
    { 130, 1, "IJPQH", "", "Motion - Circle CCW" },
    { 121, 1, "XYZRDPIKEH", "", "Motion - Pocket CW" },
    { 131, 1, "XYZRDPIKEH", "", "Motion - Pocket CCW" },
    { 150, 7, "", "", "Polar Coordinates - Cancel" },
    { 160, 7, "", "", "Polar Coordinates - Enable" },
    { 170, 3, "", "", "Plane XY" },
    { 180, 3, "", "", "Plane ZX" },
    { 190, 3, "", "", "Plane YZ" },
    { 200, 2, "", "", "Units - Inches" },
    { 700, 2, "", "", "Units - Inches" },
    { 210, 2, "", "", "Units - Millimeters" },
    { 710, 2, "", "", "Units - Millimeters" },
    { 280, 1, "XYZABCUVW", "", "Home - Go To" },
    { 281, 0, "", "", "Home - Set" },
    { 300, 1, "XYZABCUVW", "", "Home - Go To" },
    { 301, 0, "", "", "Home - Set" },
    { 310, 1, "XYZABCUVWP", "*", "Probe" },
    { 320, 1, "XYZK", "*F", "Threading" },
    { 330, 1, "XYZK", "*K", "Spindle Synchronized Motion" },
    { 331, 1, "XYZK", "*K", "Rigid Tapping" },
    { 381, 1, "XYZABCUVW", "*", "Probe" },
    { 382, 1, "XYZABCUVW", "*", "Probe" },
    { 383, 1, "XYZABCUVW", "*", "Probe" },
    { 384, 1, "XYZABCUVW", "*", "Probe" },
    { 385, 1, "XYZABCUVW", "*", "Probe" },
    { 400, 18, "", "", "Tool Compensation - Cancel" },
    { 410, 18, "D", "", "Tool Compensation - Left" },
    { 411, 18, "D", "D", "Tool Compensation - Dynamic Left" },
    { 420, 18, "D", "", "Tool Compensation - Right" },
    { 421, 18, "D", "D", "Tool Compensation - Dynamic Right" },
    { 430, 12, "H", "", "Tool Offset - Enable+" },
    { 431, 12, "XYZABCUVW", "*", "Tool Offset - Dynamic Enable+" },
    { 440, 12, "H", "", "Tool Offset - Enable-" },
    { 441, 12, "XYZABCUVW", "*", "Tool Offset - Dynamic Enable-" },
    { 490, 12, "", "", "Tool Offset - Cancel" },
    { 500, 16, "", "", "Axes Scale - Cancel" },
    { 510, 16, "XYZIJKP", "", "Axes Scale - Enable" },
    { 520, 15, "XYZABCUVW", "*", "Axes Offset - Set" },
    { 521, 15, "", "", "Axes Offset - Cancel" },
    { 530, 0, "", "", "Machine Coordinate System" },
    { 540, 11, "", "", "Coordinate System 1" },
    { 541, 11, "P", "P", "Coordinate System P" },
    { 550, 11, "", "", "Coordinate System 2" },
    { 560, 11, "", "", "Coordinate System 3" },
    { 570, 11, "", "", "Coordinate System 4" },
    { 580, 11, "", "", "Coordinate System 5" },
    { 590, 11, "P", "", "Coordinate System 6" },
    { 591, 11, "", "", "Coordinate System 7" },
    { 592, 11, "", "", "Coordinate System 8" },
    { 593, 11, "", "", "Coordinate System 9" },
    { 610, 19, "", "", "Blend - Cancel" },
    { 611, 19, "", "", "Blend - Cancel" },
    { 640, 19, "PQ", "", "Blend - Enable" },
    { 650, 20, "PABCIJKDEFHMQRSTUVWXYZ", "P", "Macro Call" },
    { 680, 17, "XYZR", "R", "Axes Rotate - Enable" },
    { 690, 17, "", "", "Axes Rotate - Cancel" },
    { 800, 1, "", "", "Cancel Motion" },
    { 810, 1, "XYZRL", "", "Cycle - Drilling" },
    { 820, 1, "XYZRLP", "", "Cycle - Drilling, Dwell" },
    { 730, 1, "XYZRLPQ", "", "Cycle - Drilling, Chip Break" },
    { 830, 1, "XYZRLPQ", "", "Cycle - Drilling, Peck" },
    { 740, 1, "", "", "Cycle - Tapping, Left-Hand" },
    { 840, 1, "", "", "Cycle - Tapping, Right-Hand" },
    { 760, 1, "", "", "Cycle - Threading" },
    { 850, 1, "XYZRLP", "", "Cycle - Boring, Retract at Feed, Spindle On" },
    { 860, 1, "XYZRLP", "", "Cycle - Boring, Retract at Rapid, Spindle Off" },
    { 870, 1, "XYZRLP", "", "Cycle - Back Boring" },
    { 880, 1, "XYZRLP", "", "Cycle - Boring, Manual Retract, Spindle Off" },
    { 890, 1, "XYZRLP", "", "Cycle - Boring, Dwell, Retract at Feed, Spindle On" },
    { 900, 4, "", "", "Distance Mode - Absolute" },
    { 901, 5, "", "", "Distance Mode IJK - Absolute" },
    { 902, 6, "", "", "Distance Mode ABC - Absolute" },
    { 910, 4, "", "", "Distance Mode - Incremental" },
    { 911, 5, "", "", "Distance Mode IJK - Incremental" },
    { 912, 6, "", "", "Distance Mode ABC - Incremental" },
    { 920, 14, "XYZABCUVW", "*", "Working Offset - Set" },
    { 921, 14, "XYZABCUVW", "", "Working Offset - Cancel" },
    { 930, 9, "", "", "Feed Mode - Inverse Time" },
    { 940, 9, "", "", "Feed Mode - Units per Minute" },
    { 950, 9, "", "", "Feed Mode - Units per Revolution" },
    { 960, 10, "DS", "S", "Spindle Mode - CSS" },
    { 970, 10, "", "", "Spindle Mode - RPM" },
    { 980, 8, "", "", "Cycle Return - Initial Point" },
    { 990, 8, "", "", "Cycle Return - R Point" },
};

// M codes are stored as they are, not times ten: M61 is 61 here, while G61 is 610 in the table
// above. Each must lie in 0..99 and appear once. As with the G codes, related rows share the
// second number, such as 4 for M3, M4 and M5.
const MCodeDefinition MCodeDefinitionTable[MCodeDefinitionCount] = {
    { 0, 2, "", "", "Program Pause" },
    { 1, 2, "", "", "Program Pause (optional)" },
    { 2, 2, "", "", "Program End" },
    { 30, 2, "", "", "Program End" },
    { 3, 4, "", "", "Spindle CW" },
    { 4, 4, "", "", "Spindle CCW" },
    { 5, 4, "", "", "Spindle Stop" },
    { 7, 6, "", "", "Mist On" },
    { 17, 6, "P", "", "Mist Off" },
    { 8, 7, "", "", "Flood On" },
    { 18, 7, "P", "", "Flood Off" },
    { 9, 5, "", "", "Mist & Flood Off" },
    { 6, 3, "", "", "Tool Change" },
    { 61, 3, "Q", "Q", "Tool Select" },
    { 48, 0, "", "", "Feed & Spindle Override - Enable" },
    { 49, 0, "", "", "Feed & Spindle Override - Disable" },
    { 50, 0, "P", "P", "Feed Override Enable/Disable" },
    { 51, 0, "P", "P", "Spindle Override - Enable/Disable" },
    { 53, 0, "P", "P", "Pause - Enable/Disable" },
    { 54, 0, "P", "P", "THC - Enable/Disable" },
    { 55, 0, "P", "P", "Transformation - Enable/Disable" },
    { 56, 0, "P", "P", "Warp - Enable/Disable" },
    { 57, 0, "P", "P", "Custom Scripts - Enable/Disable" },
    { 59, 8, "P", "P", "Input Wait" },
    { 62, 8, "PQ", "Q", "Output" },
    { 63, 8, "PQER", "P", "Output PWM" },
    { 64, 8, "HPQEL", "H", "Output ExtOut" },
    { 65, 8, "QE", "Q", "Output TX" },
    { 66, 8, "HQERD", "HQ", "Output I2C" },
    { 67, 8, "PQ", "Q", "Input" },
    { 68, 8, "HPQE", "HQ", "Input ExtIn" },
    { 69, 8, "PQ", "PQ", "Input Aux" },
    { 70, 1, "", "", "Modal State Store" },
    { 71, 1, "", "", "Modal State Invalidate" },
    { 72, 1, "", "", "Modal State Restore" },
    { 73, 1, "", "", "Modal State Store & Autorestore" },
    { 98, 2, "PQL", "P", "Subprogram Call" },
    { 99, 2, "P", "", "Return From Subprogram" },
};

// One entry per tenth from G0 to G99.9, holding a row number or -1; the M array has one entry per
// whole number from M0 to M99.
int GCodeIndexTable[1000];
int MCodeIndexTable[100];

// Running it again gives the same result, but codes read as unknown for a moment while the arrays
// are reset.
void InitCodeTables()
{
    // The reset to -1 has to come before the rows are entered, because 0 is a valid row and cannot
    // mark an unlisted code.
    for (int& i : MCodeIndexTable) i = -1;
    // The row's code is used as an index without a range check, so a new row outside the array's
    // range would write past its end. M6, for example, stands in row 12, so entry 6 becomes 12.
    for (int r = 0; r < MCodeDefinitionCount; ++r) MCodeIndexTable[MCodeDefinitionTable[r].code] = r;
    for (int& i : GCodeIndexTable) i = -1;
    // The loop runs to the declared count, so that count must match the rows written in the table.
    // G17 is stored as 170 in row 19, so entry 170 becomes 19.
    for (int r = 0; r < GCodeDefinitionCount; ++r) GCodeIndexTable[GCodeDefinitionTable[r].code] = r;
}

// Takes the number in tenths, so G59.1 is asked for as 591. The result points into the constant
// table: it stays valid for the whole run and is not to be freed.
const GCodeDefinition* FindGCode(int codeTimesTen)
{
    // The range is tested before the array is read; 1000, which would be G100, already lies
    // outside.
    if (codeTimesTen < 0 || codeTimesTen >= 1000) return nullptr;
    const int row = GCodeIndexTable[codeTimesTen];
    // A code within the range but not in the table, such as 60 for G6, has -1 here and gives null,
    // so callers must test the result.
    return row >= 0 ? &GCodeDefinitionTable[row] : nullptr;
}

// Takes the plain M number. Null stands for both a number outside 0..99 and one without a row,
// such as 60.
const MCodeDefinition* FindMCode(int code)
{
    if (code < 0 || code >= 100) return nullptr;
    const int row = MCodeIndexTable[code];
    return row >= 0 ? &MCodeDefinitionTable[row] : nullptr;
}

// Writes the code as a program would show it, whether or not the table lists it. `size` is the
// buffer's length in bytes including the final zero; a longer name is cut to fit. It must not be
// negative, as the cast would turn it into a huge length.
void FormatGCodeName(char* buffer, int size, int codeTimesTen)
{
    // A remainder of 0 means a whole code: 540 gives "G54". Otherwise one decimal is kept, so 591
    // gives "G59.1"; the division by 10.0 rather than 10 preserves it.
    if (codeTimesTen % 10 == 0) std::snprintf(buffer, static_cast<size_t>(size), "G%d", codeTimesTen / 10);
    else std::snprintf(buffer, static_cast<size_t>(size), "G%.1f", codeTimesTen / 10.0);
}
