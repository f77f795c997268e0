#pragma once
// The values that G and M codes leave in force for the following lines. One
// live copy per interpreter, one taken at program begin, one saved per call
// level (M70..M73). Lengths in millimetres, angles in degrees. A plain value:
// copied whole.

#include "core/AxisVec.h"
#include "core/Point3.h"

struct InterpSettings;

struct ModalState
{
    int units;                  // 0 mm (G21), 1 inch (G20)
    int plane;                  // 0 XY (G17), 2 ZX (G18), other YZ (G19)
    int distanceMode;           // 0 absolute (G90), else incremental (G91)
    int distanceModeIJK;        // 0 absolute (G90.1), else incremental (G91.1)
    int distanceModeABC;        // 0 absolute (G90.2), else incremental (G91.2)
    int polarMode;              // 0 off (G15), else on (G16)
    int cycleReturnMode;        // 0 R level (G99), else initial level (G98)
    int feedMode;               // 0 per minute (G94), 1 inverse time (G93), 2 per revolution (G95)
    double feedPerMinute;
    double feedInverseTime;
    double feedPerRevolution;
    int spindleMode;            // 0 rpm (G97), 1 constant surface speed (G96)
    double spindleRpm;
    double spindleCss;
    double spindleCssLimit;     // NaN when none
    int selectedTool;
    int currentTool;
    double selectedToolDiameter;
    AxisVec selectedToolOffset;
    double currentToolDiameter;
    AxisVec currentToolOffset;
    int spindle;                // 0 stopped, 1 clockwise, 2 counter-clockwise
    int mist;
    int flood;
    int output;                 // output pins as a bit mask
    bool pwmOn[8];
    double pwmFirst[8];
    double pwmSecond[8];
    int feedOverrideEnabled;
    int spindleOverrideEnabled;
    int pauseEnabled;
    int thcEnabled;
    int transformEnabled;
    int warpEnabled;
    int customScriptsEnabled;
    int coordSystem;            // 1 = G54
    AxisVec coordSystemOffset;
    double coordSystemRotation;
    AxisVec workOffset;         // G92
    // Work offset axes (bit per axis) whose line in the parameter file could
    // not be read, and the first such line: they hold no value the file gave,
    // so moves in program coordinates are refused and the axes are not saved
    // until they are set again.
    unsigned workOffsetUnreadable;
    int workOffsetUnreadableLine;
    AxisVec toolOffset;         // G43/G44
    int toolOffsetMode;         // the group's code times ten: 430, 431, 440, 441, 490 (G49)
    int latheMode;              // 0 radius (G8), else diameter (G7)
    AxisVec axisOffset;         // G52
    Point3 scaleCentre;
    Point3 scaleFactor;
    Point3 rotationCentre;
    double rotationAngle;
    int toolCompMode;
    double toolCompDiameter;
    int blendMode;
    double blendTolerance;
    double camTolerance;
    AxisVec home1;              // G28
    AxisVec home2;              // G30
    int motionMode;             // active group-1 code times ten; 800 = none

    /// Every field to its default; defaults that come from settings are read
    /// from `settings` at this moment.
    void Reset(const InterpSettings& settings);
};

// Field by field, so the padding between fields (indeterminate) never decides.
// A number is the same when it is equal as a number, with -0 the same as +0
// and any NaN the same as any NaN: NaN marks "none" (no CSS limit, an unset
// axis), and neither makes the machine or a display act differently.
bool operator==(const ModalState& a, const ModalState& b);
inline bool operator!=(const ModalState& a, const ModalState& b) { return ! (a == b); }
