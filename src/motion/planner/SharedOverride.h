#pragma once
// The feed and traverse overrides are the values the operator changes while
// the planner runs; every planner read goes through this load so that it sees
// either the old or the new factor, never a torn value.

namespace SharedOverride
{
inline double Load(const double& field)
{
    double v;
    __atomic_load(&field, &v, __ATOMIC_RELAXED);
    return v;
}
}
