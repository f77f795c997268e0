#include "import/gerber/ImportGerberOptions.h"
#include "core/SettingsData.h"

ImportGerberOptions ImportGerberOptions::FromSettings(const juce::String& fileName)
{
    const SettingsData& s = SettingsDataInstance;
    ImportGerberOptions o;
    o.FileName = fileName;
    o.ScriptEnabled = s.importGerber_ScriptEnabled != 0;
    o.FeedSpeed = s.importGerber_FeedSpeed;
    o.PlungeSpeed = s.importGerber_PlungeSpeed;
    o.SafeHeight = s.importGerber_SafeHeight;
    o.StartHeight = s.importGerber_StartHeight;
    o.UseToolChange = s.importGerber_UseToolChange != 0;
    o.UseSpindle = s.importGerber_UseSpindle != 0;
    o.SpindleSpeed = s.importGerber_SpindleSpeed;
    o.UseFlood = s.importGerber_UseFlood != 0;
    o.UseMist = s.importGerber_UseMist != 0;
    o.Mirror = s.importGerber_Mirror != 0;
    o.PCBSizeX = s.importGerber_PCBSizeX;
    o.PCBSizeY = s.importGerber_PCBSizeY;
    o.UsePolygons = s.importGerber_UsePolygons != 0;
    o.UseTracks = s.importGerber_UseTracks != 0;
    o.UsePads = s.importGerber_UsePads != 0;
    o.UsePadsWithHoles = s.importGerber_UsePadsWithHoles != 0;
    o.MarkPadsCircle = s.importGerber_MarkPadsCircle != 0;
    o.MarkPadsRectangle = s.importGerber_MarkPadsRectangle != 0;
    o.MarkPadsOval = s.importGerber_MarkPadsOval != 0;
    o.MarkPadsPolygon = s.importGerber_MarkPadsPolygon != 0;
    o.MarkPadsOther = s.importGerber_MarkPadsOther != 0;
    o.MarkPadsCutHeight = s.importGerber_MarkPadsCutHeight;
    o.MarkPadsPause = s.importGerber_MarkPadsPause != 0;
    o.MarkPadsToolNumber = s.importGerber_MarkPadsToolNumber;
    o.DrillPadsCircle = s.importGerber_DrillPadsCircle != 0;
    o.DrillPadsRectangle = s.importGerber_DrillPadsRectangle != 0;
    o.DrillPadsOval = s.importGerber_DrillPadsOval != 0;
    o.DrillPadsPolygon = s.importGerber_DrillPadsPolygon != 0;
    o.DrillPadsOther = s.importGerber_DrillPadsOther != 0;
    o.DrillPadsCutHeight = s.importGerber_DrillPadsCutHeight;
    o.DrillPadsPause = s.importGerber_DrillPadsPause != 0;
    o.DrillPadsToolNumber = s.importGerber_DrillPadsToolNumber;
    o.CutModeIsolation = s.importGerber_CutModeIsolation != 0;
    o.CutModeCenterline = s.importGerber_CutModeCenterline != 0;
    o.CutModePasses = s.importGerber_CutModePasses;
    o.CutModeCutHeight = s.importGerber_CutModeCutHeight;
    o.CutModePause = s.importGerber_CutModePause != 0;
    o.CutModeToolNumber = s.importGerber_CutModeToolNumber;
    o.CutModeToolDiameter = s.importGerber_CutModeToolDiameter;
    o.ClearCopperEnabled = s.importGerber_ClearCopperEnabled != 0;
    o.ClearCopperOutline = s.importGerber_ClearCopperOutline != 0;
    o.ClearCopperBorder = s.importGerber_ClearCopperBorder;
    o.ClearCopperCutHeight = s.importGerber_ClearCopperCutHeight;
    o.ClearCopperPause = s.importGerber_ClearCopperPause != 0;
    o.ClearCopperToolNumber = s.importGerber_ClearCopperToolNumber;
    o.ClearCopperToolDiameter = s.importGerber_ClearCopperToolDiameter;
    return o;
}

