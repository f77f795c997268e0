/*
 * Carries drill import options from the settings and back through one shared field list.
 */
#include "import/drill/ImportNCDrillOptions.h"

ImportNCDrillOptions ImportNCDrillOptions::From(const SettingsData& s)
{
    ImportNCDrillOptions o;
    // SpindleSpeed is not in this list, so it stays at -1.
    VT_IMPORT_NCDRILL_FIELDS(VT_OPTION_TAKE, VT_OPTION_TAKE, importNCDrill_)
    return o;
}

void ImportNCDrillOptions::To(SettingsData& s) const
{
    VT_IMPORT_NCDRILL_FIELDS(VT_OPTION_GIVE, VT_OPTION_GIVE, importNCDrill_)
}
