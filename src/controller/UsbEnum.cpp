// USB discovery: start-time reading, hot-plug arrivals and departures, the
// one-shot scan and the record readers.
#include "controller/UsbEnum.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerList.h"
#include "controller/UsbTransport.h"
#include "core/CoreInstances.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
std::string Hex4(uint16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", (unsigned) v);
    return text;
}

void Log(const std::string& text)
{
    if (LogSinkInstance != nullptr) LogSinkInstance->AddLogLine(text, false);
}

// The text after the last "." (the whole text without one) as a base-10
// integer: leading space, a sign, digits up to the first other character.
int32_t DecimalAfterLastDot(const std::string& text)
{
    const size_t dot = text.rfind('.');
    const std::string tail = dot == std::string::npos ? text : text.substr(dot + 1);
    // Base 10 is explicit so that leading zeros do not mean octal: "0003009.00001234" gives 1234.
    return (int32_t) std::strtol(tail.c_str(), nullptr, 10);
}

// A failed read and an absent string both come back as empty text, so callers need no error path.
// The length is capped at the 255 bytes asked for, whatever count the handle reports.
std::string ReadString(UsbDeviceHandle& h, uint8_t index)
{
    unsigned char text[256] = {};
    const int n = h.GetStringAscii(index, text, 255);
    return n > 0 ? std::string(reinterpret_cast<char*>(text), (size_t) std::min(n, 255)) : std::string();
}
}

UsbEnum::UsbEnum(ControllerList& l) : list(l) {}

UsbEnum::~UsbEnum()
{
    if (initialised) Shutdown();
}

// Tries the eight-character prefixes first, then the whole texts. "0003004.00000012" gives model
// 50 and serial 12, while "9003004.00000012" gives model 306 and serial 0, because rows not marked
// numbered carry no serial. The whole texts must match exactly and leave the serial at 0.
void UsbEnum::ClassifySerialText(const std::string& text, int32_t& model, int32_t& serial)
{
    static const struct { const char* prefix; int32_t model; bool numbered; } prefixes[] = {
        { "0003009.", 49, true }, { "0003004.", 50, true }, { "000300e.", 51, true }, { "000300d.", 52, true },
        { "9003009.", 305, false }, { "9003004.", 306, false }, { "900300e.", 307, false }, { "900300d.", 308, false } };
    static const struct { const char* text; int32_t model; } whole[] = {
        { "000000030001", 33 }, { "900000030001", 34 }, { "000000020001", 17 }, { "900000020001", 18 },
        { "000000010001", 1 } };
    model = 0;
    serial = 0;
    for (const auto& p : prefixes)
        if (text.compare(0, 8, p.prefix) == 0 && text.size() >= 8)
        {
            model = p.model;
            serial = p.numbered ? DecimalAfterLastDot(text) : 0;
            return;
        }
    for (const auto& w : whole)
        if (text == w.text)
        {
            model = w.model;
            return;
        }
}

std::string UsbEnum::SpeedText(int speed)
{
    switch (speed)
    {
        case 1: return "1.5 Mbit/s (USB LowSpeed)";
        case 2: return "12 Mbit/s (USB FullSpeed)";
        case 3: return "480 Mbit/s (USB HighSpeed)";
        case 4: return "5000 Mbit/s (USB SuperSpeed)";
        default: return {};
    }
}

// Must accept the same ids to which ReadUnopenedDevice gives a connection type; otherwise a listed
// device could leave without its departure being queued.
bool UsbEnum::IsRecognised(uint16_t vid, uint16_t pid)
{
    return (vid == UsbTransport::vendorId && pid == UsbTransport::productId)
        || (vid == poKeysVendorId && (pid == poKeysProductIdA || pid == poKeysProductIdB));
}

// Joins the ids and the port path, for example "VID:0x1dc3 PID:0x1001 Path:1.2.4" for bus 1, ports
// 2 and 4. When the port path cannot be read the count is negative, the loop does not run and the
// text ends at the bus number.
std::string UsbEnum::MakeIdentityText(const UsbDevice* device, uint16_t vid, uint16_t pid)
{
    if (device == nullptr) return {};
    std::string text = "VID:0x" + Hex4(vid) + " PID:0x" + Hex4(pid) + " Path:" + std::to_string(device->GetBusNumber());
    uint8_t ports[8] = {};
    const int n = device->GetPortNumbers(ports, 8);
    for (int i = 0; i < n && i < 8; ++i) text += "." + std::to_string(ports[i]);
    return text;
}

