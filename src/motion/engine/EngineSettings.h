#pragma once
// The settings the motion engine reads, as values: its own (the ring's size,
// the read-ahead it keeps, steps per unit and the backlash type of its output,
// the coolant pins, the run options and subprocedure folders of the machine's
// interpreter, the spindle display, the jogs of the inputs and the hand wheel)
// and the planners' (PlannerSettings), from which it takes its planner record
// when a run starts and after a settings change, and the overrides before
// every step. Their owner hands new values in at start, whenever the operator
// changes the settings and whenever an override changes; the engine thread
// reads the values handed in last.
//
// An override set through the engine (MotionEngine::SetFeedOverride) goes up
// through an EngineSettingsReport the owner installs, for the settings to
// keep: the engine never writes the settings itself.
#include "core/SettingsReport.h"
#include "core/SettingsValue.h"
#include "motion/planner/PlannerSettings.h"

#define VT_ENGINE_FIELDS(X) \
    X(motionEngineBuffer) X(readAhead) X(motorStepsPerUnit) X(motorBacklashType) X(ioOutputMistPin) \
    X(ioOutputFloodPin) X(gcodeOptionalBlock) X(gcodeSubprocedureFolders) X(displaySpindleRPM) \
    X(speedTraverse) X(jogStep) X(jogTimeout) X(jogPotCenterR0) X(jogPotCenterR1) X(ioMPGEnabled) \
    X(ioMPGMode) X(ioMPGModeValue)

/// Where the engine sends an override set through it, already clamped; on
/// the caller's thread.
class EngineSettingsReport
{
public:
    virtual ~EngineSettingsReport() = default;
    virtual void FeedOverride(double factor) = 0;
    virtual void TraverseOverride(double factor) = 0;
};

struct EngineSettings
{
    VT_SETTINGS_VALUE(EngineSettings, VT_ENGINE_FIELDS)
    /// Current: the value handed in last (all zero before the first).
    VT_SETTINGS_HELD(EngineSettings)

    /// The report the engine sends an override set through it to (SettingsReport.h).
    using Reports = SettingsReportSlot<EngineSettingsReport>;
};

/// The planners' settings as handed to the engine: Current is the value
/// handed in last (all zero before the first).
struct EnginePlannerSettings : PlannerSettings
{
    VT_SETTINGS_HELD(EnginePlannerSettings)

    /// An override set through the engine, stored whole into the value
    /// handed in; the planner's next step takes it.
    static void StoreOverride(double PlannerSettings::*field, double factor)
    {
        SettingsValue::StoreOne(Held().*field, factor);
    }
};
