// The simulator's thread: the clock, and what each request does to the
// simulated machine when its cycle comes.
#include "controller/ControllerSim.h"
#include "controller/ControllerSettings.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

void ControllerSim::run()
{
    int64_t last = NowNs();
    pacer.SetCycle(SettingsData::LoadShared(ControllerSettings::Current().cycleTime), last);
    while (! threadShouldExit())
    {
        const int64_t now = NowNs();
        pacer.SetCycle(SettingsData::LoadShared(ControllerSettings::Current().cycleTime), now);
        {
            std::lock_guard<std::mutex> lock(consumerLock);
            RampSpindle(double(now - last) / 1e6);
        }
        last = now;

        const int64_t due = pacer.Take(now);
        for (int64_t k = 0; k < due && ! threadShouldExit(); ++k)
        {
            if (cycleHook) cycleHook(cycle.load());
            RunCycle(pacer.TimeOfTaken(due, k));
            cycle.fetch_add(1, std::memory_order_release);
        }

        // Sleep to the next cycle, but at least every millisecond wake for the
        // spindle ramp and the exit request.
        const int64_t until = std::clamp<int64_t>(pacer.UntilNext(NowNs()), 0, 1'000'000);
        if (until >= 1'000'000) wait((int) (until / 1'000'000));
        else if (until > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(until));
    }
}

void ControllerSim::RampSpindle(double elapsedMs)
{
    spindle.Ramp(elapsedMs);
}

// One cycle: nothing in emergency stop or during a dwell; else the oldest
// request runs. A dwell ends on the cycle that follows its deadline, and the
// cycles during it pass as idle ones, so nothing is owed afterwards.
void ControllerSim::RunCycle(int64_t cycleStartNs)
{
    std::lock_guard<std::mutex> lock(consumerLock);
    if (delayEndNs != 0)
    {
        if (cycleStartNs < delayEndNs && ! estop) return;
        delayEndNs = 0;
        dwelling = false;
    }
    const int r = readIdx.load();
    if (estop || ! occupied[r])
    {
        // A move whose next point is late (the sender held up a moment) is
        // no standstill: its speed holds for a bounded number of cycles. A
        // move that was braking to rest, slow enough to stop within one
        // cycle at its own deceleration, ends at 0 at once.
        const double cycleSeconds = SettingsData::LoadShared(ControllerSettings::Current().cycleTime);
        const bool braked = std::fabs(speed) <= std::fabs(accel) * (cycleSeconds > 0 ? cycleSeconds : 0.001);
        if (estop || braked || ++idleCycles > speedHoldCycles) speed = accel = 0;
        return;
    }
    idleCycles = 0;
    const Packet p = ring[r];
    occupied[r] = false;
    readIdx.store((r + 1) % ringSize);
    sourceIdx = p.slot;
    Execute(p, cycleStartNs);
    if (observer != nullptr) observer->Executed(cycle.load(std::memory_order_relaxed), p);
}

void ControllerSim::Execute(const Packet& p, int64_t cycleStartNs)
{
    switch (p.type)
    {
        case Packet::PktMove: ExecuteMove(p); break;
        case Packet::PktBacklash:
            for (int i = 0; i < axes; ++i)
            {
                const double v = p.backlash[i] - slack[i];
                slack[i] = p.backlash[i];
                motorPos[i] -= v;
            }
            break;
        case Packet::PktSetPosition:
            for (int i = 0; i < axes; ++i)
            {
                if ((p.mask & (1u << i)) == 0) continue;
                loadPos[i] = motorPos[i] = p.steps[i];
                slack[i] = 0;
                if (i == SettingsData::LoadShared(ControllerSettings::Current().thcAxis)) thcValue = 0;
            }
            break;
        case Packet::PktDelay:
        {
            // The machine stands through a dwell: the speed of the move
            // before it (its last step's average) must not linger on.
            speed = accel = 0;
            const double ms = std::round(p.seconds * 1000.0);
            if (ms > 0)
            {
                delayEndNs = cycleStartNs + (int64_t) ms * 1'000'000;
                dwelling = true;
            }
            break;
        }
        case Packet::PktSpindle: ApplySpindle(p.direction, p.speed, p.frequency, p.duty); break;
        case Packet::PktSpindleCmd: ApplySpindleCmd(p.command); break;
        case Packet::PktOutput: ApplyOutput(p.pin, p.value); break;
        case Packet::PktPWM: ApplyPWM(p.channel, p.frequency, p.duty); break;
        case Packet::PktExtOut:
            if (p.port == 1 || p.port == 2)
            {
                int32_t& word = extOut[p.port - 1];
                if (p.pin > 0 && p.pin <= 32)
                    word = p.value != 0 ? (word | int32_t(1u << (p.pin - 1))) : (word & ~int32_t(1u << (p.pin - 1)));
                else if (p.pin <= 0)
                    word = p.value;
            }
            break;
        default: break;  // marker: only the source index
    }
}