void UsbEnum::ReadUnopenedDevice(const UsbDevice* device, ControllerListEntry& r)
{
    r = ControllerListEntry();
    if (device == nullptr) return;
    r.busNumber = device->GetBusNumber();
    r.deviceAddress = device->GetAddress();
    UsbDeviceDescriptor desc;
    // Bus number and address are already set here, but the ids stay 0 when the descriptor cannot
    // be read. ReadDevice tests for that before it goes on.
    if (!device->GetDescriptor(desc)) return;
    r.vendorId = desc.vendorId;
    r.productId = desc.productId;
    if (desc.vendorId == UsbTransport::vendorId && desc.productId == UsbTransport::productId) r.connectionType = 1;
    else if (desc.vendorId == poKeysVendorId && (desc.productId == poKeysProductIdA || desc.productId == poKeysProductIdB))
        r.connectionType = 17;
    r.identity = MakeIdentityText(device, desc.vendorId, desc.productId);
    r.location = std::to_string(r.busNumber);
    const int n = device->GetPortNumbers(r.portPath, 8);
    // Scan compares all eight bytes when it sorts, so a failed read must leave a defined path.
    if (n < 0) std::memset(r.portPath, 0, sizeof r.portPath);
    for (int i = 0; i < n && i < 8; ++i) r.location += "." + std::to_string(r.portPath[i]);
    r.speed = SpeedText(device->GetSpeed());
}

// Builds on ReadUnopenedDevice and adds what needs an open handle: the strings, the HID flags and
// the model. The serial text has to be read before the last step, because both ways of finding the
// model take their number from it.
void UsbEnum::ReadDevice(UsbDevice* device, UsbDeviceHandle* handle, ControllerListEntry& r)
{
    r = ControllerListEntry();
    if (handle == nullptr || device == nullptr) return;
    ReadUnopenedDevice(device, r);
    if (r.vendorId == 0 || r.productId == 0) return;
    r.opened = 1;
    UsbDeviceDescriptor desc;
    if (device->GetDescriptor(desc))
    {
        r.manufacturer = ReadString(*handle, desc.manufacturerIndex);
        r.product = ReadString(*handle, desc.productIndex);
        r.serialText = ReadString(*handle, desc.serialIndex);
    }
    UsbConfiguration cfg;
    if (device->GetConfiguration(cfg))
        for (const UsbInterfaceSetting& s : cfg.settings)
            if (s.interfaceClass == 3)
            {
                r.hid = true;
                // Collects the protocols of all HID interfaces as bits: protocols 1 and 2 together
                // give 3.
                r.hidProtocols |= s.interfaceProtocol;
            }
    // PoKeysProbe may clear the whole record, so nothing read from the device should be added to
    // it after this point without checking connectionType again.
    if (r.connectionType == 1) ClassifySerialText(r.serialText, r.modelCode, r.serial);
    else if (r.connectionType == 17) PoKeysProbe(*handle, r);
}

// Sends the request at most twice and reads up to ten times after each send. With 10 ms per
// transfer, a silent device holds the caller for about 220 ms at worst. The caller fills the
// request from byte 1 on; bytes 0, 6 and 7 are overwritten here.
bool UsbEnum::PoKeysExchange(UsbDeviceHandle& h, uint8_t request[64], uint8_t reply[64], uint8_t& requestId)
{
    // The check byte is the sum of the first seven bytes modulo 256: 0xBB with id 1 and zeros
    // elsewhere gives 0xBC.
    auto sum = [](const uint8_t* p) { return uint8_t(p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6]); };
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        request[0] = 0xBB;
        // A new id for each attempt keeps a late answer to the first send from passing as the
        // answer to the second. The byte wraps from 255 to 0.
        request[6] = ++requestId;
        request[7] = sum(request);
        int done = 0;
        if (h.Transfer(0x02, request, 64, done, 10) != 0) return false;
        for (int read = 0; read < 10; ++read)
        {
            std::memset(reply, 0, 64);
            const int r = h.Transfer(0x82, reply, 64, done, 10);
            // A timeout or a reply that does not match uses up one read and the loop goes on. Any
            // other error ends the reading and leads to the next send, if one is left.
            if (r == LIBUSB_ERROR_TIMEOUT) continue;
            if (r != 0) break;
            // A short reply is not one of ours: its check bytes are missing.
            if (done >= 8 && reply[0] == 0xAA && reply[6] == requestId && reply[7] == sum(reply)) return true;
        }
    }
    return false;
}

