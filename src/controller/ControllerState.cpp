#include "controller/ControllerState.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerSession.h"
#include "controller/ControllerStateParams.h"
#include "core/AppServices.h"
#include "controller/ControllerSettings.h"
#include "kinematics/KinematicsExports.h"
#include "record/MotionCtrl.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

ControllerState* ControllerStateInstance = nullptr;

ControllerState::ControllerState()
    : paramView(std::make_unique<ParamView>(*this))
{
    Publish();
}

ControllerState::~ControllerState()
{
    Close();
}

int64_t ControllerState::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ControllerState::ResetState()
{
    working.Reset();
}

void ControllerState::Publish()
{
    published.Store(working);
    bufferAvail.store(working.bufferAvail, std::memory_order_release);
    bufferEmpty.store(working.bufferEmpty, std::memory_order_release);
    kind.store(working.kind, std::memory_order_release);
    openTime.store(working.openTime, std::memory_order_release);
    connected.store(working.connected, std::memory_order_release);
    controllerLost.store(controller != nullptr && ! controller->IsOpen(), std::memory_order_release);
}

ControllerStatus ControllerState::Snapshot() const
{
    return published.Load();
}

const ControllerStateView& ControllerState::GetParamView() const
{
    return *paramView;
}

std::string ControllerState::GetOpenError() const
{
    // Not the state's mutex: the window asks while an exchange may hold it.
    std::lock_guard<std::mutex> lock(openErrorLock);
    return openError;
}

void ControllerState::SetOpenError(const std::string& why)
{
    std::lock_guard<std::mutex> lock(openErrorLock);
    openError = why;
}

ControllerBase* ControllerState::OpenController() const
{
    return controller != nullptr && controller->IsOpen() ? controller.get() : nullptr;
}

// ---------------------------------------------------------------- open / close

void ControllerState::CloseLocked()
{
    ResetState();
    if (controller != nullptr)
    {
        // The destructor ends the connection or the controller's thread; it
        // returns only when nothing of the controller runs any more.
        std::unique_ptr<ControllerBase> old = std::move(controller);
        old->Close();
        old.reset();
        ResetState();
    }
    estopConfirmed.store(false, std::memory_order_release);
    // A stop still not done by any controller stays said: the controller
    // that takes it says when it confirms it.
    if (! (estopAsked.load(std::memory_order_acquire) && estopWaiting.load(std::memory_order_acquire)))
        estopLateSaid = false;
}

void ControllerState::SetAwaited(bool on)
{
    awaited.store(on, std::memory_order_release);
}

void ControllerState::LockGivingWay()
{
    giveWay.fetch_add(1, std::memory_order_acq_rel);
    mutex.lock();
    giveWay.fetch_sub(1, std::memory_order_acq_rel);
}

void ControllerState::Close()
{
    openCount.fetch_add(1, std::memory_order_acq_rel);
    LockGivingWay();
    Session session(*this);
    mutex.unlock();
    CloseLocked();
}

void ControllerState::Open(int32_t connectionType, int32_t modelCode, int32_t serial,
                           const std::string& ipAddress, int32_t port, int32_t /*flag*/)
{
    openCount.fetch_add(1, std::memory_order_acq_rel);
    LockGivingWay();
    Session session(*this);
    mutex.unlock();
    CloseLocked();
    std::string why;
    auto created = CreateController(*this, connectionType, modelCode, serial, ipAddress, port, why);
    SetOpenError(why);
    if (created == nullptr)
    {
        if (! why.empty()) AppServices::LogAdd(why);
        return;
    }
    OpenLocked(std::move(created));
}

void ControllerState::OpenSaved()
{
    const ControllerSettings& st = ControllerSettings::Current();
    const int32_t device = st.connectionPrimaryDevice;
    Open(device >> 16, device & 0xffff, st.connectionPrimarySerial,
         IpText((uint32_t) st.connectionPrimaryIP), st.connectionPrimaryPort, 0);
}

std::string ControllerState::IpText(uint32_t a)
{
    return std::to_string(a & 255) + "." + std::to_string((a >> 8) & 255) + "."
         + std::to_string((a >> 16) & 255) + "." + std::to_string(a >> 24);
}