// The motor goes to the target; the load follows once the play is taken up.
void ControllerSim::ExecuteMove(const Packet& p)
{
    for (int i = 0; i < axes; ++i)
    {
        if (! backlashEnabled)
        {
            motorPos[i] = loadPos[i] = p.steps[i];
            continue;
        }
        double target = 0;
        switch (backlashType)
        {
            case 0: target = p.steps[i]; break;
            case 1: target = p.steps[i] - slack[i]; break;
            case 2: target = double(p.steps[i]) - p.backlash[i]; break;
            default: target = 0; break;
        }
        double delta = target - motorPos[i];
        motorPos[i] = target;
        if (delta > 0)
        {
            const double u = std::min(slack[i], delta);
            delta -= u;
            slack[i] -= u;
        }
        else if (delta < 0)
        {
            const double u = std::min(backlashSteps[i] - slack[i], -delta);
            delta += u;
            slack[i] += u;
        }
        loadPos[i] += delta;
    }
    thcValue = 0;
    speed = p.velocity;
    accel = p.acceleration;
}

static void SetBit(int32_t& word, int32_t pin, bool on)
{
    if (pin <= 0 || pin > 32) return;
    const int32_t bit = int32_t(1u << (pin - 1));
    word = on ? (word | bit) : (word & ~bit);
}

// PWM channel numbers 1, 2 and 6 are the three channels; others change nothing.
static int PwmIndex(int32_t channel)
{
    return channel == 1 ? 0 : channel == 2 ? 1 : channel == 6 ? 2 : -1;
}

void ControllerSim::ApplyPWM(int32_t channel, double frequency, double duty)
{
    const int k = PwmIndex(channel);
    if (k < 0) return;
    pwmFreq[k] = (int32_t) std::lround(frequency * 10.0);
    pwmDuty[k] = (int32_t) std::lround(duty * 1000.0);
}

void ControllerSim::ApplySpindle(int32_t direction, double speedIn, double frequency, double duty)
{
    const ControllerSettings& st = ControllerSettings::Current();
    spindle.Run(direction, speedIn);
    SetBit(outputs, SettingsData::LoadShared(st.ioOutputSpindlePin), direction != 0);
    if (direction != 0) SetBit(outputs, SettingsData::LoadShared(st.ioOutputSpindleDirPin), direction < 0);
    ApplyPWM(SettingsData::LoadShared(st.ioOutputSpindleSpeedPin), frequency, duty);
}

void ControllerSim::ApplySpindleCmd(int32_t command)
{
    const ControllerSettings& st = ControllerSettings::Current();
    spindle.Command(command);
    if (command == 1)
    {
        SetBit(outputs, SettingsData::LoadShared(st.ioOutputSpindlePin), false);
        ApplyPWM(SettingsData::LoadShared(st.ioOutputSpindleSpeedPin), 0, 0);
    }
    else if (command == 2)
    {
        if (spindle.direction != 0) SetBit(outputs, SettingsData::LoadShared(st.ioOutputSpindleDirPin), spindle.direction < 0);
    }
}

void ControllerSim::ApplyOutput(int32_t pin, int32_t value)
{
    if (pin > 0) SetBit(outputs, pin, value != 0);
    else outputs = value;
}
