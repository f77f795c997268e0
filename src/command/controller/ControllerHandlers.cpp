// The "Machine/Controller" service commands. Every request to a device goes
// through the controller-state object's mutex, the one the motion engine's
// thread holds for its own exchanges, so a service request never interleaves
// with a move on the wire. Reconnect, reset, revert and the firmware update
// close the controller: they refuse while the machine runs, since closing it
// mid-motion would drop the moves it holds.
#include "command/controller/ControllerHandlers.h"
#include "command/controller/ControllerConnect.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "controller/FirmwareUpdate.h"
#include "controller/UsbTransport.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

using Translation::Tr;

int ControllerHandlers::settleMs = 1000;

void ControllerHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::ControllerReconnect, [](const CommandCall&) { Reconnect(); });
    t.Add(C::ControllerReset, [](const CommandCall&) { Reset(); });
    t.Add(C::ControllerFirmwareUpdate, [](const CommandCall&) { FirmwareUpdateStart(); });
    t.Add(C::ControllerSetParameters, [](const CommandCall&) { SetParameters(); });
    t.Add(C::ControllerCheckMemory, [](const CommandCall&) { CheckMemory(); });
    t.Add(C::ControllerRevertToV1, [](const CommandCall&) { RevertToV1(); });
    // Menu entries kept for the controller family's service tools; they have
    // nothing to do here.
    t.Add(C::ControllerRevertToV2, C::ControllerProgramBatch, [](const CommandCall&) {});
}

