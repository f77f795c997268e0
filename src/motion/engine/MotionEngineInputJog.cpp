// Jogs driven by the controller: jog keys wired to controller inputs (bound to
// the jog commands), the jog-speed potentiometer and the hand wheel. The idle
// turn starts them; during the direct move they are refreshed after every
// interpolator step and stop when released or when no refresh came in time.
//
// The jog word is decoded one way on both sides: its low byte holds eight
// inputs, and bit 10, 9 or 8 (checked in that order) names bank 1, 2 or 3
// (bank 0 without any); the hand wheel's axis group is bit 11 of the control
// word on both sides.
#include <cmath>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "motion/engine/EngineSettings.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"

namespace
{
uint32_t NowMs() { return juce::Time::getMillisecondCounter(); }
}

bool MotionEngine::JogOfCommand(int id, int32_t& bits, bool& step)
{
    namespace C = CommandId;
    step = id >= C::JogStepFirst && id <= C::JogStepLast;
    const int base = step ? id - (C::JogStepFirst - C::JogAxisFirst) : id;
    if (base >= C::JogAxisFirst && base <= C::JogAxisLast)
    {
        const int axis = (base - C::JogAxisFirst) / 2;
        bits = ((base - C::JogAxisFirst) % 2 == 0 ? 1 : 2) << (2 * axis);
        return true;
    }
    static const int32_t diagonal[8] = { 5, 9, 6, 10, 20480, 36864, 24576, 40960 };
    if (! step && id >= C::JogDiagonalFirst && id <= C::JogDiagonalLast)
    {
        bits = diagonal[id - C::JogDiagonalFirst];
        return true;
    }
    return false;
}

uint32_t MotionEngine::InputMaskOf(int b)
{
    const uint32_t shift = (uint32_t) (b - 1) % 32u;
    if (b & 4096)  return 1u << shift;
    if (b & 8192)  return 256u << shift;
    if (b & 16384) return 65536u << shift;
    if (b & 32768) return 16777216u << shift;
    return 0;
}

uint32_t MotionEngine::JogInputsOf(uint16_t w)
{
    const uint32_t inputs = w & 0xffu;
    if (inputs == 0) return 0;
    if (w & 0x400) return inputs << 8;
    if (w & 0x200) return inputs << 16;
    if (w & 0x100) return inputs << 24;
    return inputs;
}

