#pragma once
// The program-wide list of controllers the operator can choose from: the
// simulation entry, USB devices and the network controllers that discovery
// finds. Network entries that stop answering for more than a second are
// dropped. Also names connection types and models, and builds the text that
// shows a chosen controller.
//
// Ownership: ControllerListInstance, created and deleted with the main window.
// The list owns its entries and its network discovery.
// Threads: AddEntry from any thread (discovery's own); everything else from
// the message thread. A re-entrant reader/writer lock guards the entries and
// the listener; listeners are called with the write lock held and must only
// post work. Entries are deleted only on the message thread, so a pointer
// from GetEntry stays valid until the message thread returns to its loop.
#include "controller/ControllerListEntry.h"
#include "controller/NetEnum.h"
#include "controller/UsbEnum.h"
#include <juce_events/juce_events.h>
#include <memory>
#include <string>
#include <vector>

class ControllerList : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual void ControllerListChange() = 0;
    protected:
        ~Listener() = default;  // the list never deletes its listener
    };

    static constexpr int64_t expiryMs = 1000;

    ControllerList();
    /// Deletes every entry without notifying; stops discovery.
    ~ControllerList() override;

    /// Stops, clears (notifying `listener` of the empty list), adds the
    /// simulation entry, starts network discovery when asked (port and
    /// adapter from the settings), sorts, and starts the 1 s expiry timer.
    /// Starts USB discovery (the devices present now, then hot-plug) when
    /// `useUsb`.
    void Start(bool useUsb, bool useNetwork, Listener* listener);
    /// Stops the timer and discovery and drops the listener; entries stay.
    void Stop();

    int GetCount() const;
    /// The list's own entry, or null outside 0..count-1.
    const ControllerListEntry* GetEntry(int index) const;
    /// The entry's last-seen time, which discovery moves on from its own
    /// thread (read it here, not through GetEntry, while discovery runs);
    /// -1 outside 0..count-1.
    int64_t GetLastSeen(int index) const;
    /// Network entries already listed only have their last-seen time moved
    /// on; anything else is appended (last seen now) and the listener told.
    void AddEntry(const ControllerListEntry& entry);
    /// Removes the last entry with these ids whose identity is not among
    /// `present` (the devices a USB scan still sees); at most one per call.
    void RemoveUsbDevice(uint16_t vendorId, uint16_t productId, const std::vector<ControllerListEntry>& present);
    /// Deletes every entry and notifies (also when already empty).
    void Clear();
    /// Removes network entries last seen more than a second before `nowMs`
    /// (a last-seen time ahead of the clock counts as expired). The timer
    /// calls it with the wall clock.
    void Expire(int64_t nowMs);

    NetEnum& GetNetEnum() { return net; }
    UsbEnum& GetUsbEnum() { return usbEnum; }

    static std::string GetEntryText(int32_t deviceCode, int32_t serial, uint32_t ipAddress);
    static std::string GetModelName(int32_t model);
    static std::string GetTypeName(int32_t type);
    /// Connection type in the high 16 bits, model in the low 16.
    static int32_t DeviceCode(int32_t type, int32_t model) { return int32_t(uint32_t(type) << 16 | uint32_t(model & 0xffff)); }
    static int64_t NowMs();

private:
    void timerCallback() override { Expire(NowMs()); }
    void Notify();
    void Sort();

    NetEnum net;
    UsbEnum usbEnum;
    Listener* listener = nullptr;                          ///< guarded by lock
    mutable juce::ReadWriteLock lock;
    std::vector<std::unique_ptr<ControllerListEntry>> entries;  ///< guarded by lock
};
