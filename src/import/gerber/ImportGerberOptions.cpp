/*
 * Loads and saves the import options through one field list, so both directions match.
 */
#include "import/gerber/ImportGerberOptions.h"

ImportGerberOptions ImportGerberOptions::From(const SettingsData& s)
{
    ImportGerberOptions o;
    VT_IMPORT_GERBER_FIELDS(VT_OPTION_TAKE, VT_OPTION_TAKE, importGerber_)
    return o;
}

void ImportGerberOptions::To(SettingsData& s) const
{
    // FileName, outside the list, is not written.
    VT_IMPORT_GERBER_FIELDS(VT_OPTION_GIVE, VT_OPTION_GIVE, importGerber_)
}
