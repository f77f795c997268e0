// USB bulk transfers to the controller through libusb-1.0.
#include "controller/UsbTransport.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "controller/ControllerInstances.h"

// These codes differ from those of UsbEnum::ClassifySerialText, which gives 49 to 52 for the same
// four prefixes; the two must not be mixed.
int32_t UsbTransport::ModelOfSerialText(const std::string& text)
{
    static const struct { const char* prefix; int32_t model; } table[] = {
        { "0003009.", 6 }, { "0003004.", 7 }, { "000300e.", 8 }, { "000300d.", 9 } };
    if (text.size() < 8) return 0;
    for (const auto& t : table)
        if (text.compare(0, 8, t.prefix) == 0) return t.model;
    return 0;
}

// Compares everything after the eight-character prefix with the serial padded to eight digits:
// 1234 matches "0003009.00001234" but not "0003009.1234". The value -1 accepts any device, so it
// cannot be used to ask for one particular serial.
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
bool HasVendorInterface(const UsbDevice& dev)
{
    UsbConfiguration cfg;
    if (!dev.GetConfiguration(cfg) || cfg.settings.empty()) return false;
    const UsbInterfaceSetting& first = cfg.settings.front();
    return first.interfaceNumber == 0 && first.interfaceClass == 255 && first.endpointCount == 2;
}

std::string ReadText(UsbDeviceHandle& h, uint8_t index)
{
    unsigned char text[129] = {};
    const int n = h.GetStringAscii(index, text, 128);
    // The buffer is one byte larger than the 128 asked for, and the count is capped to match. A
    // failed read gives empty text, which no model matches.
    return n > 0 ? std::string(reinterpret_cast<char*>(text), (size_t) std::min(n, 128)) : std::string();
}

// Walks the bus's devices with the given ids; `take` opens, inspects and
// either keeps a handle (true) or lets it close. The bus reference is kept
// only when a device was taken.
template <typename Take>
std::unique_ptr<UsbTransport> FindOnBus(uint16_t vendor, uint16_t product, Take take)
{
    UsbBus* bus = UsbBusInstance;
    if (bus == nullptr || !bus->Acquire()) return nullptr;
    for (const UsbDevicePtr& dev : bus->GetDevices())
    {
        UsbDeviceDescriptor desc;
        if (dev == nullptr || !dev->GetDescriptor(desc)) continue;
        if (desc.vendorId != vendor || desc.productId != product || !HasVendorInterface(*dev)) continue;
        auto t = take(bus, dev, desc);
        // The bus reference taken above now belongs to the transport, whose destructor releases
        // it. Every other way out of the loop reaches the Release below.
        if (t != nullptr) return t;
    }
    bus->Release();
    return nullptr;
}
}

std::unique_ptr<UsbTransport> UsbTransport::OpenController(int32_t serial, int32_t& model, int32_t& foundSerial)
{
    return FindOnBus(vendorId, productId, [&](UsbBus* bus, const UsbDevicePtr& dev, const UsbDeviceDescriptor& desc)
                     -> std::unique_ptr<UsbTransport> {
        auto h = dev->Open();
        if (h == nullptr) return nullptr;
        const std::string s = ReadText(*h, desc.serialIndex);
        const int32_t m = ModelOfSerialText(s);
        // The claim comes last, so a device that does not match is never claimed; its handle
        // simply closes on return. A non-zero model also proves that the text has at least eight
        // characters, which the offset below relies on.
        if (m == 0 || !SerialMatches(s, serial) || h->ClaimInterface(0) != 0) return nullptr;
        model = m;
        // Parsed as unsigned and then stored in 32 bits: 3000000000 becomes -1294967296, and
        // SerialMatches casts it back the same way.
        foundSerial = (int32_t) std::strtoul(s.c_str() + 8, nullptr, 10);
        return std::unique_ptr<UsbTransport>(new UsbTransport(bus, dev, std::move(h), false));
    });
}

