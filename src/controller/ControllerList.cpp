// The controller list: entries, de-duplication, expiry, sorting and texts.
#include "controller/ControllerList.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerSettings.h"
#include <algorithm>
#include <chrono>

// Keeps the choosable controllers in one locked vector that discovery feeds and a one-second timer
// prunes. Start empties it, adds the simulation entry, then lets USB and network discovery append
// through AddEntry. Network entries live only while repeated sightings renew their last-seen time;
// USB entries stay until a scan reports them gone. Changes to the set of entries reach the
// listener through Notify, which runs under the write lock.
ControllerList* ControllerListInstance = nullptr;

// Both discovery members get a reference to a list whose lock and entries are not constructed yet,
// as those are declared later. Their constructors may store it but must not call back.
ControllerList::ControllerList() : net(*this), usbEnum(*this) {}

ControllerList::~ControllerList()
{
    stopTimer();
    // Discovery stops before the lock is taken: its threads add entries under this lock, and
    // waiting for one while holding it could deadlock. It must also stop here, since entries and
    // lock are destroyed before net and usbEnum.
    net.Stop();
    usbEnum.Stop();
    const juce::ScopedWriteLock w(lock);
    entries.clear();
}

int64_t ControllerList::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void ControllerList::Notify()
{
    if (listener != nullptr) listener->ControllerListChange();
}

void ControllerList::Start(bool useUsb, bool useNetwork, Listener* l)
{
    Stop();
    {
        const juce::ScopedWriteLock w(lock);
        listener = l;
    }
    // The new listener is already set, so it is told of the empty list before the simulation entry
    // arrives.
    Clear();
    AddEntry(ControllerListEntry());
    if (useUsb) usbEnum.Start();
    if (useNetwork)
    {
        const ControllerSettings& st = ControllerSettings::Current();
        net.Start(st.connectionPort, (uint32_t) st.connectionAdapterIP);
    }
    Sort();
    startTimer(1000);
}

void ControllerList::Stop()
{
    stopTimer();
    net.Stop();
    usbEnum.Stop();
    const juce::ScopedWriteLock w(lock);
    listener = nullptr;
}

int ControllerList::GetCount() const
{
    const juce::ScopedReadLock r(lock);
    return (int) entries.size();
}

const ControllerListEntry* ControllerList::GetEntry(int index) const
{
    const juce::ScopedReadLock r(lock);
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].get() : nullptr;
}

int64_t ControllerList::GetLastSeen(int index) const
{
    const juce::ScopedReadLock r(lock);
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index]->lastSeen : -1;
}

void ControllerList::AddEntry(const ControllerListEntry& entry)
{
    const juce::ScopedWriteLock w(lock);
    const int64_t now = NowMs();
    // A network controller is the same entry only if all these fields match. After a change of
    // address or version it is appended as new, and the old entry expires once it is no longer
    // renewed.
    if (entry.connectionType == 4097)
        for (auto& e : entries)
            if (e->connectionType == 4097 && e->modelCode == entry.modelCode && e->ipAddress == entry.ipAddress
                && e->netMask == entry.netMask && e->port == entry.port && e->mac == entry.mac
                && e->dhcp == entry.dhcp && e->serial == entry.serial && e->version == entry.version)
            {
                e->lastSeen = now;
                return;
            }
    auto copy = std::make_unique<ControllerListEntry>(entry);
    copy->lastSeen = now;
    entries.push_back(std::move(copy));
    Notify();
}

void ControllerList::RemoveUsbDevice(uint16_t vid, uint16_t pid, const std::vector<ControllerListEntry>& present)
{
    const juce::ScopedWriteLock w(lock);
    // Walks backwards, so among several entries with these ids the last one missing from the scan
    // is removed.
    for (size_t i = entries.size(); i-- > 0;)
    {
        const ControllerListEntry& e = *entries[i];
        if (e.vendorId != vid || e.productId != pid) continue;
        const bool stillThere = std::any_of(present.begin(), present.end(),
                                            [&](const ControllerListEntry& p) { return p.identity == e.identity; });
        if (stillThere) continue;
        entries.erase(entries.begin() + (long) i);
        Notify();
        return;
    }
}

