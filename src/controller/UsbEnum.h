#pragma once
// USB discovery for the controller list: reads every device once at start,
// then follows plugging and unplugging through hot-plug events that a 500 ms
// timer lets the library deliver. Recognises the maker's controllers (by
// their serial-number text) and PoKeys devices (by a probe exchange), writes
// one log line per arrival and departure, and offers a one-shot scan of all
// devices for the list's reconciliation and the log window's USB report.
//
// Ownership: a member of ControllerList, which starts and stops it. The
// devices it reads come from UsbBusInstance; without a bus it finds nothing.
// Threads: everything on the message thread (Start, Stop, the tick and the
// hot-plug callbacks inside it, Scan); QueueArrival takes the queue's lock,
// which is always taken before the list's lock.
#include "controller/ControllerListEntry.h"
#include "controller/UsbBus.h"
#include <juce_events/juce_events.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ControllerList;

class UsbEnum final : private juce::Timer, private UsbBus::HotplugListener
{
public:
    static constexpr uint16_t poKeysVendorId = 0x1DC3;
    static constexpr uint16_t poKeysProductIdA = 0x1001;
    static constexpr uint16_t poKeysProductIdB = 0x1002;
    static constexpr int tickMs = 500;

    explicit UsbEnum(ControllerList& list);
    ~UsbEnum() override;

    /// Initialises the bus, registers for hot-plug when it can, adds every
    /// controller present and starts the tick. False when the bus cannot be
    /// initialised (no USB, or no bus at all); true at once when started.
    bool Start();
    void Stop();
    void Shutdown();
    bool IsStarted() const { return initialised; }
    bool HasHotplug() const { return hotplug; }

    /// One tick: deliver events, reconcile departures, read queued arrivals
    /// newest first. The timer calls it; tests may too.
    void Tick();
    /// Queues a newly arrived device for the next tick to read. Any thread.
    void QueueArrival(const UsbDevicePtr& device);
    void OnDeviceArrived(const UsbDevicePtr& device);

    /// Fills `record` from an opened device (cleared when `handle` is null).
    static void ReadDevice(UsbDevice* device, UsbDeviceHandle* handle, ControllerListEntry& record);
    /// Fills what can be read without opening (cleared when `device` is null).
    static void ReadUnopenedDevice(const UsbDevice* device, ControllerListEntry& record);
    static std::string MakeIdentityText(const UsbDevice* device, uint16_t vendorId, uint16_t productId);
    /// One request and its accepted reply (64 bytes each); `requestId` is
    /// advanced before every send.
    static bool PoKeysExchange(UsbDeviceHandle& handle, uint8_t request[64], uint8_t reply[64], uint8_t& requestId);
    /// Every device (vendorId 0) or those with both ids, sorted by bus and
    /// port path; works whether or not Start ran. A controller that does not
    /// open keeps the library's error code in `openError`.
    static void Scan(std::vector<ControllerListEntry>& out, uint16_t vendorId, uint16_t productId);
    static void Rescan(std::vector<ControllerListEntry>& out) { Scan(out, 0, 0); }

    /// Model code and serial number the maker's serial text names (model 0
    /// for a text no row matches).
    static void ClassifySerialText(const std::string& text, int32_t& model, int32_t& serial);
    static std::string SpeedText(int speed);
    /// The arrival log line of a record ("USB add: ..."), with the line break.
    static std::string ArrivalLine(const ControllerListEntry& record, bool opened);

private:
    void timerCallback() override { Tick(); }
    void UsbArrived(const UsbDevicePtr& device) override;
    void UsbLeft(const UsbDevicePtr& device) override;
    static bool IsRecognised(uint16_t vendorId, uint16_t productId);
    static void PoKeysProbe(UsbDeviceHandle& handle, ControllerListEntry& record);

    ControllerList& list;
    bool initialised = false;
    bool hotplug = false;
    UsbBus* bus = nullptr;                     ///< the bus Start acquired
    std::vector<UsbDevicePtr> arrivals;        ///< guarded by queueLock
    std::vector<std::pair<uint16_t, uint16_t>> departures;
    juce::CriticalSection queueLock;
};
