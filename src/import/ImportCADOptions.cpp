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