void ControllerState::OpenWith(std::unique_ptr<ControllerBase> created)
{
    openCount.fetch_add(1, std::memory_order_acq_rel);
    LockGivingWay();
    Session session(*this);
    mutex.unlock();
    CloseLocked();
    SetOpenError({});
    if (created != nullptr) OpenLocked(std::move(created));
}

bool ControllerState::OpenWithIf(std::unique_ptr<ControllerBase> created, uint64_t opensSeen)
{
    LockGivingWay();
    Session session(*this);
    mutex.unlock();
    if (openCount.load(std::memory_order_acquire) != opensSeen) return false;
    openCount.fetch_add(1, std::memory_order_acq_rel);
    CloseLocked();
    SetOpenError({});
    if (created != nullptr) OpenLocked(std::move(created));
    return true;
}

void ControllerState::OpenLocked(std::unique_ptr<ControllerBase> created)
{
    controller = std::move(created);
    if (! controller->Open())
    {
        if (GetOpenError().empty()) SetOpenError("The controller did not open.");
        CloseLocked();
        return;
    }
    OpenedLocked();
}

void ControllerState::OpenedLocked()
{
    if (ControllerSettingsReport* report = ControllerSettings::Reports::Get())
        report->ControllerOpened(controller->GetFirmwareVersion(), controller->GetSerial());
    working.connected = true;
    // Never 0 while open: 0 is what the engine reads as "closed". The open
    // time is also what tells one opening from the next, so two opens within
    // one millisecond must still differ.
    working.openTime = std::max<int64_t>({ 1, NowMs(), lastOpenTime + 1 });
    lastOpenTime = working.openTime;
    // An emergency stop the operator engaged and has not released holds for
    // the controller opened now too (one engaged while the controller was
    // being connected, or on the one it replaces): opening never sets the
    // machine free. A release meant for the old controller is no request
    // for this one.
    if (estopAsked.load(std::memory_order_acquire))
    {
        AskEStop(true);
        DeliverPendingEStop(true);
    }
    else
        estopWaiting.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------- polling

void ControllerState::Update()
{
    Session session(*this);
    if (ControllerBase* c = OpenController())
    {
        c->Update(100);
        return;
    }
    ResetState();
    // Taken back as it was chosen; should it fail again it stays given up
    // and is asked again later.
    if (controller != nullptr && controller->AnswersAgain())
    {
        if (controller->Open()) OpenedLocked();
        else ResetState();
    }
}

void ControllerState::UpdateNow()
{
    Session session(*this);
    if (ControllerBase* c = OpenController()) c->Update(0);
    else ResetState();
}

ControllerState::Room ControllerState::WaitForRoom(int64_t openTimeAtStart, int64_t timeoutMs,
                                                   const std::atomic<bool>* exitRequested,
                                                   const std::function<void()>& whileWaiting)
{
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;)
    {
        const int64_t opened = GetOpenTime();
        if (opened == 0 || opened != openTimeAtStart) return Room::Closed;
        if (GetBufferAvail() > 0) return Room::Available;
        if (exitRequested != nullptr && exitRequested->load()) return Room::Exiting;
        if (MotionCtrlInstance != nullptr && MotionCtrlInstance->GetCtrl() >= MotionCmd::CtrlStopHardBegin)
            return Room::Stopped;
        if (NowMs() >= deadline) return Room::TimedOut;
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        UpdateNow();
    }
}

ControllerDevice* ControllerState::GetDevice()
{
    Session session(*this);
    return controller != nullptr ? controller->GetDevice() : nullptr;
}

void ControllerState::ClearProbe()
{
    Session session(*this);
    for (double& v : working.probePos) v = std::numeric_limits<double>::quiet_NaN();
    working.probed = false;
}

// ---------------------------------------------------------------- emergency stop

void ControllerState::AskEStop(bool on)
{
    std::lock_guard<std::mutex> g(estopLock);
    estopAsked.store(on, std::memory_order_release);
    estopConfirmed.store(false, std::memory_order_release);
    ++estopGeneration;
    estopAskedAt = NowMs();
    estopWaiting.store(true, std::memory_order_release);
}

