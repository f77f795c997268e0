// The jog, jog speed and speed override commands. The factors are settings
// fields that the planner (feed, traverse) and the controller driver
// (spindle) read on other threads, so every write stores the whole double.
#include "command/jog/JogHandlers.h"
#include "command/settings/SettingsHandOut.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <algorithm>
#include <cmath>

namespace
{
constexpr double MinFactor = 0.01, MaxFactor = 2.5, FactorStep = 0.1, MinJogSpeed = 0.01;

double Load(const double& field) { return SettingsData::LoadShared(field); }
void Store(double& field, double value) { SettingsData::StoreShared(field, value); }

// A non-finite factor (a damaged settings file) would stay non-finite under
// min/max; a step from it starts again at 1.
double Stepped(double factor, int how)
{
    if (how == 0 || !std::isfinite(factor)) return 1.0;
    return how > 0 ? std::min(factor + FactorStep, MaxFactor) : std::max(factor - FactorStep, MinFactor);
}

double& FactorOf(JogHandlers::OverrideKind kind)
{
    SettingsData& s = SettingsDataInstance;
    switch (kind)
    {
        case JogHandlers::OverrideTraverse: return s.speedTraverseOverride;
        case JogHandlers::OverrideFeed: return s.speedFeedOverride;
        default: return s.speedSpindleOverride;
    }
}

double ClampJogSpeed(double v)
{
    // A NaN from a script or the pipe must not reach the engine as a speed.
    if (!std::isfinite(v)) v = MinJogSpeed;
    return std::min(SettingsDataInstance.motionMaxSpeed, std::max(MinJogSpeed, v));
}
}

void JogHandlers::StepOverride(OverrideKind kind, int how)
{
    double& field = FactorOf(kind);
    Store(field, Stepped(Load(field), how));
    // The planner and the controller link read the factors from the values
    // handed to them.
    SettingsHandOut::HandOut();
    if (kind == OverrideSpindle) SendSpindleOverride();
}

void JogHandlers::SendSpindleOverride()
{
    if (!Command::IsControllerReady() || ControllerStateInstance == nullptr) return;
    const double spindle = ControllerStateInstance->Snapshot().spindle;
    auto* record = new MotionCmd::Data();
    record->type = MotionCmd::Spindle;
    record->line = -1;
    record->spindle.direction = spindle > 0 ? 1 : (spindle < 0 ? -1 : 0);
    ModalState modal;
    record->spindle.rpm = Command::ReadModalState(modal) ? std::fabs(modal.spindleRpm) : 0.0;
    record->spindle.flag = 1;
    if (MotionEngineInstance != nullptr) MotionEngineInstance->PushImmediate(record);
    else delete record;
}

void JogHandlers::SetJogSpeed(double v)
{
    Store(SettingsDataInstance.jogSpeed, ClampJogSpeed(v));
}

void JogHandlers::IncreaseJogSpeed()
{
    SetJogSpeed(Load(SettingsDataInstance.jogSpeed) * 1.1);
}

void JogHandlers::DecreaseJogSpeed()
{
    SetJogSpeed(Load(SettingsDataInstance.jogSpeed) / 1.1);
}

void JogHandlers::Jog(int directionBits, double speed)
{
    if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(directionBits, speed);
}

void JogHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    const auto step = [&t](int id, OverrideKind kind, int how) {
        t.Add(id, [kind, how](const CommandCall&) { StepOverride(kind, how); });
    };
    step(C::TraverseReset, OverrideTraverse, 0);
    step(C::TraverseIncrease, OverrideTraverse, 1);
    step(C::TraverseDecrease, OverrideTraverse, -1);
    step(C::FeedReset, OverrideFeed, 0);
    step(C::FeedIncrease, OverrideFeed, 1);
    step(C::FeedDecrease, OverrideFeed, -1);
    step(C::SpindleOverrideReset, OverrideSpindle, 0);
    step(C::SpindleOverrideIncrease, OverrideSpindle, 1);
    step(C::SpindleOverrideDecrease, OverrideSpindle, -1);
    for (int id : { C::FeedShow, C::SpindleOverrideShow })
        t.Add(id, [](const CommandCall& c) {
            if (MainWindowControlInstance != nullptr)
                MainWindowControlInstance->ToggleOverrideControls(c.id == C::SpindleOverrideShow);
        });
    t.Add(C::JogSpeedValue, [](const CommandCall& c) {
        if (c.value != nullptr) SetJogSpeed(*static_cast<const double*>(c.value));
    });
    t.Add(C::JogSpeedIncrease, [](const CommandCall&) { IncreaseJogSpeed(); });
    t.Add(C::JogSpeedDecrease, [](const CommandCall&) { DecreaseJogSpeed(); });
    t.Add(C::JogFirst, C::JogLast, [](const CommandCall& c) {
        // A held key or an active input jogs its axes (or takes one step);
        // any other source, and every release, stops the running jog.
        bool isStep = false;
        const int32_t bits = JogCommandBits(c.id, isStep);
        MotionEngine* engine = MotionEngineInstance;
        if (c.state != 1 || engine == nullptr)
        {
            if (engine != nullptr) engine->ClearJogStepHold();
            Jog(0, 0);
            return;
        }
        const double speed = std::max(Load(SettingsDataInstance.jogSpeed), MinJogSpeed);
        if (isStep) engine->JogStep(bits, Load(SettingsDataInstance.jogStep), speed);
        else Jog(bits, speed);
    });
}

int32_t JogHandlers::JogCommandBits(int id, bool& step)
{
    static const int32_t diagonal[] = { 0x5, 0x9, 0x6, 0xA, 0x5000, 0x9000, 0x6000, 0xA000 };
    namespace C = CommandId;
    step = id >= C::JogStepFirst && id <= C::JogDiagonalStepLast;
    if (id >= C::JogAxisFirst && id <= C::JogAxisLast) return 1 << (id - C::JogAxisFirst);
    if (id >= C::JogDiagonalFirst && id <= C::JogDiagonalLast) return diagonal[id - C::JogDiagonalFirst];
    if (id >= C::JogStepFirst && id <= C::JogStepLast) return 1 << (id - C::JogStepFirst);
    if (id >= C::JogDiagonalStepFirst && id <= C::JogDiagonalStepLast) return diagonal[id - C::JogDiagonalStepFirst];
    return 0;
}
