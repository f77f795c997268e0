#include "interpreter/state/ModalState.h"
#include "core/Units.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <limits>

void ModalState::Reset(const InterpSettings& s)
{
    units = s.units != 0 ? Units::Inches : Units::Millimetres;
    plane = 0;
    distanceMode = 0;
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
    coordSystem = 1;
    coordSystemOffset.Clear();
    coordSystemRotation = 0.0;
    workOffset.Clear();
    workOffsetUnreadable = 0;
    workOffsetUnreadableLine = 0;
    toolOffset.Clear();
    toolOffsetMode = 490;
    latheMode = 0;
    axisOffset.Clear();
    scaleCentre = Point3{ 0.0, 0.0, 0.0 };
    scaleFactor = Point3{ 1.0, 1.0, 1.0 };
    rotationCentre = Point3{ 0.0, 0.0, 0.0 };
    rotationAngle = 0.0;
    toolCompMode = 0;
    toolCompDiameter = 0.0;
    blendMode = 0;
    blendTolerance = std::max({ s.motionBlendTolerance[0], s.motionBlendTolerance[1], s.motionBlendTolerance[2] });
    camTolerance = s.motionCAMTolerance;
    home1.Clear();
    home2.Clear();
    motionMode = 800;
}