// Confirms that a device with PoKeys ids is a supported one. The model and serial set first are
// provisional: unless the exchange succeeds and the type byte is known, the record is cleared,
// which also sets connectionType back to 0 and so keeps the device out of the list.
void UsbEnum::PoKeysProbe(UsbDeviceHandle& h, ControllerListEntry& r)
{
    r.modelCode = 4096;
    r.serial = DecimalAfterLastDot(r.serialText);
    r.version = 0;
    uint8_t request[64] = {}, reply[64] = {};
    uint8_t requestId = 0;
    bool ok = h.ClaimInterface(3) == 0;
    if (ok)
    {
        request[1] = 0;
        ok = PoKeysExchange(h, request, reply, requestId) && std::memcmp(reply + 8, "PKEx", 4) == 0;
        // Released whether or not the exchange succeeded, but only after a successful claim.
        h.ReleaseInterface(3);
    }
    if (ok && (reply[18] == 0x20 || reply[18] == 0x26))
    {
        r.modelCode = reply[18] == 0x20 ? 4097 : 4113;
        // The high half of byte 4 plus one counts hundred thousands, the low half thousands: bytes
        // 0x31 and 5 give 4 * 100000 + 1 * 1000 + 5 = 401005.
        r.version = ((reply[4] >> 4) + 1) * 100000 + (reply[4] & 0x0F) * 1000 + reply[5];
        return;
    }
    r = ControllerListEntry();
}

std::string UsbEnum::ArrivalLine(const ControllerListEntry& r, bool opened)
{
    std::string line = "USB add: VID: 0x" + Hex4(r.vendorId) + " PID: 0x" + Hex4(r.productId) + " [Bus: "
        + std::to_string(r.busNumber) + " Dev: " + std::to_string(r.deviceAddress) + "] (" + r.location + ")";
    if (!r.speed.empty()) line += " Speed:" + r.speed;
    if (opened)
    {
        if (!r.manufacturer.empty()) line += ", Manufacturer:" + r.manufacturer;
        if (!r.product.empty()) line += ", Product:" + r.product;
        if (!r.serialText.empty()) line += ", Serial:" + r.serialText;
        if (r.connectionType != 0)
        {
            // Zero stands for "not known" and is left out. The cast prints a number above
            // 2147483647, held as a negative value, in its unsigned form.
            if (r.serial != 0) line += ", SerialNumber:" + std::to_string((uint32_t) r.serial);
            if (r.version != 0) line += ", Version:" + std::to_string((uint32_t) r.version);
        }
    }
    else if (r.connectionType == 1)
        line += " - CONTROLLER NOT AVAILABLE";
    return line + "\n";
}

bool UsbEnum::Start()
{
    // A second call must not take another bus reference, since Shutdown gives back just one.
    if (initialised) return true;
    hotplug = false;
    bus = UsbBusInstance;
    if (bus == nullptr || !bus->Acquire())
    {
        bus = nullptr;
        return false;
    }
    initialised = true;
    // Registered before the devices are listed, so that one plugged in during the listing is still
    // reported. The events wait until Tick calls HandleEvents.
    if (bus->HasHotplug()) hotplug = bus->RegisterHotplug(this);
    for (const UsbDevicePtr& dev : bus->GetDevices())
    {
        if (dev == nullptr) continue;
        auto h = dev->Open();
        if (h == nullptr) continue;  // not listed and not logged at start
        ControllerListEntry r;
        ReadDevice(dev.get(), h.get(), r);
        // Type 0 covers both foreign devices and PoKeys devices that failed the probe.
        if (r.connectionType != 0) list.AddEntry(r);
    }
    startTimer(tickMs);
    return true;
}

void UsbEnum::Stop()
{
    if (initialised) Shutdown();
}

// The order matters: first the timer, so that no tick uses the bus any more, then the listener,
// then the queued devices, whose references must go while the bus is still held, and last the bus
// itself. The flags make a second call harmless.
void UsbEnum::Shutdown()
{
    stopTimer();
    if (bus != nullptr && hotplug) bus->DeregisterHotplug(this);
    hotplug = false;
    {
        const juce::ScopedLock l(queueLock);
        arrivals.clear();
    }
    departures.clear();
    if (bus != nullptr && initialised) bus->Release();
    bus = nullptr;
    initialised = false;
}

