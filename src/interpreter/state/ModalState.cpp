/*
 * Gives the modal record its starting values and compares two records field by field. Reset takes
 * units, feed, spindle speed and the blend and CAM tolerances from the settings, and constants for
 * the rest. The comparison goes through the Same overloads, which count two NaNs as equal; without
 * that, two records just reset from the same settings would differ, as their spindleCssLimit is
 * NaN.
 */
#include "interpreter/state/ModalState.h"
#include "core/Units.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <cmath>
#include <limits>

void ModalState::Reset(const InterpSettings& s)
{
    // Any nonzero setting selects inches. The feed below is taken as the settings hold it, with no
    // conversion for the units chosen here.
    units = s.units != 0 ? Units::Inches : Units::Millimetres;
    plane = 0;
    distanceMode = 0;
    // Starts at 1 where the two other distance modes start at 0; making them alike would change
    // how I, J and K are read in a program that names no mode.
    distanceModeIJK = 1;
    distanceModeABC = 0;
    polarMode = 0;
    cycleReturnMode = 0;
    feedMode = 0;
    feedPerMinute = s.speedFeed;
    feedInverseTime = 0.0;
    feedPerRevolution = 0.0;
    spindleMode = 0;
    spindleRpm = s.speedSpindle;
    spindleCss = 0.0;
    spindleCssLimit = std::numeric_limits<double>::quiet_NaN();
    selectedTool = 0;
    currentTool = 0;
    selectedToolDiameter = 0.0;
    selectedToolOffset.Clear();
    currentToolDiameter = 0.0;
    currentToolOffset.Clear();
    spindle = 0;
    mist = 0;
    flood = 0;
    output = 0;
    for (int i = 0; i < 8; ++i) { pwmOn[i] = false; pwmFirst[i] = 0.0; pwmSecond[i] = 0.0; }
    feedOverrideEnabled = 1;
    spindleOverrideEnabled = 1;
    pauseEnabled = 1;
    thcEnabled = 1;
    transformEnabled = 1;
    warpEnabled = 1;
    customScriptsEnabled = 1;
    // The number starts at 1, but offset and rotation are only cleared: nothing here looks system
    // 1 up in the coordinate system table.
    coordSystem = 1;
    coordSystemOffset.Clear();
    coordSystemRotation = 0.0;
    workOffset.Clear();
    workOffsetUnreadable = 0;
    workOffsetUnreadableLine = 0;
    toolOffset.Clear();
    // The code times ten, here G49, so that codes with a decimal such as G43.1 fit an integer
    // (431).
    toolOffsetMode = 490;
    latheMode = 0;
    axisOffset.Clear();
    scaleCentre = Point3{ 0.0, 0.0, 0.0 };
    // A factor of 1 leaves coordinates as they are; zeros would collapse every position onto the
    // centre.
    scaleFactor = Point3{ 1.0, 1.0, 1.0 };
    rotationCentre = Point3{ 0.0, 0.0, 0.0 };
    rotationAngle = 0.0;
    toolCompMode = 0;
    toolCompDiameter = 0.0;
    blendMode = 0;
    // One tolerance serves the whole blend, and the largest of the three settings wins: 0.01, 0.05
    // and 0.02 give 0.05.
    blendTolerance = std::max({ s.motionBlendTolerance[0], s.motionBlendTolerance[1], s.motionBlendTolerance[2] });
    camTolerance = s.motionCAMTolerance;
    home1.Clear();
    home2.Clear();
    // G80 times ten: no motion code is in force until a line names one.
    motionMode = 800;
}

namespace
{
bool Same(bool a, bool b) { return a == b; }
// Exact apart from NaN, with no tolerance: 0.1 + 0.2 and 0.3 count as different, 0.0 and -0.0 as
// the same.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool Same(const AxisVec& a, const AxisVec& b)
{
    for (int i = 0; i < AxisVec::Count; ++i)
        if (! Same(a.axis[i], b.axis[i])) return false;
    return true;
}

bool Same(const Point3& a, const Point3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

// N is deduced from both arrays, so arrays of different lengths do not compile. The element type
// picks the overload of Same, bool for pwmOn and double for the two value arrays.
template <typename T, size_t N>
bool SameEach(const T (&a)[N], const T (&b)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (! Same(a[i], b[i])) return false;
    return true;
}
}

// A field added to the record must be compared below too; this size changes
// with it on the one platform built, as a reminder.
static_assert(sizeof(ModalState) == 1024, "ModalState changed: compare its new field in operator==");

// Integer fields use plain ==, while doubles, vectors and points need Same. A bytewise comparison
// would not do: it would also see padding, and tell 0.0 from -0.0.
bool operator==(const ModalState& a, const ModalState& b)
{
    return a.units == b.units && a.plane == b.plane && a.distanceMode == b.distanceMode
        && a.distanceModeIJK == b.distanceModeIJK && a.distanceModeABC == b.distanceModeABC
        && a.polarMode == b.polarMode && a.cycleReturnMode == b.cycleReturnMode && a.feedMode == b.feedMode
        && Same(a.feedPerMinute, b.feedPerMinute) && Same(a.feedInverseTime, b.feedInverseTime)
        && Same(a.feedPerRevolution, b.feedPerRevolution) && a.spindleMode == b.spindleMode
        && Same(a.spindleRpm, b.spindleRpm) && Same(a.spindleCss, b.spindleCss)
        && Same(a.spindleCssLimit, b.spindleCssLimit) && a.selectedTool == b.selectedTool
        && a.currentTool == b.currentTool && Same(a.selectedToolDiameter, b.selectedToolDiameter)
        && Same(a.selectedToolOffset, b.selectedToolOffset) && Same(a.currentToolDiameter, b.currentToolDiameter)
        && Same(a.currentToolOffset, b.currentToolOffset) && a.spindle == b.spindle && a.mist == b.mist
        && a.flood == b.flood && a.output == b.output && SameEach(a.pwmOn, b.pwmOn)
        && SameEach(a.pwmFirst, b.pwmFirst) && SameEach(a.pwmSecond, b.pwmSecond)
        && a.feedOverrideEnabled == b.feedOverrideEnabled && a.spindleOverrideEnabled == b.spindleOverrideEnabled
        && a.pauseEnabled == b.pauseEnabled && a.thcEnabled == b.thcEnabled
        && a.transformEnabled == b.transformEnabled && a.warpEnabled == b.warpEnabled
        && a.customScriptsEnabled == b.customScriptsEnabled && a.coordSystem == b.coordSystem
        && Same(a.coordSystemOffset, b.coordSystemOffset) && Same(a.coordSystemRotation, b.coordSystemRotation)
        && Same(a.workOffset, b.workOffset) && a.workOffsetUnreadable == b.workOffsetUnreadable
        && a.workOffsetUnreadableLine == b.workOffsetUnreadableLine && Same(a.toolOffset, b.toolOffset)
        && a.toolOffsetMode == b.toolOffsetMode && a.latheMode == b.latheMode && Same(a.axisOffset, b.axisOffset)
        && Same(a.scaleCentre, b.scaleCentre) && Same(a.scaleFactor, b.scaleFactor)
        && Same(a.rotationCentre, b.rotationCentre) && Same(a.rotationAngle, b.rotationAngle)
        && a.toolCompMode == b.toolCompMode && Same(a.toolCompDiameter, b.toolCompDiameter)
        && a.blendMode == b.blendMode && Same(a.blendTolerance, b.blendTolerance)
        && Same(a.camTolerance, b.camTolerance) && Same(a.home1, b.home1) && Same(a.home2, b.home2)
        && a.motionMode == b.motionMode;
}
