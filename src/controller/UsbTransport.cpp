// USB bulk transfers to the controller through libusb-1.0.
#include "controller/UsbTransport.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libusb.h>

int32_t UsbTransport::ModelOfSerialText(const std::string& text)
{
    static const struct { const char* prefix; int32_t model; } table[] = {
        { "0003009.", 6 }, { "0003004.", 7 }, { "000300e.", 8 }, { "000300d.", 9 } };
    if (text.size() < 8) return 0;
    for (const auto& t : table)
        if (text.compare(0, 8, t.prefix) == 0) return t.model;
    return 0;
}

bool UsbTransport::SerialMatches(const std::string& text, int32_t serial)
{
    if (serial == -1) return true;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08lu", (unsigned long) (uint32_t) serial);
    return text.size() >= 8 && text.compare(8, std::string::npos, digits) == 0;
}

namespace
{
// The controller's interface: configuration 0, first interface of the
// vendor-specific class with two endpoints.
bool HasVendorInterface(libusb_device* dev)
{
    libusb_config_descriptor* cfg = nullptr;
    if (libusb_get_config_descriptor(dev, 0, &cfg) != 0 || cfg == nullptr) return false;
    bool ok = cfg->bNumInterfaces > 0 && cfg->interface[0].num_altsetting > 0
        && cfg->interface[0].altsetting[0].bInterfaceClass == 255
        && cfg->interface[0].altsetting[0].bNumEndpoints == 2;
    libusb_free_config_descriptor(cfg);
    return ok;
}
}

std::unique_ptr<UsbTransport> UsbTransport::OpenController(int32_t serial, int32_t& model, int32_t& foundSerial)
{
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    libusb_device_handle* chosen = nullptr;
    for (ssize_t i = 0; i < count && chosen == nullptr; ++i)
    {
        libusb_device_descriptor desc {};
        if (libusb_get_device_descriptor(list[i], &desc) != 0) continue;
        if (desc.idVendor != vendorId || desc.idProduct != productId || !HasVendorInterface(list[i])) continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0) continue;
        unsigned char text[129] = {};
        const int n = libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, text, 128);
        const std::string s = n > 0 ? std::string(reinterpret_cast<char*>(text), (size_t) n) : std::string();
        const int32_t m = ModelOfSerialText(s);
        if (m != 0 && SerialMatches(s, serial) && libusb_claim_interface(h, 0) == 0)
        {
            model = m;
            foundSerial = (int32_t) std::strtoul(s.c_str() + 8, nullptr, 10);
            chosen = h;
        }
        else
            libusb_close(h);
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    if (chosen == nullptr)
    {
        libusb_exit(ctx);
        return nullptr;
    }
    return std::unique_ptr<UsbTransport>(new UsbTransport(ctx, chosen));
}

UsbTransport::~UsbTransport()
{
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(context);
}

int UsbTransport::Send(const uint8_t* data, int length, int timeoutMs)
{
    int done = 0;
    const int r = libusb_bulk_transfer(handle, 0x01, const_cast<uint8_t*>(data), length, &done, (unsigned) timeoutMs);
    return r == 0 ? done : Failed;
}

int UsbTransport::Receive(uint8_t* data, int capacity, int timeoutMs)
{
    int done = 0;
    const int r = libusb_bulk_transfer(handle, 0x81, data, capacity, &done, (unsigned) timeoutMs);
    if (r == LIBUSB_ERROR_TIMEOUT) return TimedOut;
    // An overflow means the device sent more than a reply: not one of ours.
    if (r == LIBUSB_ERROR_OVERFLOW) return TimedOut;
    return r == 0 ? done : Failed;
}

void UsbTransport::ClassifySerialText(const std::string& text, int32_t& model, bool& bootloader)
{
    model = 0;
    bootloader = false;
    if (text.compare(0, 12, "000000010001") == 0 || text.compare(0, 12, "000000020001") == 0) return;
    if (text.size() < 8) return;
    if (text.compare(0, 8, "00000003") == 0) { model = 4; return; }
    const std::string head = text.substr(0, 8);
    if (head == "0003000.") { model = 5; return; }
    if (head == "9003000.") { model = 5; bootloader = true; return; }
    std::string asApplication = head;
    if (asApplication[0] == '9')
    {
        asApplication[0] = '0';
        bootloader = true;
    }
    model = ModelOfSerialText(asApplication);
    if (model == 0) bootloader = false;
}

int32_t UsbTransport::SerialOfConfigText(const std::string& text)
{
    uint32_t h = 0x811C9DC5u;
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 16777619u;
    }
    return int32_t(h & 0x7FFFFFFFu);
}

std::unique_ptr<UsbTransport> UsbTransport::OpenMatching(uint16_t vendor, uint16_t product, uint8_t bus,
                                                         const uint8_t portPath[8], Found& found)
{
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0) return nullptr;
    const bool anyPath = portPath == nullptr || std::all_of(portPath, portPath + 8, [](uint8_t b) { return b == 0; });
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    libusb_device_handle* chosen = nullptr;
    for (ssize_t i = 0; i < count && chosen == nullptr; ++i)
    {
        libusb_device_descriptor desc {};
        if (libusb_get_device_descriptor(list[i], &desc) != 0) continue;
        if (desc.idVendor != vendor || desc.idProduct != product || !HasVendorInterface(list[i])) continue;
        if (!anyPath)
        {
            uint8_t path[8] = {};
            const int depth = libusb_get_port_numbers(list[i], path, 8);
            if (libusb_get_bus_number(list[i]) != bus || depth < 0 || std::memcmp(path, portPath, 8) != 0) continue;
        }
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0) continue;
        unsigned char text[129] = {};
        const int n = libusb_get_string_descriptor_ascii(h, desc.iSerialNumber, text, 128);
        const std::string s = n > 0 ? std::string(reinterpret_cast<char*>(text), (size_t) n) : std::string();
        Found f;
        ClassifySerialText(s, f.model, f.bootloader);
        if (f.model == 4)
        {
            libusb_config_descriptor* cfg = nullptr;
            unsigned char conf[129] = {};
            int m = 0;
            if (libusb_get_config_descriptor(list[i], 0, &cfg) == 0 && cfg != nullptr)
            {
                m = libusb_get_string_descriptor_ascii(h, cfg->iConfiguration, conf, 128);
                libusb_free_config_descriptor(cfg);
            }
            f.serial = SerialOfConfigText(m > 0 ? std::string(reinterpret_cast<char*>(conf), (size_t) m) : std::string());
        }
        else if (f.model != 0)
            f.serial = (int32_t) std::strtoul(s.c_str() + 8, nullptr, 10);
        if (f.model != 0) found = f;
        if (f.model != 0 && libusb_claim_interface(h, 0) == 0)
            chosen = h;
        else
            libusb_close(h);
    }
    if (count >= 0) libusb_free_device_list(list, 1);
    if (chosen == nullptr)
    {
        libusb_exit(ctx);
        return nullptr;
    }
    return std::unique_ptr<UsbTransport>(new UsbTransport(ctx, chosen));
}