namespace
{
// True (and logged) when the machine is moving or a program runs.
bool RefuseWhileRunning(const char* what)
{
    const bool running = (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
                      || Command::IsMachineBusy();
    if (running) AppServices::LogAdd(std::string("The controller cannot be ") + what + " while the machine runs.", true);
    return running;
}

// The open controller's device when it is the maker's own; null otherwise.
// The caller holds the state's mutex for as long as it uses the device.
ControllerDevice* OwnDevice(ControllerState& state)
{
    return state.GetKind() == ControllerVantrello::realKind ? state.GetDevice() : nullptr;
}

// True (and said in the status line and the log) while the saved
// controller is being searched for: closing or opening it now would give up
// the search the operator waits for, and a second one would only wait as long.
bool RefuseWhileConnecting(const char* what)
{
    const ControllerConnect* connect = ControllerConnectInstance;
    if (connect == nullptr || !connect->IsConnecting()) return false;
    // A search started again for a stop that waits may be replaced: the
    // stop holds for whatever controller connects next.
    if (connect->IsSearchingAgain() && std::string(what) == "reconnected") return false;
    const std::string text = ControllerConnect::BusyText(what, connect->Where());
    AppServices::LogAdd(text, true);
    AppServices::SetStatusText(text);
    return true;
}

// The pause while the controller restarts; given up with the work it belongs to.
void Settle(const std::atomic<bool>& cancel)
{
    for (int waited = 0; waited < ControllerHandlers::settleMs && !cancel.load(std::memory_order_acquire); waited += 10)
        juce::Thread::sleep(std::min(10, ControllerHandlers::settleMs - waited));
}

// Runs `first` (a request to the controller that restarts it) and then opens
// the saved controller again, beside the window; at once without the window's
// connector (tools that run no window).
void ThenReconnect(std::function<void(const std::atomic<bool>&)> first)
{
    if (ControllerConnect* connect = ControllerConnectInstance)
    {
        connect->Start([] { if (CommandInstance != nullptr) CommandInstance->RefreshAll(); }, std::move(first));
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
        return;
    }
    const std::atomic<bool> never { false };
    first(never);
    ControllerHandlers::OpenSaved();
}
}

void ControllerHandlers::Reconnect()
{
    if (ControllerStateInstance == nullptr || RefuseWhileRunning("reconnected") || RefuseWhileConnecting("reconnected"))
        return;
    OpenSaved();
}

void ControllerHandlers::OpenSaved()
{
    ControllerConnect* connect = ControllerConnectInstance;
    if (connect == nullptr)
    {
        if (ControllerStateInstance != nullptr) ControllerStateInstance->OpenSaved();
        return;
    }
    // A controller on the network is searched for beside the window; the
    // commands follow the state the open leaves.
    connect->Start([] {
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
    });
    if (CommandInstance != nullptr) CommandInstance->RefreshAll();
}

void ControllerHandlers::Reset()
{
    ControllerState* state = ControllerStateInstance;
    if (state == nullptr || RefuseWhileRunning("reset") || RefuseWhileConnecting("reset")) return;
    const int32_t kind = state->GetKind();
    if (kind != ControllerVantrello::realKind && kind != 0)
    {
        Reconnect();
        return;
    }
    // The request and the controller's restart run beside the window: a
    // controller that does not answer holds neither a key nor the e-stop.
    ThenReconnect([kind](const std::atomic<bool>& cancel) {
        ControllerState* s = ControllerStateInstance;
        if (s == nullptr) return;
        if (kind == ControllerVantrello::realKind)
        {
            bool sent = false;
            {
                const auto lock = s->LockGivingWayFor();
                if (ControllerDevice* d = OwnDevice(*s)) sent = ControllerDevice::Reset(d) == 0;
            }
            if (sent) Settle(cancel);
            return;
        }
        // No controller open: the maker's controller on USB, opened for
        // service use only and closed again here.
        const uint8_t anyPort[8] = {};
        int32_t model = 0;
        if (ControllerDevice* d = ControllerDevice::OpenUsb(UsbTransport::vendorId, UsbTransport::productId, 0, anyPort,
                                                            &model))
        {
            if (ControllerDevice::Reset(d) == 0) Settle(cancel);
            ControllerDevice::Close(d);
        }
    });
}

void ControllerHandlers::FirmwareUpdateStart()
{
    if (RefuseWhileRunning("updated")) return;
    MainWindowControl* window = MainWindowControlInstance;
    const bool wasBusy = window != nullptr && window->IsBusy();
    if (window != nullptr)
    {
        window->SetProgress(0.0);
        window->SetBusy(true);
    }
    if (!FirmwareUpdate::Start(&ControllerHandlers::OnFirmwareUpdateDone, false) && window != nullptr) window->SetBusy(wasBusy);
}

void ControllerHandlers::OnFirmwareUpdateDone(bool success, const std::string& result, FirmwareUpdate* update)
{
    // The text may live in the update object: taken before it goes.
    const juce::String text = juce::String::fromUTF8(result.c_str());
    delete update;  // lets the next update start
    if (MainWindowControl* window = MainWindowControlInstance)
    {
        window->SetBusy(false);
        window->SetProgress(0.0);
    }
    juce::AlertWindow::showMessageBoxAsync(success ? juce::MessageBoxIconType::InfoIcon
                                                   : juce::MessageBoxIconType::WarningIcon,
                                           Tr("Firmware"), text, Tr("OK"));
    OpenSaved();
}

void ControllerHandlers::SetParameters()
{
    // The dialog reads and writes the controller itself; the window keeps
    // the busy overlay up until it closes.
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowControllerParams();
}

void ControllerHandlers::CheckMemory()
{
    ControllerState* state = ControllerStateInstance;
    if (state == nullptr || RefuseWhileConnecting("asked for its memory check")) return;
    auto check = [] {
        ControllerState* s = ControllerStateInstance;
        if (s == nullptr) return;
        const auto lock = s->LockGivingWayFor();
        if (ControllerDevice* d = OwnDevice(*s))
        {
            ControllerDevice::BeginRequest(d, 238, 0, 0);
            ControllerDevice::Exchange(d);  // the controller reports through its own means
        }
    };
    ControllerConnect* connect = ControllerConnectInstance;
    if (connect == nullptr) check();
    else if (!connect->Run(check, {}))
        AppServices::LogAdd("The controller cannot be asked for its memory check: it is still busy with the last one.", true);
}

void ControllerHandlers::RevertToV1()
{
    ControllerState* state = ControllerStateInstance;
    if (state == nullptr || RefuseWhileRunning("reverted") || RefuseWhileConnecting("reverted")) return;
    if (state->GetKind() != ControllerVantrello::realKind) return;
    ThenReconnect([](const std::atomic<bool>& cancel) {
        ControllerState* s = ControllerStateInstance;
        if (s == nullptr) return;
        {
            const auto lock = s->LockGivingWayFor();
            ControllerDevice* d = OwnDevice(*s);
            if (d == nullptr) return;
            ControllerDevice::BeginRequest(d, 243, 0, 105);
            const uint32_t serial = (uint32_t) d->Serial;
            for (int i = 0; i < 4; ++i) d->request[480 + i] = uint8_t(serial >> (8 * i));
            ControllerDevice::Send(d);
        }
        Settle(cancel);
    });
}
