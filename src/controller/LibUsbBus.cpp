// libusb-1.0 behind the USB seam.
#include "controller/LibUsbBus.h"
#include "controller/ControllerInstances.h"

// Adapts libusb's default context to the UsbBus interface. Devices come from GetDevices or from
// the hotplug callback, in both cases through Wrap, and opening one yields a handle object that
// closes itself. Hotplug callbacks run while libusb handles events, so a registered listener
// depends on HandleEvents being called. Acquire must succeed before the other calls, and handles
// and devices must be gone before the last Release, because their destructors still call libusb.
UsbBus* UsbBusInstance = nullptr;

namespace
{
class LibUsbHandle final : public UsbDeviceHandle
{
public:
    // Takes ownership of an open handle; the destructor closes it, so it must not be closed
    // elsewhere.
    explicit LibUsbHandle(libusb_device_handle* h) : handle(h) {}
    ~LibUsbHandle() override { libusb_close(handle); }

    int GetStringAscii(uint8_t index, unsigned char* text, int capacity) override
    {
        // In USB descriptors index 0 means that the device has no such string, so the device is
        // not asked.
        if (index == 0) return LIBUSB_ERROR_INVALID_PARAM;
        return libusb_get_string_descriptor_ascii(handle, index, text, capacity);
    }
    int ClaimInterface(int number) override { return libusb_claim_interface(handle, number); }
    void ReleaseInterface(int number) override { libusb_release_interface(handle, number); }
    int Transfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned timeoutMs) override
    {
        // Cleared first so that a failed call cannot leave an old count. After a timeout the count
        // can still be above 0, because part of the data may have moved. The direction follows
        // from the top bit of the endpoint address, and a timeout of 0 waits without limit.
        transferred = 0;
        return libusb_bulk_transfer(handle, endpoint, data, length, &transferred, timeoutMs);
    }

private:
    libusb_device_handle* handle;
};

class LibUsbDevice final : public UsbDevice
{
public:
    // The added reference keeps the device valid after the enumeration list or the hotplug
    // callback that supplied it is gone.
    explicit LibUsbDevice(libusb_device* d) : device(libusb_ref_device(d)) {}
    ~LibUsbDevice() override { libusb_unref_device(device); }

    bool GetDescriptor(UsbDeviceDescriptor& out) const override
    {
        libusb_device_descriptor d {};
        if (libusb_get_device_descriptor(device, &d) != 0) return false;
        out.vendorId = d.idVendor;
        out.productId = d.idProduct;
        out.manufacturerIndex = d.iManufacturer;
        out.productIndex = d.iProduct;
        out.serialIndex = d.iSerialNumber;
        return true;
    }
    bool GetConfiguration(UsbConfiguration& out) const override
    {
        libusb_config_descriptor* cfg = nullptr;
        // Reads the first configuration by index, whether or not it is the active one. On failure
        // `out` is left untouched.
        if (libusb_get_config_descriptor(device, 0, &cfg) != 0 || cfg == nullptr) return false;
        out.configurationIndex = cfg->iConfiguration;
        out.settings.clear();
        for (int i = 0; i < cfg->bNumInterfaces; ++i)
            for (int a = 0; a < cfg->interface[i].num_altsetting; ++a)
            {
                // Each alternate setting becomes its own entry, so an interface with two of them
                // appears twice under the same number.
                const libusb_interface_descriptor& s = cfg->interface[i].altsetting[a];
                out.settings.push_back({ s.bInterfaceNumber, s.bInterfaceClass, s.bInterfaceProtocol, s.bNumEndpoints });
            }
        libusb_free_config_descriptor(cfg);
        return true;
    }
    uint8_t GetBusNumber() const override { return libusb_get_bus_number(device); }
    uint8_t GetAddress() const override { return libusb_get_device_address(device); }
    // Returns how many port numbers were written, or a negative libusb error, which includes a
    // capacity too small for the path.
    int GetPortNumbers(uint8_t* ports, int capacity) const override
    {
        return libusb_get_port_numbers(device, ports, capacity);
    }
    int GetSpeed() const override { return libusb_get_device_speed(device); }
    std::unique_ptr<UsbDeviceHandle> Open(int* error) override
    {
        libusb_device_handle* h = nullptr;
        const int r = libusb_open(device, &h);
        // Written on success too, as 0, so the caller need not preset it.
        if (error != nullptr) *error = r;
        if (r != 0 || h == nullptr) return nullptr;
        return std::make_unique<LibUsbHandle>(h);
    }

private:
    libusb_device* device;
};
}