// Takes over an already claimed interface 0 and one bus reference; the destructor gives both back.
UsbTransport::UsbTransport(UsbBus* b, UsbDevicePtr d, std::unique_ptr<UsbDeviceHandle> h, bool inBootloader)
    : bus(b), device(std::move(d)), handle(std::move(h)), bootloader(inBootloader)
{
    UsbDeviceDescriptor desc;
    if (device->GetDescriptor(desc))
    {
        vendor = desc.vendorId;
        product = desc.productId;
    }
    busNumber = device->GetBusNumber();
    if (device->GetPortNumbers(portPath, 8) < 0) std::memset(portPath, 0, sizeof portPath);
}

// Goes from the inside out: the interface needs the open handle, the handle needs its device, and
// both must be gone before the bus reference is released.
UsbTransport::~UsbTransport()
{
    handle->ReleaseInterface(0);
    handle.reset();
    device.reset();
    bus->Release();
}

int UsbTransport::Send(const uint8_t* data, int length, int timeoutMs)
{
    int done = 0;
    // Transfer has one buffer type for both directions. Endpoint 0x01 has bit 7 clear, so the data
    // goes to the device and is only read here.
    const int r = handle->Transfer(0x01, const_cast<uint8_t*>(data), length, done, (unsigned) timeoutMs);
    return r == 0 ? done : Failed;
}

// Separates "nothing usable yet", which is TimedOut, from a real error, which is Failed. Send
// makes no such difference: a timeout there is Failed.
int UsbTransport::Receive(uint8_t* data, int capacity, int timeoutMs)
{
    int done = 0;
    const int r = handle->Transfer(0x81, data, capacity, done, (unsigned) timeoutMs);
    if (r == LIBUSB_ERROR_TIMEOUT) return TimedOut;
    // An overflow means the device sent more than a reply: not one of ours.
    if (r == LIBUSB_ERROR_OVERFLOW) return TimedOut;
    return r == 0 ? done : Failed;
}

// Recognises a controller both in normal operation and in its bootloader. For the models in the
// table a leading 9 instead of 0 marks the bootloader: "9003004.00000012" is looked up as
// "0003004." and gives model 7 with bootloader set.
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
    // Any text that starts with 9 has set the flag by now, so it is taken back when no model fits.
    if (model == 0) bootloader = false;
}

// Derives a stable number from the text with the 32-bit FNV-1a hash: xor first, then multiply,
// with unsigned wrap-around. Clearing the top bit keeps the result from being negative, so it can
// never equal the -1 that means "any serial" in SerialMatches.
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
    // A null or all-zero path accepts the first suitable device anywhere, and the bus number is
    // then ignored too.
    const bool anyPath = portPath == nullptr || std::all_of(portPath, portPath + 8, [](uint8_t b) { return b == 0; });
    return FindOnBus(vendor, product, [&](UsbBus* usb, const UsbDevicePtr& dev, const UsbDeviceDescriptor& desc)
                     -> std::unique_ptr<UsbTransport> {
        if (!anyPath)
        {
            uint8_t path[8] = {};
            const int depth = dev->GetPortNumbers(path, 8);
            // Both paths are filled with zeros, so comparing eight bytes also compares the depth:
            // ports 1.2 do not match 1.2.3.
            if (dev->GetBusNumber() != bus || depth < 0 || std::memcmp(path, portPath, 8) != 0) return nullptr;
        }
        auto h = dev->Open();
        if (h == nullptr) return nullptr;
        Found f;
        const std::string serialText = ReadText(*h, desc.serialIndex);
        ClassifySerialText(serialText, f.model, f.bootloader);
        if (f.model == 4)
        {
            UsbConfiguration cfg;
            const std::string conf = dev->GetConfiguration(cfg) ? ReadText(*h, cfg.configurationIndex) : std::string();
            // Model 4 is recognised by a serial text without a separate number, so its serial is
            // derived from the configuration's text instead.
            f.serial = SerialOfConfigText(conf);
        }
        else if (f.model != 0)
            f.serial = (int32_t) std::strtoul(serialText.c_str() + 8, nullptr, 10);
        if (f.model == 0) return nullptr;
        // Filled before the claim, so it describes the matching device even when the claim fails
        // and the search moves on; the returned pointer alone tells whether a device was opened.
        found = f;
        if (h->ClaimInterface(0) != 0) return nullptr;
        return std::unique_ptr<UsbTransport>(new UsbTransport(usb, dev, std::move(h), f.bootloader));
    });
}
