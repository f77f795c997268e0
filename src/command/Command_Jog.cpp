// The jog, jog speed and speed override commands. The factors are settings
// fields that the planner (feed, traverse) and the controller driver
// (spindle) read on other threads, so every write stores the whole double.
#include "command/Command.h"
#include "command/CommandInstances.h"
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

double& FactorOf(Command::OverrideKind kind)
{
    SettingsData& s = SettingsDataInstance;
    switch (kind)
    {
        case Command::OverrideTraverse: return s.speedTraverseOverride;
        case Command::OverrideFeed: return s.speedFeedOverride;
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

void Command::StepOverride(OverrideKind kind, int how)
{
    double& field = FactorOf(kind);
    Store(field, Stepped(Load(field), how));
    if (kind == OverrideSpindle) SendSpindleOverride();
}

void Command::SendSpindleOverride()
{
    if (!IsControllerReady() || ControllerStateInstance == nullptr) return;
    const double spindle = ControllerStateInstance->Snapshot().spindle;
    auto* record = new MotionCmd::Data();
    record->type = MotionCmd::Spindle;
    record->line = -1;
    record->spindle.direction = spindle > 0 ? 1 : (spindle < 0 ? -1 : 0);
    ModalState modal;
    record->spindle.rpm = ReadModalState(modal) ? std::fabs(modal.spindleRpm) : 0.0;
    record->spindle.flag = 1;
    if (MotionEngineInstance != nullptr) MotionEngineInstance->PushImmediate(record);
    else delete record;
}

void Command::SetJogSpeed(double v)
{
    Store(SettingsDataInstance.jogSpeed, ClampJogSpeed(v));
}

void Command::IncreaseJogSpeed()
{
    SetJogSpeed(Load(SettingsDataInstance.jogSpeed) * 1.1);
}

void Command::DecreaseJogSpeed()
{
    SetJogSpeed(Load(SettingsDataInstance.jogSpeed) / 1.1);
}

void Command::Jog(int directionBits, double speed)
{
    if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(directionBits, speed);
}

bool Command::DispatchJogCommand(int id, const void* value, int state)
{
    switch (id)
    {
        case 238: StepOverride(OverrideTraverse, 0); return true;
        case 239: StepOverride(OverrideTraverse, 1); return true;
        case 240: StepOverride(OverrideTraverse, -1); return true;
        case 243: StepOverride(OverrideFeed, 0); return true;
        case 244: StepOverride(OverrideFeed, 1); return true;
        case 245: StepOverride(OverrideFeed, -1); return true;
        case 249: StepOverride(OverrideSpindle, 0); return true;
        case 250: StepOverride(OverrideSpindle, 1); return true;
        case 251: StepOverride(OverrideSpindle, -1); return true;
        case 246:
        case 252:
            if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ToggleOverrideControls(id == 252);
            return true;
        case 1196:
            if (value != nullptr) SetJogSpeed(*static_cast<const double*>(value));
            return true;
        case 1197: IncreaseJogSpeed(); return true;
        case 1198: DecreaseJogSpeed(); return true;
        default: break;
    }
    if (id < 1144 || id > 1195) return false;
    // A held key or an active input jogs its axes (or takes one step); any
    // other source, and every release, stops the running jog.
    bool step = false;
    const int32_t bits = JogCommandBits(id, step);
    MotionEngine* engine = MotionEngineInstance;
    if (state != 1 || engine == nullptr)
    {
        if (engine != nullptr) engine->ClearJogStepHold();
        Jog(0, 0);
        return true;
    }
    const double speed = std::max(Load(SettingsDataInstance.jogSpeed), MinJogSpeed);
    if (step) engine->JogStep(bits, Load(SettingsDataInstance.jogStep), speed);
    else Jog(bits, speed);
    return true;
}

int32_t Command::JogCommandBits(int id, bool& step)
{
    static const int32_t diagonal[] = { 0x5, 0x9, 0x6, 0xA, 0x5000, 0x9000, 0x6000, 0xA000 };
    step = id >= 1170 && id <= 1195;
    if (id >= 1144 && id <= 1161) return 1 << (id - 1144);
    if (id >= 1162 && id <= 1169) return diagonal[id - 1162];
    if (id >= 1170 && id <= 1187) return 1 << (id - 1170);
    if (id >= 1188 && id <= 1195) return diagonal[id - 1188];
    return 0;
}