// Runs inside HandleEvents, where devices must not be opened, so it only queues the device for the
// second half of the same tick.
void UsbEnum::UsbArrived(const UsbDevicePtr& device)
{
    UsbDeviceDescriptor desc;
    if (device == nullptr || !device->GetDescriptor(desc) || desc.vendorId == 0 || desc.productId == 0) return;
    QueueArrival(device);
}

void UsbEnum::UsbLeft(const UsbDevicePtr& device)
{
    UsbDeviceDescriptor desc;
    if (device == nullptr || !device->GetDescriptor(desc) || desc.vendorId == 0 || desc.productId == 0) return;
    Log("USB remove: VID: 0x" + Hex4(desc.vendorId) + " PID: 0x" + Hex4(desc.productId));
    // Only the ids are kept; Tick compares them with a fresh scan to find out which entry has
    // gone.
    if (IsRecognised(desc.vendorId, desc.productId)) departures.emplace_back(desc.vendorId, desc.productId);
}

void UsbEnum::QueueArrival(const UsbDevicePtr& device)
{
    const juce::ScopedLock l(queueLock);
    arrivals.push_back(device);
}

// Delivers events first, so that departures and arrivals reported now are handled in this same
// tick. Departures come before arrivals, so a device that was unplugged and plugged in again has
// its old entry reconciled before the new one is added.
void UsbEnum::Tick()
{
    if (!initialised || bus == nullptr) return;
    bus->HandleEvents(1);
    // Reconciliation opens devices, which the event handling must not do.
    const auto gone = std::move(departures);
    departures.clear();
    for (const auto& ids : gone)
    {
        std::vector<ControllerListEntry> present;
        // Ids alone cannot tell two equal devices apart, so the list gets those still present and
        // can keep their entries.
        Scan(present, ids.first, ids.second);
        list.RemoveUsbDevice(ids.first, ids.second, present);
    }
    // Held until the queue is empty, so QueueArrival on another thread waits while devices are
    // being opened and read.
    const juce::ScopedLock l(queueLock);
    while (!arrivals.empty())
    {
        // The copy keeps the device alive after pop_back drops the queue's reference.
        const UsbDevicePtr device = arrivals.back();
        arrivals.pop_back();
        OnDeviceArrived(device);
    }
}

// Logs every arrival but lists only a recognised device that could be opened.
void UsbEnum::OnDeviceArrived(const UsbDevicePtr& device)
{
    if (device == nullptr) return;
    ControllerListEntry r;
    if (auto h = device->Open())
    {
        ReadDevice(device.get(), h.get(), r);
        Log(ArrivalLine(r, true));
        if (r.connectionType != 0) list.AddEntry(r);
        return;
    }
    ReadUnopenedDevice(device.get(), r);
    Log(ArrivalLine(r, false));
}

void UsbEnum::Scan(std::vector<ControllerListEntry>& out, uint16_t vid, uint16_t pid)
{
    out.clear();
    UsbBus* usb = UsbBusInstance;
    // Takes its own bus reference, independent of the one Start holds, and gives it back after the
    // loop has let go of its devices.
    if (usb == nullptr || !usb->Acquire()) return;
    for (const UsbDevicePtr& dev : usb->GetDevices())
    {
        if (dev == nullptr) continue;
        ControllerListEntry r;
        int error = 0;
        if (auto h = dev->Open(&error)) ReadDevice(dev.get(), h.get(), r);
        else
        {
            ReadUnopenedDevice(dev.get(), r);
            // The reason stays with a controller the operator cannot use.
            if (r.connectionType != 0) r.openError = error != 0 ? error : LIBUSB_ERROR_OTHER;
        }
        if (vid != 0 && (r.vendorId != vid || r.productId != pid)) continue;
        out.push_back(r);
    }
    usb->Release();
    std::sort(out.begin(), out.end(), [](const ControllerListEntry& a, const ControllerListEntry& b) {
        if (a.busNumber != b.busNumber) return a.busNumber < b.busNumber;
        // Compares ports as numbers, so port 2 comes before port 10, which a text sort would
        // reverse. The zero fill puts a hub's path before those of the devices behind it.
        return std::memcmp(a.portPath, b.portPath, 8) < 0;
    });
}
