#pragma once
// The settings the trajectory planners work with, as a value: the fields of
// SettingsFields.def named below, each with the type that list gives it. The
// engine builds it (From) when a run starts and whenever the settings change,
// and refreshes the overrides and the limit switch-off, which the operator
// changes while a run goes on, before every planner step.
#include <cstring>
#include <initializer_list>
#include <memory>
#include "core/MathUtil.h"
#include "core/SettingsData.h"

#define VT_PLANNER_FIELDS(X) \
    X(cycleTime) X(readAhead) X(speedTraverse) X(speedFeedOverride) X(speedTraverseOverride) \
    X(ignoreLimits) X(motionKinematicsId) \
    X(motionMaxSpeed) X(motionMaxAcceleration) X(motionMaxDeceleration) \
    X(motionJoinAngle) X(motionBreakAngle) X(motionBlendTolerance) X(motionBlendBacklash) \
    X(motionLimitNeg) X(motionLimitPos) X(motionLimitNegAct) X(motionLimitPosAct) \
    X(motorMaxSpeed) X(motorMaxAcceleration) X(motorMaxDeceleration) \
    X(motorBacklash) X(motorBacklashType) X(motorStepsPerUnit) \
    X(motorLimitNeg) X(motorLimitPos) X(motorLimitNegAct) X(motorLimitPosAct) X(homeSwitchHysteresis)

struct PlannerSettings
{
#define VT_PLANNER_FIELD(name) decltype(SettingsData::name) name{};
    VT_PLANNER_FIELDS(VT_PLANNER_FIELD)
#undef VT_PLANNER_FIELD

    /// All zero: what a planner reads until it is given a record.
    static const PlannerSettings& Empty()
    {
        static const PlannerSettings none;
        return none;
    }

    /// The defaults SettingsFields.def gives (what a load without a settings
    /// store gives): the record a planner test starts from.
    static PlannerSettings Defaults()
    {
        auto ByIndex = [](int i, std::initializer_list<double> v) { return i < (int) v.size() ? v.begin()[i] : 0.0; };
        auto d = std::make_unique<SettingsData>();
#define VT_INT(name, rule, lo, hi, ...) d->name = static_cast<int>(__VA_ARGS__);
#define VT_INTS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d->name[i] = static_cast<int>(__VA_ARGS__);
#define VT_DBL(name, rule, lo, hi, ...) d->name = __VA_ARGS__;
#define VT_DBLS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d->name[i] = __VA_ARGS__;
#define VT_KINEMATICS(name, key) d->name = 1;
#include "core/SettingsFields.def"
        return From(*d);
    }

    static PlannerSettings From(const SettingsData& s)
    {
        PlannerSettings p;
#define VT_PLANNER_FIELD(name) std::memcpy(&p.name, &s.name, sizeof p.name);
        VT_PLANNER_FIELDS(VT_PLANNER_FIELD)
#undef VT_PLANNER_FIELD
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