void ImportGerberOptions::ToSettings() const
{
    SettingsData& s = SettingsDataInstance;
    s.importGerber_ScriptEnabled = ScriptEnabled ? 1 : 0;
    s.importGerber_FeedSpeed = FeedSpeed;
    s.importGerber_PlungeSpeed = PlungeSpeed;
    s.importGerber_SafeHeight = SafeHeight;
    s.importGerber_StartHeight = StartHeight;
    s.importGerber_UseToolChange = UseToolChange ? 1 : 0;
    s.importGerber_UseSpindle = UseSpindle ? 1 : 0;
    s.importGerber_SpindleSpeed = SpindleSpeed;
    s.importGerber_UseFlood = UseFlood ? 1 : 0;
    s.importGerber_UseMist = UseMist ? 1 : 0;
    s.importGerber_Mirror = Mirror ? 1 : 0;
    s.importGerber_PCBSizeX = PCBSizeX;
    s.importGerber_PCBSizeY = PCBSizeY;
    s.importGerber_UsePolygons = UsePolygons ? 1 : 0;
    s.importGerber_UseTracks = UseTracks ? 1 : 0;
    s.importGerber_UsePads = UsePads ? 1 : 0;
    s.importGerber_UsePadsWithHoles = UsePadsWithHoles ? 1 : 0;
    s.importGerber_MarkPadsCircle = MarkPadsCircle ? 1 : 0;
    s.importGerber_MarkPadsRectangle = MarkPadsRectangle ? 1 : 0;
    s.importGerber_MarkPadsOval = MarkPadsOval ? 1 : 0;
    s.importGerber_MarkPadsPolygon = MarkPadsPolygon ? 1 : 0;
    s.importGerber_MarkPadsOther = MarkPadsOther ? 1 : 0;
    s.importGerber_MarkPadsCutHeight = MarkPadsCutHeight;
    s.importGerber_MarkPadsPause = MarkPadsPause ? 1 : 0;
    s.importGerber_MarkPadsToolNumber = MarkPadsToolNumber;
    s.importGerber_DrillPadsCircle = DrillPadsCircle ? 1 : 0;
    s.importGerber_DrillPadsRectangle = DrillPadsRectangle ? 1 : 0;
    s.importGerber_DrillPadsOval = DrillPadsOval ? 1 : 0;
    s.importGerber_DrillPadsPolygon = DrillPadsPolygon ? 1 : 0;
    s.importGerber_DrillPadsOther = DrillPadsOther ? 1 : 0;
    s.importGerber_DrillPadsCutHeight = DrillPadsCutHeight;
    s.importGerber_DrillPadsPause = DrillPadsPause ? 1 : 0;
    s.importGerber_DrillPadsToolNumber = DrillPadsToolNumber;
    s.importGerber_CutModeIsolation = CutModeIsolation ? 1 : 0;
    s.importGerber_CutModeCenterline = CutModeCenterline ? 1 : 0;
    s.importGerber_CutModePasses = CutModePasses;
    s.importGerber_CutModeCutHeight = CutModeCutHeight;
    s.importGerber_CutModePause = CutModePause ? 1 : 0;
    s.importGerber_CutModeToolNumber = CutModeToolNumber;
    s.importGerber_CutModeToolDiameter = CutModeToolDiameter;
    s.importGerber_ClearCopperEnabled = ClearCopperEnabled ? 1 : 0;
    s.importGerber_ClearCopperOutline = ClearCopperOutline ? 1 : 0;
    s.importGerber_ClearCopperBorder = ClearCopperBorder;
    s.importGerber_ClearCopperCutHeight = ClearCopperCutHeight;
    s.importGerber_ClearCopperPause = ClearCopperPause ? 1 : 0;
    s.importGerber_ClearCopperToolNumber = ClearCopperToolNumber;
    s.importGerber_ClearCopperToolDiameter = ClearCopperToolDiameter;
}
