#pragma once
// The override factors are settings fields read on the engine thread and by
// the controller driver while the panels write them: whole-value loads and
// stores, so no reader sees a torn double.
#include <cmath>

namespace OverrideSetting
{
inline double Load(const double& field)
{
    double v;
    __atomic_load(&field, &v, __ATOMIC_RELAXED);
    return v;
}

inline void Store(double& field, double value)
{
    __atomic_store(&field, &value, __ATOMIC_RELAXED);
}

/// The override row opens by itself only for a factor away from 100 %.
inline bool ShowsRow(double factor)
{
    return std::lround(factor * 100.0) != 100;
}
}