LibUsbBus::~LibUsbBus()
{
    // libusb holds a raw pointer to this object for its callbacks, so they must be withdrawn
    // before the object goes away.
    if (registered) DeregisterHotplug(listener);
}

// Every call makes a new wrapper, so two wrappers of the same device are different pointers;
// compare bus number and address instead.
UsbDevicePtr LibUsbBus::Wrap(libusb_device* device)
{
    return device == nullptr ? nullptr : std::make_shared<LibUsbDevice>(device);
}

bool LibUsbBus::Acquire()
{
    // The default context is counted by libusb: each successful Acquire needs one Release, and a
    // failed one needs none.
    if (libusb_init(nullptr) == 0)
    {
        // The library's own messages would only repeat what we report.
        libusb_set_option(nullptr, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_NONE);
        return true;
    }
    return false;
}

void LibUsbBus::Release()
{
    libusb_exit(nullptr);
}

std::vector<UsbDevicePtr> LibUsbBus::GetDevices()
{
    std::vector<UsbDevicePtr> out;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    for (ssize_t i = 0; i < count; ++i) out.push_back(Wrap(list[i]));
    // The 1 drops the list's own references; the wrappers keep theirs. A negative count is an
    // error with no list to free, and the loop above then does not run, so the result is empty.
    if (count >= 0) libusb_free_device_list(list, 1);
    return out;
}

bool LibUsbBus::HasHotplug()
{
    return libusb_has_capability(LIBUSB_CAP_HAS_CAPABILITY) > 0 && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) > 0;
}

int LIBUSB_CALL LibUsbBus::Callback(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* user)
{
    auto* self = static_cast<LibUsbBus*>(user);
    if (self == nullptr || self->listener == nullptr || device == nullptr) return 0;
    // Wrapped so that the listener may keep the device after this callback returns.
    const UsbDevicePtr d = Wrap(device);
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) self->listener->UsbArrived(d);
    else if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) self->listener->UsbLeft(d);
    return 0;  // stay registered
}

bool LibUsbBus::RegisterHotplug(HotplugListener* l)
{
    // One registration at a time: a second call replaces the first, whose callback handles would
    // otherwise be overwritten and could no longer be withdrawn.
    if (registered) DeregisterHotplug(listener);
    // Set before registering, since events may arrive as soon as libusb knows the callback.
    // Devices already connected are not reported, because the enumerate flag is not passed;
    // GetDevices finds those.
    listener = l;
    arrivals = departures = 0;
    if (libusb_hotplug_register_callback(nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, LIBUSB_HOTPLUG_NO_FLAGS,
                                         LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                         Callback, this, &arrivals) != LIBUSB_SUCCESS)
    {
        listener = nullptr;
        return false;
    }
    if (libusb_hotplug_register_callback(nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                                         LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                         Callback, this, &departures) != LIBUSB_SUCCESS)
    {
        // Both callbacks or neither: arrivals without departures would leave the listener with
        // devices that never go away.
        libusb_hotplug_deregister_callback(nullptr, arrivals);
        arrivals = 0;
        listener = nullptr;
        return false;
    }
    registered = true;
    return true;
}

// The argument is ignored; the single current registration is dropped, and a call without one does
// nothing.
void LibUsbBus::DeregisterHotplug(HotplugListener*)
{
    if (!registered) return;
    if (arrivals != 0) libusb_hotplug_deregister_callback(nullptr, arrivals);
    if (departures != 0) libusb_hotplug_deregister_callback(nullptr, departures);
    arrivals = departures = 0;
    registered = false;
    listener = nullptr;
}

void LibUsbBus::HandleEvents(int timeoutMs)
{
    timeval tv { 0, timeoutMs * 1000 };
    // Returns after handling events or when the time is up, whichever comes first; 50 ms is passed
    // as 50,000 microseconds.
    libusb_handle_events_timeout_completed(nullptr, &tv, nullptr);
}
