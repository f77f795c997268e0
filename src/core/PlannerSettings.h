#pragma once
// The settings the trajectory planners work with, as a value: the fields
// marked VT_PLANNER in SettingsFields.def, each of the type it has in
// SettingsData. The engine builds it (From) when a run starts and whenever
// the settings change, and refreshes the overrides and the limit switch-off,
// which the operator changes while a run goes on, before every planner step.
#include <cstring>
#include "core/SettingsData.h"

struct PlannerSettings
{
#define VT_PLANNER(name) decltype(SettingsData::name) name{};
#include "core/SettingsFields.def"

    /// All zero: what a planner reads until it is given a record.
    static const PlannerSettings& Empty()
    {
        static const PlannerSettings none;
        return none;
    }

    static PlannerSettings From(const SettingsData& s)
    {
        PlannerSettings p;
#define VT_PLANNER(name) std::memcpy(&p.name, &s.name, sizeof p.name);
#include "core/SettingsFields.def"
        return p;
    }
    /// Takes the values that change while a run goes on.
    void TakeLive(const SettingsData& s)
    {
        speedFeedOverride = SettingsData::LoadShared(s.speedFeedOverride);
        speedTraverseOverride = SettingsData::LoadShared(s.speedTraverseOverride);
        ignoreLimits = s.ignoreLimits;
    }
};
