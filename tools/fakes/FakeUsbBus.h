#pragma once
// A USB bus of fake devices for tests: devices with chosen descriptors,
// strings, configuration, port path and speed, that may refuse to open, and
// whose transfers a subclass answers (a PoKeys responder, a bootloader).
// Arrivals and departures are queued by the test and delivered inside
// HandleEvents, as the library delivers them.
// Threads: one test thread, or the thread that owns a transfer.
#include "controller/UsbBus.h"
#include <deque>
#include <map>
#include <mutex>
#include <string>

class FakeUsbDevice : public UsbDevice, public std::enable_shared_from_this<FakeUsbDevice>
{
public:
    UsbDeviceDescriptor descriptor;
    bool descriptorReadable = true;
    UsbConfiguration configuration;
    bool configurationReadable = true;
    std::map<uint8_t, std::string> strings;   ///< string descriptors by index
    uint8_t bus = 1, address = 1;
    std::vector<uint8_t> ports { 1 };
    bool portsFail = false;
    int speed = 2;
    bool opens = true;
    int claimResult = 0;
    int openCount = 0;                         ///< handles opened so far

    /// A device with these ids and a serial string (index 3).
    static std::shared_ptr<FakeUsbDevice> Make(uint16_t vendorId, uint16_t productId, const std::string& serial);

    bool GetDescriptor(UsbDeviceDescriptor& out) const override;
    bool GetConfiguration(UsbConfiguration& out) const override;
    uint8_t GetBusNumber() const override { return bus; }
    uint8_t GetAddress() const override { return address; }
    int GetPortNumbers(uint8_t* out, int capacity) const override;
    int GetSpeed() const override { return speed; }
    std::unique_ptr<UsbDeviceHandle> Open(int* error) override;

    /// Answers one transfer of an opened handle; by default every OUT is
    /// taken and every IN times out.
    virtual int OnTransfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs);
};

class FakeUsbBus final : public UsbBus
{
public:
    std::vector<UsbDevicePtr> devices;
    bool initFails = false;
    bool hotplugSupported = true;
    int references = 0;                        ///< Acquire minus Release

    void Plug(const UsbDevicePtr& device);     ///< present now, arrival queued
    void Unplug(const UsbDevicePtr& device);   ///< gone now, departure queued

    bool Acquire() override;
    void Release() override { --references; }
    std::vector<UsbDevicePtr> GetDevices() override;
    bool HasHotplug() override { return hotplugSupported; }
    bool RegisterHotplug(HotplugListener* l) override;
    void DeregisterHotplug(HotplugListener*) override { listener = nullptr; }
    void HandleEvents(int timeoutMs) override;

private:
    std::mutex mutex;
    HotplugListener* listener = nullptr;
    std::deque<std::pair<UsbDevicePtr, bool>> events;  ///< device, arrived
};
