/*
 * Plays the part of a USB library in memory. A device answers descriptor queries from its public
 * fields, and Open gives a handle that passes transfers back to the device's OnTransfer, where a
 * subclass can reply. The bus changes its device list at once in Plug and Unplug, but the listener
 * hears of it only when HandleEvents runs. The mutex guards the list and the event queue, not the
 * listener or the device fields.
 */
#include "fakes/FakeUsbBus.h"
#include <algorithm>
#include <cstring>

namespace
{
class FakeHandle final : public UsbDeviceHandle
{
public:
    explicit FakeHandle(std::shared_ptr<FakeUsbDevice> d) : device(std::move(d)) {}
    int GetStringAscii(uint8_t index, unsigned char* text, int capacity) override
    {
        const auto it = device->strings.find(index);
        // Index 0 is refused even if the map holds it, since in USB it names the language table
        // and not a text.
        if (index == 0 || it == device->strings.end()) return LIBUSB_ERROR_INVALID_PARAM;
        // A long string is cut to the capacity and no terminator is added, so the caller must use
        // the returned length.
        const int n = std::min<int>(capacity, (int) it->second.size());
        std::memcpy(text, it->second.data(), (size_t) n);
        return n;
    }
    int ClaimInterface(int) override { return device->claimResult; }
    void ReleaseInterface(int) override {}
    int Transfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs) override
    {
        transferred = 0;
        return device->OnTransfer(endpoint, data, length, transferred, timeoutMs);
    }

private:
    std::shared_ptr<FakeUsbDevice> device;
};
}

std::shared_ptr<FakeUsbDevice> FakeUsbDevice::Make(uint16_t vid, uint16_t pid, const std::string& serial)
{
    auto d = std::make_shared<FakeUsbDevice>();
    d->descriptor.vendorId = vid;
    d->descriptor.productId = pid;
    d->descriptor.serialIndex = 3;
    d->strings[3] = serial;
    // The controller's own interface: vendor class with two bulk endpoints.
    d->configuration.settings.push_back({ 0, 255, 0, 2 });
    return d;
}

bool FakeUsbDevice::GetDescriptor(UsbDeviceDescriptor& out) const
{
    if (!descriptorReadable) return false;
    out = descriptor;
    return true;
}

bool FakeUsbDevice::GetConfiguration(UsbConfiguration& out) const
{
    if (!configurationReadable) return false;
    out = configuration;
    return true;
}

int FakeUsbDevice::GetPortNumbers(uint8_t* out, int capacity) const
{
    // A path that does not fit fails whole; nothing is copied.
    if (portsFail || (int) ports.size() > capacity) return LIBUSB_ERROR_OVERFLOW;
    std::copy(ports.begin(), ports.end(), out);
    return (int) ports.size();
}

std::unique_ptr<UsbDeviceHandle> FakeUsbDevice::Open(int* error)
{
    if (error != nullptr) *error = opens ? 0 : LIBUSB_ERROR_ACCESS;
    if (!opens) return nullptr;
    ++openCount;
    // The handle shares ownership, so an unplugged device lives on while a handle is open. The
    // device itself must be held by a shared_ptr.
    return std::make_unique<FakeHandle>(shared_from_this());
}

int FakeUsbDevice::OnTransfer(uint8_t endpoint, uint8_t*, int length, int& transferred, unsigned)
{
    // Bit 0x80 of the endpoint marks the IN direction: 0x81 times out, 0x01 is taken in full.
    if ((endpoint & 0x80) != 0) return LIBUSB_ERROR_TIMEOUT;
    transferred = length;
    return 0;
}

void FakeUsbBus::Plug(const UsbDevicePtr& device)
{
    const std::lock_guard<std::mutex> l(mutex);
    devices.push_back(device);
    events.emplace_back(device, true);
}

void FakeUsbBus::Unplug(const UsbDevicePtr& device)
{
    const std::lock_guard<std::mutex> l(mutex);
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    events.emplace_back(device, false);
}

bool FakeUsbBus::Acquire()
{
    if (initFails) return false;
    ++references;
    return true;
}

std::vector<UsbDevicePtr> FakeUsbBus::GetDevices()
{
    const std::lock_guard<std::mutex> l(mutex);
    return devices;
}

bool FakeUsbBus::RegisterHotplug(HotplugListener* l)
{
    if (!hotplugSupported) return false;
    listener = l;
    return true;
}

void FakeUsbBus::HandleEvents(int)
{
    std::deque<std::pair<UsbDevicePtr, bool>> now;
    {
        const std::lock_guard<std::mutex> l(mutex);
        // Taking the events out under the lock lets a listener call Plug, Unplug or GetDevices
        // without deadlock; events it adds wait for the next call.
        now.swap(events);
    }
    // Without a listener the events just taken are dropped, not kept for a later one.
    if (listener == nullptr) return;
    for (const auto& e : now)
        if (e.second) listener->UsbArrived(e.first);
        else listener->UsbLeft(e.first);
}
