#pragma once
// The settings the importers and exporters read beside their own options, as
// a value: the curve tolerance of arcs, splines and copper outlines, the
// preview resolution and loop limit of the G-code an export runs, the axis
// order of CSV columns, the unit of generated G-code and the profile folder of
// the import scripts. Its owner hands a new value in at start and whenever
// the operator changes the settings; the converter threads read the value
// handed in last.
#include "core/SettingsValue.h"

#define VT_IMPORT_SETTINGS_FIELDS(X) \
    X(curveTolerance) X(displayResolution) X(displayLoopLimit) X(displayAxisOrder) X(units) \
    X(profilesFolder) X(profileName)

struct ImportSettings
{
    VT_SETTINGS_VALUE(ImportSettings, VT_IMPORT_SETTINGS_FIELDS)
    /// Current: the value handed in last (all zero before the first).
    VT_SETTINGS_HELD(ImportSettings)
};
