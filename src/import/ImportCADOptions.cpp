#include "import/ImportCADOptions.h"
#include "core/SettingsData.h"

namespace
{
#define VT_EVENT_GROUP(prefix)                                                                  \
    ImportEventGroup{ s.importCAD_##prefix##Spindle > 0, s.importCAD_##prefix##Flood > 0,     \
                      s.importCAD_##prefix##Mist > 0, s.importCAD_##prefix##Delay,            \
                      s.importCAD_##prefix##Pause > 0 }
}

ImportCADOptions ImportCADOptions::FromSettings(const SettingsData& s)
{
    ImportCADOptions o;
    o.ScriptEnabled = s.importCAD_ScriptEnabled > 0;
    o.UnitsMM = s.importCAD_UnitsMM > 0;
    o.Scale = s.importCAD_Scale;
    o.Extents = s.importCAD_Extents;
    o.InterpolateArcs = s.importCAD_InterpolateArcs > 0;
    o.Loops = s.importCAD_Loops;
    o.FeedSpeed = s.importCAD_FeedSpeed;
    o.PlungeSpeed = s.importCAD_PlungeSpeed;
    o.UseToolChange = s.importCAD_UseToolChange > 0;
    o.UseToolChangePause = s.importCAD_UseToolChangePause > 0;
    o.UseSpindle = s.importCAD_UseSpindle > 0;
    o.SpindleSpeed = s.importCAD_SpindleSpeed;
    o.UseFlood = s.importCAD_UseFlood > 0;
    o.UseMist = s.importCAD_UseMist > 0;
    o.Mode = s.importCAD_Mode;
    o.UseUVW = s.importCAD_UseUVW > 0;
    o.Plane = s.importCAD_Plane;
    o.SafeHeightEnabled = s.importCAD_SafeHeightEnabled > 0;
    o.SafeHeight = s.importCAD_SafeHeight;
    o.StartHeight = s.importCAD_StartHeight;
    o.StepDown = s.importCAD_StepDown;
    o.CutHeight = s.importCAD_CutHeight;
    o.TabEnabled = s.importCAD_TabEnabled > 0;
    o.TabDistance = s.importCAD_TabDistance;
    o.TabSize = s.importCAD_TabSize;
    o.TangKnifeEnabled = s.importCAD_TangKnifeEnabled > 0;
    o.BottomOff = VT_EVENT_GROUP(BottomOff);
    o.TopOff = VT_EVENT_GROUP(TopOff);
    o.TopOn = VT_EVENT_GROUP(TopOn);
    o.BottomOn = VT_EVENT_GROUP(BottomOn);
    return o;
}

namespace
{
void StoreGroup(const ImportEventGroup& g, int& spindle, int& flood, int& mist, double& delay, int& pause)
{
    spindle = g.Spindle ? 1 : 0;
    flood = g.Flood ? 1 : 0;
    mist = g.Mist ? 1 : 0;
    delay = g.Delay;
    pause = g.Pause ? 1 : 0;
}
#define VT_STORE_GROUP(prefix)                                                                         \
    StoreGroup(prefix, s.importCAD_##prefix##Spindle, s.importCAD_##prefix##Flood,                   \
               s.importCAD_##prefix##Mist, s.importCAD_##prefix##Delay, s.importCAD_##prefix##Pause)
}

void ImportCADOptions::ToSettings(SettingsData& s) const
{
    s.importCAD_ScriptEnabled = ScriptEnabled ? 1 : 0;
    s.importCAD_UnitsMM = UnitsMM ? 1 : 0;
    s.importCAD_Scale = Scale;
    s.importCAD_Extents = Extents;
    s.importCAD_InterpolateArcs = InterpolateArcs ? 1 : 0;
    s.importCAD_Loops = Loops;
    s.importCAD_FeedSpeed = FeedSpeed;
    s.importCAD_PlungeSpeed = PlungeSpeed;
    s.importCAD_UseToolChange = UseToolChange ? 1 : 0;
    s.importCAD_UseToolChangePause = UseToolChangePause ? 1 : 0;
    s.importCAD_UseSpindle = UseSpindle ? 1 : 0;
    s.importCAD_SpindleSpeed = SpindleSpeed;
    s.importCAD_UseFlood = UseFlood ? 1 : 0;
    s.importCAD_UseMist = UseMist ? 1 : 0;
    s.importCAD_Mode = Mode;
    s.importCAD_UseUVW = UseUVW ? 1 : 0;
    s.importCAD_Plane = Plane;
    s.importCAD_SafeHeightEnabled = SafeHeightEnabled ? 1 : 0;
    s.importCAD_SafeHeight = SafeHeight;
    s.importCAD_StartHeight = StartHeight;
    s.importCAD_StepDown = StepDown;
    s.importCAD_CutHeight = CutHeight;
    s.importCAD_TabEnabled = TabEnabled ? 1 : 0;
    s.importCAD_TabDistance = TabDistance;
    s.importCAD_TabSize = TabSize;
    s.importCAD_TangKnifeEnabled = TangKnifeEnabled ? 1 : 0;
    VT_STORE_GROUP(BottomOff);
    VT_STORE_GROUP(TopOff);
    VT_STORE_GROUP(TopOn);
    VT_STORE_GROUP(BottomOn);
}
