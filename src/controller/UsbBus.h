#pragma once
// The one seam between the program and the USB bus: the device list, each
// device's descriptors and strings, hot-plug events and bulk transfers. The
// product's side is libusb-1.0 (LibUsbBus); tests put a bus of fake devices
// here, so discovery, the request library's USB transport and the firmware
// update run unchanged against them.
//
// Results are libusb's codes (0 or a byte count for success, LIBUSB_ERROR_*
// below zero), whichever side answers.
//
// Ownership: UsbBusInstance (ControllerInstances.h) is set by the start-up
// sequence and cleared at shut-down; while it is null there is no USB at all.
// Devices are shared: a device stays valid (its descriptors readable) as long
// as someone holds it, also after it left the bus; a handle closes when it is
// destroyed.
// Threads: the list, descriptors and handles may be used from any thread, one
// handle by one thread at a time. Hot-plug events are delivered only inside
// HandleEvents, on the thread that calls it.
#include <libusb.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// What the device descriptor says that the program uses.
struct UsbDeviceDescriptor
{
    uint16_t vendorId = 0, productId = 0;
    uint8_t manufacturerIndex = 0, productIndex = 0, serialIndex = 0;
};

/// One alternate setting of one interface of configuration 0.
struct UsbInterfaceSetting
{
    int interfaceNumber = 0;
    uint8_t interfaceClass = 0, interfaceProtocol = 0, endpointCount = 0;
};

/// Configuration 0 as far as the program reads it.
struct UsbConfiguration
{
    uint8_t configurationIndex = 0;  ///< string index of the configuration's text
    std::vector<UsbInterfaceSetting> settings;
};

/// An opened device.
class UsbDeviceHandle
{
public:
    virtual ~UsbDeviceHandle() = default;
    /// The string descriptor `index` as ASCII into `text` (at most `capacity`
    /// bytes, no terminator); its length, or a negative code.
    virtual int GetStringAscii(uint8_t index, unsigned char* text, int capacity) = 0;
    virtual int ClaimInterface(int number) = 0;
    virtual void ReleaseInterface(int number) = 0;
    /// One bulk or interrupt transfer on `endpoint` (bit 7 set: device to
    /// host) within `timeoutMs`; `transferred` receives the bytes moved.
    virtual int Transfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs) = 0;
};

/// A device on the bus (or one that was there).
class UsbDevice
{
public:
    virtual ~UsbDevice() = default;
    /// False when the descriptor cannot be read.
    virtual bool GetDescriptor(UsbDeviceDescriptor& out) const = 0;
    /// False when configuration 0 cannot be read.
    virtual bool GetConfiguration(UsbConfiguration& out) const = 0;
    virtual uint8_t GetBusNumber() const = 0;
    virtual uint8_t GetAddress() const = 0;
    /// Fills at most `capacity` port numbers from the root; their count, or a
    /// negative code (also when the path is deeper than `capacity`).
    virtual int GetPortNumbers(uint8_t* ports, int capacity) const = 0;
    /// libusb's speed value: 0 unknown, 1 low, 2 full, 3 high, 4 super.
    virtual int GetSpeed() const = 0;
    /// Opens the device; null (with `error` set when given) when it cannot be.
    virtual std::unique_ptr<UsbDeviceHandle> Open(int* error = nullptr) = 0;
};

using UsbDevicePtr = std::shared_ptr<UsbDevice>;

class UsbBus
{
public:
    class HotplugListener
    {
    public:
        virtual void UsbArrived(const UsbDevicePtr& device) = 0;
        virtual void UsbLeft(const UsbDevicePtr& device) = 0;
    protected:
        ~HotplugListener() = default;
    };

    virtual ~UsbBus() = default;
    /// Takes one reference of the bus (libusb_init of the default context);
    /// false when the library cannot be initialised. Every successful
    /// Acquire is matched by one Release.
    virtual bool Acquire() = 0;
    virtual void Release() = 0;
    /// Every device on the bus now; empty when the list cannot be read.
    virtual std::vector<UsbDevicePtr> GetDevices() = 0;
    /// Whether arrivals and departures can be reported.
    virtual bool HasHotplug() = 0;
    /// Registers `listener` for arrivals and departures of any device (no
    /// events for devices already present); false when it cannot be.
    virtual bool RegisterHotplug(HotplugListener* listener) = 0;
    virtual void DeregisterHotplug(HotplugListener* listener) = 0;
    /// Lets the library deliver pending events, waiting at most `timeoutMs`.
    virtual void HandleEvents(int timeoutMs) = 0;
};
