/*
 * Copies the CAD import options out of the settings record and back by expanding the same field
 * list in both directions, so a field added there is read and stored alike.
 */
#include "import/ImportCADOptions.h"

// With importCAD_, TopOn and Delay this reads s.importCAD_TopOnDelay into o.TopOn.Delay.
#define VT_TAKE_EVENT(P, group, name) ImportOptionFields::Take(o.group.name, s.P##group##name);
#define VT_TAKE_GROUP(P, group) VT_IMPORT_EVENT_FIELDS(VT_TAKE_EVENT, P, group)
#define VT_GIVE_EVENT(P, group, name) ImportOptionFields::Give(s.P##group##name, group.name);
#define VT_GIVE_GROUP(P, group) VT_IMPORT_EVENT_FIELDS(VT_GIVE_EVENT, P, group)

ImportCADOptions ImportCADOptions::From(const SettingsData& s)
{
    ImportCADOptions o;
    VT_IMPORT_CAD_FIELDS(VT_OPTION_TAKE, VT_OPTION_TAKE, VT_TAKE_GROUP, importCAD_)
    return o;
}

void ImportCADOptions::To(SettingsData& s) const
{
    VT_IMPORT_CAD_FIELDS(VT_OPTION_GIVE, VT_OPTION_GIVE, VT_GIVE_GROUP, importCAD_)
}
