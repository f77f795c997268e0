// The firmware update thread: find and open the device, ask, restart into the
// bootloader, transfer, reset and check.
#include "controller/FirmwareUpdate.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/FirmwareProtocol.h"
#include "controller/UsbTransport.h"
#include <cstring>
#include <mutex>

// Runs one firmware update from Start to the callback that deletes the update object. Start claims
// the single update slot and launches a thread. That thread runs Update, which records where the
// current controller sits on USB, closes it and opens it directly, then UpdateOpened, which does
// the transfers and restarts. Each step reports through a result text, and run derives success
// from that text. The slot, guarded by startLock, stays taken until the destructor frees it, so
// the callback must delete the object before another update can start.
FirmwareUpdateHost* FirmwareUpdateHostInstance = nullptr;
int FirmwareUpdate::reopenIntervalMs = 1000;

namespace
{
std::mutex startLock;
FirmwareUpdate::Completion storedCallback = nullptr;  // guarded by startLock
bool inProgress = false;                              // guarded by startLock

const char* const successText = "Firmware update SUCCESS!";

bool IsV2Model(int32_t model) { return model >= 6 && model <= 9; }
bool Ok(int32_t exchange) { return exchange >= 0; }
}

// The code names the step that failed: 6, for instance, means the device did not return after the
// restart into its bootloader. Steps 1 and 9 use their own texts, because they append the
// transfer's result, as in "9.3".
std::string FirmwareUpdate::Failed(int code)
{
    return "Firmware update failed unexpectedly! (" + std::to_string(code) + ")\n\nPlease try again.";
}

bool FirmwareUpdate::Start(Completion callback, bool noConfirmation, FirmwareSet set)
{
    const std::lock_guard<std::mutex> l(startLock);
    // Without a callback nobody would take the finished update back.
    if (inProgress || callback == nullptr) return false;
    // Test and claim happen under one lock, so two simultaneous calls cannot both start an update.
    storedCallback = callback;
    inProgress = true;
    auto* update = new FirmwareUpdate(std::move(set), noConfirmation);
    update->startThread();
    return true;
}

bool FirmwareUpdate::IsInProgress()
{
    const std::lock_guard<std::mutex> l(startLock);
    return inProgress;
}

FirmwareUpdate::FirmwareUpdate(FirmwareSet set, bool noConfirm)
    : juce::Thread("Inst"), images(std::move(set)), noConfirmation(noConfirm)
{
}

FirmwareUpdate::~FirmwareUpdate()
{
    // The re-open waits look at the exit flag, so this is never a long wait.
    stopThread(5000);
    // Locked only after the thread has stopped: run needs startLock to copy the callback, so
    // holding it during the wait would stall both until the timeout. Clearing the flag here also
    // keeps a new update from starting while this thread still works.
    const std::lock_guard<std::mutex> l(startLock);
    storedCallback = nullptr;
    inProgress = false;
}

void FirmwareUpdate::run()
{
    text = Update();
    // Compares contents, so success depends on UpdateOpened returning exactly successText; any
    // other wording counts as a failure.
    success = text == successText;
    Completion callback;
    {
        const std::lock_guard<std::mutex> l(startLock);
        callback = storedCallback;
    }
    // The callback deletes the update: it gets copies of the result, never
    // references into the object it is about to free.
    if (callback != nullptr)
        juce::MessageManager::callAsync([callback, ok = success, result = text, self = this] { callback(ok, result, self); });
}

void FirmwareUpdate::Progress(double fraction) const
{
    if (FirmwareUpdateHostInstance != nullptr) FirmwareUpdateHostInstance->FirmwareProgress(fraction);
}

void FirmwareUpdate::FillRandom(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) data[i] = (uint8_t) random.nextInt(256);
}

// Waits before each attempt, the first included, because the device needs time to drop off the bus
// and come back. With the default interval, 30 attempts allow at least 30 seconds. Null means
// either that the attempts ran out or that the thread was told to exit, which also cuts a wait
// short.
ControllerDevice* FirmwareUpdate::Reopen(int attempts, int32_t& model)
{
    for (int i = 0; i < attempts; ++i)
    {
        if (wait(reopenIntervalMs) || threadShouldExit()) return nullptr;
        model = 0;
        if (ControllerDevice* d = ControllerDevice::OpenUsb(vendorId, productId, bus, portPath, &model)) return d;
    }
    return nullptr;
}

