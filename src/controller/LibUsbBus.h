#pragma once
// The USB bus through libusb-1.0's default context: the product's side of
// UsbBus. Devices hold a libusb reference; handles close on destruction.
// Threads: see UsbBus.
#include "controller/UsbBus.h"

class LibUsbBus final : public UsbBus
{
public:
    LibUsbBus() = default;
    ~LibUsbBus() override;

    bool Acquire() override;
    void Release() override;
    std::vector<UsbDevicePtr> GetDevices() override;
    bool HasHotplug() override;
    bool RegisterHotplug(HotplugListener* listener) override;
    void DeregisterHotplug(HotplugListener* listener) override;
    void HandleEvents(int timeoutMs) override;

    /// Wraps a libusb device, taking a reference of it.
    static UsbDevicePtr Wrap(libusb_device* device);

private:
    static int LIBUSB_CALL Callback(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user);

    HotplugListener* listener = nullptr;
    libusb_hotplug_callback_handle arrivals = 0, departures = 0;
    bool registered = false;
};
