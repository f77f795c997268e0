#pragma once
// The settings the trajectory planners work with, as a value: the fields of
// SettingsFields.def named below, each with the type that list gives it. Its
// owner builds it (From) and hands it to the engine at start, whenever the
// settings change and whenever an override changes; the engine takes it as
// its planner record when a run starts and after a settings change, and takes
// the overrides and the limit switch-off, which the operator changes while a
// run goes on, before every planner step (TakeLive).
#include "core/MathUtil.h"
#include "core/SettingsValue.h"

#define VT_PLANNER_FIELDS(X) \
    X(cycleTime) X(readAhead) X(speedTraverse) X(speedFeedOverride) X(speedTraverseOverride) \
    X(ignoreLimits) X(motionKinematicsId) \
    X(motionMaxSpeed) X(motionMaxAcceleration) X(motionMaxDeceleration) \
    X(motionJoinAngle) X(motionBreakAngle) X(motionBlendTolerance) X(motionBlendBacklash) \
    X(motionLimitNeg) X(motionLimitPos) X(motionLimitNegAct) X(motionLimitPosAct) \
    X(motorMaxSpeed) X(motorMaxAcceleration) X(motorMaxDeceleration) \
    X(motorBacklash) X(motorBacklashType) X(motorStepsPerUnit) \
    X(motorLimitNeg) X(motorLimitPos) X(motorLimitNegAct) X(motorLimitPosAct) X(homeSwitchHysteresis) \
    X(ioOutputSpindleTimeStart)

struct PlannerSettings
{
    /// From, and Defaults: the record a planner test starts from.
    VT_SETTINGS_VALUE(PlannerSettings, VT_PLANNER_FIELDS)

    /// All zero: what a planner reads until it is given a record.
    static const PlannerSettings& Empty()
    {
        static const PlannerSettings none;
        return none;
    }

    /// Takes the values that change while a run goes on from `s`, the value
    /// handed in last.
    void TakeLive(const PlannerSettings& s)
    {
        speedFeedOverride = SettingsData::LoadShared(s.speedFeedOverride);
        speedTraverseOverride = SettingsData::LoadShared(s.speedTraverseOverride);
        ignoreLimits = SettingsData::LoadShared(s.ignoreLimits);
    }
};
