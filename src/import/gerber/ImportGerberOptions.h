#pragma once
// What a Gerber import is asked to make: the writer's feeds and heights and
// the passes (marks, drill points, centre lines, isolation, copper clearing).
// Lengths in millimetres, speeds in millimetres per minute. Filled from the
// settings record's "importGerber_" fields; copied whole into the import
// thread.
#include "import/ImportOptionFields.h"
#include <juce_core/juce_core.h>

/// The record's settings fields (see ImportOptionFields.h).
#define VT_IMPORT_GERBER_FIELDS(FLAG, VALUE, P) \
    FLAG(P, ScriptEnabled, false) VALUE(P, FeedSpeed, 1500) VALUE(P, PlungeSpeed, 100) VALUE(P, SafeHeight, 5) \
    VALUE(P, StartHeight, 0) FLAG(P, UseToolChange, false) FLAG(P, UseSpindle, true) VALUE(P, SpindleSpeed, 24000) \
    FLAG(P, UseFlood, false) FLAG(P, UseMist, false) FLAG(P, Mirror, false) VALUE(P, PCBSizeX, 0) \
    VALUE(P, PCBSizeY, 0) FLAG(P, UsePolygons, true) FLAG(P, UseTracks, true) FLAG(P, UsePads, true) \
    FLAG(P, UsePadsWithHoles, true) FLAG(P, MarkPadsCircle, false) FLAG(P, MarkPadsRectangle, false) \
    FLAG(P, MarkPadsOval, false) FLAG(P, MarkPadsPolygon, false) FLAG(P, MarkPadsOther, false) \
    VALUE(P, MarkPadsCutHeight, -0.15) FLAG(P, MarkPadsPause, false) VALUE(P, MarkPadsToolNumber, 1) \
    FLAG(P, DrillPadsCircle, false) FLAG(P, DrillPadsRectangle, false) FLAG(P, DrillPadsOval, false) \
    FLAG(P, DrillPadsPolygon, false) FLAG(P, DrillPadsOther, false) VALUE(P, DrillPadsCutHeight, -3) \
    FLAG(P, DrillPadsPause, false) VALUE(P, DrillPadsToolNumber, 2) FLAG(P, CutModeIsolation, true) \
    FLAG(P, CutModeCenterline, false) VALUE(P, CutModePasses, 1) VALUE(P, CutModeCutHeight, -0.15) \
    FLAG(P, CutModePause, false) VALUE(P, CutModeToolNumber, 3) VALUE(P, CutModeToolDiameter, 0.2) \
    FLAG(P, ClearCopperEnabled, false) FLAG(P, ClearCopperOutline, true) VALUE(P, ClearCopperBorder, 0) \
    VALUE(P, ClearCopperCutHeight, -0.15) FLAG(P, ClearCopperPause, false) VALUE(P, ClearCopperToolNumber, 4) \
    VALUE(P, ClearCopperToolDiameter, 0.2)

struct ImportGerberOptions
{
    juce::String FileName;
    VT_IMPORT_GERBER_FIELDS(VT_OPTION_FLAG_MEMBER, VT_OPTION_VALUE_MEMBER, importGerber_)

    /// The record as the settings' importGerber_ fields give it (FileName
    /// empty).
    static ImportGerberOptions From(const SettingsData& s);
    /// Every field From reads, back into `s`.
    void To(SettingsData& s) const;
};
