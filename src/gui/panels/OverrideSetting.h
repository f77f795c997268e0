#pragma once
// The override factors are settings fields read on the engine thread and by
// the controller driver while the panels write them: whole-value loads and
// stores, so no reader sees a torn double.
#include "core/SettingsData.h"
#include <cmath>

namespace OverrideSetting
{
inline double Load(const double& field) { return SettingsData::LoadShared(field); }
inline void Store(double& field, double value) { SettingsData::StoreShared(field, value); }

/// The override row opens by itself only for a factor away from 100 %.
inline bool ShowsRow(double factor)
{
    return std::lround(factor * 100.0) != 100;
}
}
