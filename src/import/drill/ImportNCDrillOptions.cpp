#include "import/drill/ImportNCDrillOptions.h"
#include "core/SettingsData.h"

ImportNCDrillOptions ImportNCDrillOptions::FromSettings(const juce::String& fileName)
{
    const SettingsData& s = SettingsDataInstance;
    ImportNCDrillOptions o;
    o.FileName = fileName;
    o.ScriptEnabled = s.importNCDrill_ScriptEnabled != 0;
    o.FeedSpeed = s.importNCDrill_FeedSpeed;
    o.PlungeSpeed = s.importNCDrill_PlungeSpeed;
    o.SafeHeight = s.importNCDrill_SafeHeight;
    o.StartHeight = s.importNCDrill_StartHeight;
    o.CutHeight = s.importNCDrill_CutHeight;
    o.UseToolChange = s.importNCDrill_UseToolChange != 0;
    o.UseSpindle = s.importNCDrill_UseSpindle != 0;
    o.UseFlood = s.importNCDrill_UseFlood != 0;
    o.UseMist = s.importNCDrill_UseMist != 0;
    o.Mirror = s.importNCDrill_Mirror != 0;
    o.PCBSizeX = s.importNCDrill_PCBSizeX;
    o.PCBSizeY = s.importNCDrill_PCBSizeY;
    return o;
}

void ImportNCDrillOptions::ToSettings() const
{
    SettingsData& s = SettingsDataInstance;
    s.importNCDrill_ScriptEnabled = ScriptEnabled ? 1 : 0;
    s.importNCDrill_FeedSpeed = FeedSpeed;
    s.importNCDrill_PlungeSpeed = PlungeSpeed;
    s.importNCDrill_SafeHeight = SafeHeight;
    s.importNCDrill_StartHeight = StartHeight;
    s.importNCDrill_CutHeight = CutHeight;
    s.importNCDrill_UseToolChange = UseToolChange ? 1 : 0;
    s.importNCDrill_UseSpindle = UseSpindle ? 1 : 0;
    s.importNCDrill_UseFlood = UseFlood ? 1 : 0;
    s.importNCDrill_UseMist = UseMist ? 1 : 0;
    s.importNCDrill_Mirror = Mirror ? 1 : 0;
    s.importNCDrill_PCBSizeX = PCBSizeX;
    s.importNCDrill_PCBSizeY = PCBSizeY;
}