double MotionEngine::PotSpeed(int pot)
{
    // Whole loads: the message thread may hand in new settings meanwhile.
    const EngineSettings& s = EngineSettings::Current();
    const double rapid = SettingsData::LoadShared(s.speedTraverse) / 60.0;
    const double r0 = SettingsData::LoadShared(s.jogPotCenterR0);
    const double r1 = SettingsData::LoadShared(s.jogPotCenterR1);
    // The curve's constants come from the settings record, whose centre is
    // kept where the curve is defined; without them the pot gives no speed.
    if (! (r0 > 0) || ! (r1 > 0))
        return 0.0;
    const double v = rapid * (1.0 - std::log(pot / r0 + 1.0) / r1);
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

void MotionEngine::RebuildInputBindings()
{
    inputBindings.clear();
    for (int id = CommandId::JogAxisFirst; CommandId::IsHeldJog(id) && MotionEngineHostInstance != nullptr; ++id)
    {
        const int b = MotionEngineHostInstance->GetCommandInputPin(id);
        InputJogBinding binding;
        if (b == 0 || ! JogOfCommand(id, binding.jogBits, binding.step))
            continue;
        binding.commandId = id;
        binding.inputMask = InputMaskOf(b);
        inputBindings.push_back(binding);
    }
}

int32_t MotionEngine::InputJogBits(uint32_t inputs, bool continuousOnly, bool* step) const
{
    int32_t bits = 0;
    for (const auto& b : inputBindings)
    {
        if ((b.inputMask & inputs) == 0 || (continuousOnly && b.step))
            continue;
        bits |= b.jogBits;
        if (step != nullptr && b.step) *step = true;
    }
    return bits;
}

// The axis and switch position of the hand wheel; false when no axis is chosen.
bool MotionEngine::HandWheelJog(const ControllerStatus& s, int32_t& bits, int& position) const
{
    const int c = s.ctrl;
    const int inGroup = ((c >> 3) & 1) | (((c >> 4) & 1) << 1);   // 1 first, 2 second, 3 third
    if (inGroup == 0 || s.mpgDir == 0)
        return false;
    const int axis = ((c >> 11) & 1) * 3 + inGroup - 1;
    bits = (s.mpgDir > 0 ? 2 : 1) << (2 * axis);
    const int low = ((c >> 1) & 1) | (((c >> 2) & 1) << 1);
    position = (c & 0x400) ? (low == 0 ? 0 : low + 3) : low;
    return true;
}

void MotionEngine::InputJogIdle()
{
    if (ControllerStateInstance == nullptr)
        return;
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    const bool inputHeld = inputJogActive;
    const bool wheelHeld = mpgJogActive;
    if (inputJogActive)
    {
        if (! (stepHold && (s.jog & 0xff) != 0))
        {
            stepHold = false;
            inputJogActive = false;
            mpgJogActive = false;
        }
    }
    else if (mpgJogActive && ! stepHold)
        mpgJogActive = false;
    if (mpgJogActive && s.bufferEmpty
        && (s.mpgRpm == 0 || NowMs() - jogKeepAlive > 600))
    {
        stepHold = false;
        mpgJogActive = false;
    }
    if (reloadInputMap.exchange(false))
        RebuildInputBindings();
    if (! s.statusValid)
        return;

    const uint32_t inputs = JogInputsOf(s.jog);
    // Releasing the inputs that jogged (the hand wheel standing still) is
    // the release a stop waits for.
    if (inputs == 0 && (inputHeld || (wheelHeld && std::fabs(s.mpgRpm) <= 1.0)))
        jogReleaseNeeded = false;
    if (inputs != 0)
    {
        bool step = false;
        const int32_t bits = InputJogBits(inputs, false, &step);
        const double speed = PotSpeed(s.jogPot);
        if (step) JogStep(bits, SettingsData::LoadShared(EngineSettings::Current().jogStep), speed);
        else Jog(bits, speed);
        inputJogActive = true;   // a refused request holds too, until the keys are released
        return;
    }
    int32_t bits = 0;
    int position = 0;
    // Whole loads: the message thread may hand in new settings meanwhile.
    const EngineSettings& es = EngineSettings::Current();
    if (! SettingsData::LoadShared(es.ioMPGEnabled) || std::fabs(s.mpgRpm) <= 1.0 || ! HandWheelJog(s, bits, position))
        return;
    const double rapid = SettingsData::LoadShared(es.speedTraverse) / 60.0;
    const double value = SettingsData::LoadShared(es.ioMPGModeValue[position]);
    if (SettingsData::LoadShared(es.ioMPGMode[position]) != 0)
        JogStep(bits, value, rapid);
    else if (const double speed = s.mpgRpm / 100.0 * rapid * value; speed > 0)
        Jog(bits, speed);
    mpgJogActive = true;
}

void MotionEngine::InputJogKeepAlive()
{
    std::lock_guard<std::recursive_mutex> g(jogLock);
    const int timeout = SettingsData::LoadShared(EngineSettings::Current().jogTimeout);
    auto stop = [&] {
        jogBits = 0;
        jogSpeed = 0;
        jogKeepAlive = NowMs();
    };
    // A stop or pause ended the jog: inputs still held do not renew it.
    if (jogReleaseNeeded)
        return stop();
    if (timeout != 0 && NowMs() - jogKeepAlive > (uint32_t) timeout)
    {
        stop();
        inputJogActive = false;
        mpgJogActive = false;
        return;
    }
    const ControllerStatus s = ControllerStateInstance != nullptr ? ControllerStateInstance->Snapshot() : ControllerStatus();
    if (inputJogActive)
    {
        const uint32_t inputs = JogInputsOf(s.jog);
        if (! s.statusValid || inputs == 0)
            return stop();
        jogBits = InputJogBits(inputs, true, nullptr);
        jogSpeed = PotSpeed(s.jogPot);
        jogKeepAlive = NowMs();
        return;
    }
    int32_t bits = 0;
    int position = 0;
    if (std::fabs(s.mpgRpm) <= 1.0 || ! HandWheelJog(s, bits, position) || SettingsData::LoadShared(EngineSettings::Current().ioMPGMode[position]) != 0)
        return stop();
    jogBits = bits;
    jogSpeed = s.mpgRpm / 100.0 * SettingsData::LoadShared(EngineSettings::Current().speedTraverse) / 60.0
               * SettingsData::LoadShared(EngineSettings::Current().ioMPGModeValue[position]);
    jogKeepAlive = NowMs();
}