void ControllerState::DeliverPendingEStop(bool again)
{
    if (! estopWaiting.load(std::memory_order_acquire)) return;
    // A controller given up may still move: it is told as long as it can be.
    // One being connected gets the stop as it opens.
    ControllerBase* c = controller.get();
    const bool connecting = c == nullptr && awaited.load(std::memory_order_acquire);
    if (c == nullptr && ! connecting) return;
    const bool open = c != nullptr && c->IsOpen();
    const bool reachable = c != nullptr && (open || c->CanStopWhenLost());
    bool on;
    uint64_t generation;
    int64_t askedAt;
    {
        std::lock_guard<std::mutex> g(estopLock);
        on = estopAsked.load(std::memory_order_acquire);
        generation = estopGeneration;
        askedAt = estopAskedAt;
    }
    const int64_t now = NowMs();
    // Late: the operator must know that the machine may not have stopped.
    if (on && ! estopLateSaid && now - askedAt >= estopConfirmBoundMs)
    {
        estopLateSaid = true;
        std::string text = "The controller has not confirmed the emergency stop within 0.5 s: the machine may still "
                           "move. ";
        if (connecting)
            text += "The controller is being connected: the stop goes out to it as soon as it answers.";
        else
        {
            if (! open) text += "The connection with it is lost. ";
            text += reachable ? "The stop is sent again until the controller confirms it."
                              : "Use the hardware emergency stop.";
        }
        AppServices::LogAdd(text);
        AppServices::SetStatusText(text);
    }
    if (! reachable) return;
    if (generation == estopTried && (! again || now < estopNextTry)) return;
    estopTried = generation;
    estopNextTry = now + estopRetryMs;
    const bool done = c->EmergencyStop(on) != 0;
    std::lock_guard<std::mutex> g(estopLock);
    if (! done || generation != estopGeneration) return;
    estopWaiting.store(false, std::memory_order_release);
    estopConfirmed.store(on, std::memory_order_release);
    if (on && estopLateSaid)
    {
        const std::string text = "The controller confirmed the emergency stop.";
        AppServices::LogAdd(text);
        AppServices::SetStatusText(text);
    }
    estopLateSaid = false;
}

int32_t ControllerState::EmergencyStop(bool on)
{
    // The request is stored before anything else, so a holder of the mutex
    // cuts its exchange short and sends the stop itself. Wait for the mutex
    // only briefly; if it stays busy, stop the motion through the control
    // word at once.
    AskEStop(on);
    std::unique_lock<std::recursive_mutex> lock(mutex, std::try_to_lock);
    for (int tries = 0; ! lock.owns_lock() && tries < 20; ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    if (! lock.owns_lock())
    {
        if (on && MotionCtrlInstance != nullptr) MotionCtrlInstance->SetCtrlStopHardBegin();
        return 1;
    }
    Session session(*this);  // sends it, unless the holder just did
    if (OpenController() == nullptr) return 0;
    return IsEStopWaiting() ? 0 : 1;
}

bool ControllerState::IsEStopEngaged() const
{
    const bool hard = MotionCtrlInstance != nullptr && MotionCtrl::IsHardStop(MotionCtrlInstance->GetCtrl());
    if (! EStopAskedByProgram()) return hard;
    if (estopConfirmed.load(std::memory_order_acquire)) return true;
    // Unconfirmed, it holds only where no controller, open, given up or
    // being connected, could be moving.
    if (awaited.load(std::memory_order_acquire) && IsEStopWaiting()) return false;
    return ! IsConnected() && ! controllerLost.load(std::memory_order_acquire);
}

void ControllerState::SetProbeFromMachine()
{
    Session session(*this);
    if (working.probed) return;
    for (int i = 0; i < axes; ++i) working.probePos[i] = working.machinePos[i];
}

void ControllerState::UpdateMachinePos()
{
    bool known = true;
    for (double v : working.motorPos) known = known && std::isfinite(v);
    double axesOut[axes];
    if (known && kinematics_Forward(working.motorPos, axesOut) != 0)
    {
        for (int i = 0; i < axes; ++i) working.machinePos[i] = axesOut[i];
        return;
    }
    for (double& v : working.machinePos) v = std::numeric_limits<double>::quiet_NaN();
}
