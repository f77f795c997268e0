#pragma once
// What a Gerber import is asked to make: the writer's feeds and heights and
// the passes (marks, drill points, centre lines, isolation, copper clearing).
// Lengths in millimetres, speeds in millimetres per minute. Filled from the
// settings record's "importGerber_" fields; copied whole into the import
// thread.
#include <juce_core/juce_core.h>

struct ImportGerberOptions
{
    juce::String FileName;
    bool ScriptEnabled = false;
    double FeedSpeed = 1500, PlungeSpeed = 100, SafeHeight = 5, StartHeight = 0;
    bool UseToolChange = false, UseSpindle = true;
    double SpindleSpeed = 24000;
    bool UseFlood = false, UseMist = false;
    bool Mirror = false;
    double PCBSizeX = 0, PCBSizeY = 0;
    bool UsePolygons = true, UseTracks = true, UsePads = true, UsePadsWithHoles = true;
    bool MarkPadsCircle = false, MarkPadsRectangle = false, MarkPadsOval = false, MarkPadsPolygon = false, MarkPadsOther = false;
    double MarkPadsCutHeight = -0.15;
    bool MarkPadsPause = false;
    int MarkPadsToolNumber = 1;
    bool DrillPadsCircle = false, DrillPadsRectangle = false, DrillPadsOval = false, DrillPadsPolygon = false, DrillPadsOther = false;
    double DrillPadsCutHeight = -3;
    bool DrillPadsPause = false;
    int DrillPadsToolNumber = 2;
    bool CutModeIsolation = true, CutModeCenterline = false;
    int CutModePasses = 1;
    double CutModeCutHeight = -0.15;
    bool CutModePause = false;
    int CutModeToolNumber = 3;
    double CutModeToolDiameter = 0.2;
    bool ClearCopperEnabled = false, ClearCopperOutline = true;
    double ClearCopperBorder = 0, ClearCopperCutHeight = -0.15;
    bool ClearCopperPause = false;
    int ClearCopperToolNumber = 4;
    double ClearCopperToolDiameter = 0.2;

    /// Every field but the file name from the settings record.
    static ImportGerberOptions FromSettings(const juce::String& fileName);
    /// Every field FromSettings reads, back into the settings record.
    void ToSettings() const;
};