void ControllerList::Clear()
{
    const juce::ScopedWriteLock w(lock);
    entries.clear();
    entries.shrink_to_fit();
    Notify();
}

void ControllerList::Expire(int64_t now)
{
    const juce::ScopedWriteLock w(lock);
    // Going backwards keeps the remaining indexes valid after an erase. The unsigned cast turns a
    // negative age into a huge one: at now = 5000, last seen 4000 stays (age 1000), while 3999 and
    // 5001 are both removed.
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i]->connectionType == 4097 && uint64_t(now - entries[i]->lastSeen) > uint64_t(expiryMs))
        {
            entries.erase(entries.begin() + (long) i);
            Notify();
        }
}

void ControllerList::Sort()
{
    const juce::ScopedWriteLock w(lock);
    if (entries.size() < 2) return;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a->connectionType != b->connectionType) return a->connectionType < b->connectionType;
        if (a->modelCode != b->modelCode) return a->modelCode < b->modelCode;
        // Types with bit 4096 set are network ones, so 1 and 17 pass and 4097 does not. Other
        // entries of equal type and model compare as equal, and std::sort promises no order among
        // those.
        const bool usb = a->connectionType > 0 && (a->connectionType & 4096) == 0;
        if (!usb) return false;
        if (a->busNumber != b->busNumber) return a->busNumber < b->busNumber;
        return std::lexicographical_compare(a->portPath, a->portPath + 8, b->portPath, b->portPath + 8);
    });
}

std::string ControllerList::GetModelName(int32_t model)
{
    // Codes 305 to 308 are the bootloader forms of 49 to 52, each 256 higher. Model codes and
    // connection types are separate numberings: 4097 and 4113 occur in both with different
    // meanings.
    switch (model)
    {
        case 0: return "Simulation";
        case 1: return "Vantrello RZ-A";
        case 2: return "Vantrello RZ-A (bootloader)";
        case 17: case 19: return "Vantrello RZ-B";
        case 18: case 20: return "Vantrello RZ-B (bootloader)";
        case 33: return "Vantrello RZ-C (v1)";
        case 34: return "Vantrello RZ-C (v1) (bootloader)";
        case 49: return "Vantrello RZ-C";
        case 50: return "Vantrello RZ-C/D";
        case 51: return "Vantrello RZ-C Yelt";
        case 52: return "Vantrello RZ-C Qamr";
        case 305: return "Vantrello RZ-C (bootloader)";
        case 306: return "Vantrello RZ-C/D (bootloader)";
        case 307: return "Vantrello RZ-C Yelt (bootloader)";
        case 308: return "Vantrello RZ-C Qamr (bootloader)";
        case 4096: return "PoLabs PoKeys";
        case 4097: return "PoLabs PoKeys57CNC";
        case 4113: return "PoLabs PoKeys57CNCdb25";
        default: return "Unknown";
    }
}

std::string ControllerList::GetTypeName(int32_t type)
{
    switch (type)
    {
        case 0: return "Simulation";
        case 1: return "Vantrello USB";
        case 17: return "PoLabs USB";
        case 4097: return "Vantrello NET";
        case 4113: return "PoLabs NET";
        default: return "Unknown";
    }
}

std::string ControllerList::GetEntryText(int32_t deviceCode, int32_t serial, uint32_t ip)
{
    // Undoes DeviceCode: 0x10010031 splits into type 4097 and model 49. Model 0 leaves out both
    // model and serial, but a type 4097 address is still shown.
    const int32_t type = deviceCode >> 16;
    const int32_t model = deviceCode & 0xffff;
    std::string text = (type == 1 || type == 17) ? "USB" : (type == 4097 || type == 4113) ? "NET" : "Simulation";
    if (model != 0)
    {
        text += ", " + GetModelName(model);
        if (serial > 0) text += ", Serial: " + std::to_string(serial);
    }
    if (type == 4097 && ip != 0) text += ", IP:" + NetEnum::IPToText(ip);
    return text;
}