std::string FirmwareUpdate::Update()
{
    // Defaults for when no USB controller is current; bus and portPath then stay zero.
    vendorId = UsbTransport::vendorId;
    productId = UsbTransport::productId;
    // Refused before the machine loses its controller: nothing to send.
    if (images.IsEmpty()) return "No firmware images are available for the update.";
    for (const FirmwareImage& image : images.images)
        if (image.data.size() > FirmwareSet::maxImageSize)
            return "Firmware too big!\n\nPlease contact Vantrello about this issue.";
    if (ControllerState* state = ControllerStateInstance)
    {
        {
            const auto l = state->LockGivingWayFor();
            const ControllerDevice* current = state->GetDevice();
            // The cast gives null for a controller on another transport, which leaves the defaults
            // in place.
            const auto* usb = current != nullptr ? dynamic_cast<const UsbTransport*>(current->transport.get()) : nullptr;
            if (usb != nullptr)
            {
                // Copied out under the lock, since Close below ends the use of this device while
                // every later re-open still needs these values.
                vendorId = usb->GetVendorId();
                productId = usb->GetProductId();
                bus = usb->GetBusNumber();
                std::memcpy(portPath, usb->GetPortPath(), sizeof portPath);
            }
        }
        state->Close();
    }
    juce::Thread::sleep(10);
    int32_t model = 0;
    ControllerDevice* d = ControllerDevice::OpenUsb(vendorId, productId, bus, portPath, &model);
    if (d == nullptr)
    {
        // The failed open may still have reported a model, which picks the message; 0 means none
        // was reported and falls to the default.
        switch (model)
        {
            case 2: return "Rz-A controller is not supported!";
            case 3: return "Rz-B controller is not supported!";
            case 4: return "Rz-C (v1) controller version is incorrect!\n\nUpdate controller to latest version first.";
            case 6: case 7: case 8: case 9: return "Rz-C (v2) controller is unavailable!";
            default: return "USB controller not found!";
        }
    }
    const std::string result = UpdateOpened(d);
    // UpdateOpened may have swapped d for a re-opened device, or left it null after a failed
    // re-open, so this closes what d holds now and not the device opened above.
    ControllerDevice::Close(d);
    juce::Thread::sleep(10);
    return result;
}

// Everything after the device opened; `d` is the device open now (replaced
// at every re-open) and closed by the caller.
std::string FirmwareUpdate::UpdateOpened(ControllerDevice*& d)
{
    if (d->Serial == 0) return "Controller with serial 0 is not supported!";
    // A null generation doubles as the refusal: models other than 4 and 6 to 9 stop here, before
    // the question and before anything is sent.
    const char* generation = d->SubType == 4 ? "v1" : IsV2Model(d->SubType) ? "v2" : nullptr;
    if (generation == nullptr) return "USB controller not valid for update!";
    if (!noConfirmation)
    {
        const std::string question = std::string("USB Controller ") + generation + " with serial number "
            + std::to_string(d->Serial) + " will be updated.\n\nDo not disconnect power or USB cable.";
        // Without a user interface to ask, the answer is no.
        if (FirmwareUpdateHostInstance == nullptr || !FirmwareUpdateHostInstance->ConfirmFirmwareUpdate(question))
            return "Firmware update canceled!";
    }
    int32_t model = 0;
    // A v1 device goes through both transfers. After the first it must come back as a v2 model (4
    // returning as 6 passes, 4 returning as 4 gives code 3), and it then continues below like any
    // other v2 device.
    if (d->SubType == 4)
    {
        if (const int r = TransferV1(d); r != 0)
            return "Firmware update failed unexpectedly! (1." + std::to_string(r) + ")\n\nPlease try again.";
        ControllerDevice::Close(d);
        d = Reopen(30, model);
        if (d == nullptr) return Failed(2);
        if (!IsV2Model(d->SubType)) return Failed(3);
    }
    // A device already in its bootloader, for example after an interrupted update, skips this
    // restart and goes straight to the transfer.
    if (d->BootloaderFlag == 0)
    {
        if (ControllerDevice::BeginRequest(d, 239, 0xAAAB, 0xAAAA) != 0) return Failed(4);
        if (!Ok(ControllerDevice::Exchange(d))) return Failed(5);
        ControllerDevice::Close(d);
        d = Reopen(15, model);
        if (d == nullptr) return Failed(6);
        if (!IsV2Model(d->SubType)) return Failed(7);
        // Coming back is not proof of the restart: without the flag the images would go to the
        // running firmware instead of the bootloader.
        if (d->BootloaderFlag == 0) return Failed(8);
    }
    if (const int r = TransferV2(d); r != 0)
        return "Firmware update failed unexpectedly! (9." + std::to_string(r) + ")\n\nPlease try again.";
    // The same request as the restart above, but with zero arguments; afterwards the flag must be
    // clear, or the update ends with code 14.
    if (ControllerDevice::BeginRequest(d, 239, 0, 0) != 0) return Failed(10);
    if (!Ok(ControllerDevice::Exchange(d))) return Failed(11);
    ControllerDevice::Close(d);
    d = Reopen(15, model);
    if (d == nullptr) return Failed(12);
    if (!IsV2Model(d->SubType)) return Failed(13);
    if (d->BootloaderFlag != 0) return Failed(14);
    if (ControllerDevice::BeginRequest(d, 1, 0, 255) != 0) return Failed(15);
    if (!Ok(ControllerDevice::Exchange(d))) return Failed(16);
    // Accepted is not enough: the controller must run the firmware just sent.
    if ((int32_t) FirmwareProtocol::Get32(d->reply + 16) != images.version) return Failed(17);
    return successText;
}
