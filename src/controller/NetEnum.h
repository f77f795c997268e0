#pragma once
// Network discovery: a thread ("NetEnum") that broadcasts the extended
// identify request every 250 ms and hands each valid answer, as a network
// entry, to the controller list.
//
// Ownership: owned by ControllerList. Threads: Start/Stop from the message
// thread; the thread itself only calls ControllerList::AddEntry.
#include "controller/ControllerListEntry.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <string>

class ControllerList;

class NetEnum : private juce::Thread
{
public:
    explicit NetEnum(ControllerList& list);
    /// Stops the thread (up to 2500 ms).
    ~NetEnum() override;

    /// Starts discovery on `port`, bound to the adapter `adapterIP` (first
    /// octet lowest; 0: every adapter); nothing when it runs already. True.
    bool Start(int port, uint32_t adapterIP);
    /// Asks the thread to stop and waits up to 2500 ms.
    void Stop();
    bool IsRunning() const { return isThreadRunning(); }

    /// Where the request is broadcast (first octet lowest); 255.255.255.255
    /// unless set. Tests set the loopback broadcast address, 127.255.255.255.
    void SetBroadcastAddress(uint32_t address) { broadcast = address; }

    /// Whether `length` received bytes answer the pass `counter`; fills
    /// `entry` when they do and name one of the four controller models.
    static bool EntryFromReply(const uint8_t* data, int length, uint8_t counter, ControllerListEntry& entry);
    /// Builds the 512-byte discovery request of pass `counter`.
    static void BuildRequest(uint8_t* request, uint8_t counter);

    static std::string IPToText(uint32_t address);
    static std::string MACToText(uint64_t mac);

private:
    void run() override;
    /// One pass: broadcast, then collect answers; false on a socket error.
    bool Pass(int socket, uint8_t counter);

    ControllerList& list;
    juce::CriticalSection lock;  ///< created with the object; discovery needs none
    std::atomic<int> port { 4357 };
    std::atomic<uint32_t> adapter { 0 }, broadcast { 0xFFFFFFFFu };
    uint8_t counter = 0;
};
