// The controller list and network discovery: two fake controllers answer the
// discovery broadcast on the loopback broadcast address; entries are
// de-duplicated, expire after a second, and read as the operator sees them.
#include <gtest/gtest.h>
#include "controller/ControllerList.h"
#include "controller/ControllerSettings.h"
#include "controller/NetEnum.h"
#include "core/SettingsData.h"
#include "fakes/FakeUdpController.h"
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
constexpr uint32_t loopback = 0x0100007F, loopbackBroadcast = 0xFFFFFF7F;

struct Counter : ControllerList::Listener
{
    std::atomic<int> changes { 0 };
    void ControllerListChange() override { ++changes; }
};

int FreeUdpPort()
{
    FakeUdpController probe;  // binds an ephemeral loopback port, then lets it go
    return probe.Port();
}

ControllerListEntry NetEntry(uint32_t ip, int32_t serial)
{
    ControllerListEntry e;
    e.connectionType = 4097;
    e.modelCode = 49;
    e.ipAddress = ip;
    e.serial = serial;
    e.port = 4357;
    return e;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
}

TEST(ControllerList, DiscoveryListsTwoControllersOnceEachAndDropsOneThatFallsSilent)
{
    SettingsData::Load();
    const int port = FreeUdpPort();
    FakeUdpController::Options a, b;
    a.discoveryPort = b.discoveryPort = port;
    a.serial = 11; b.serial = 22; b.model = 7;
    b.mac[5] = 0x02;
    FakeUdpController first(a), second(b);
    FakeUdpController::Options other = a;
    other.model = 5;  // another maker's controller: no entry
    other.serial = 33;
    FakeUdpController foreign(other);

    SettingsDataInstance.connectionPort = port;
    SettingsDataInstance.connectionAdapterIP = (int32_t) loopback;
    ControllerSettings::HandIn(ControllerSettings::From(SettingsDataInstance));
    ControllerList list;
    list.GetNetEnum().SetBroadcastAddress(loopbackBroadcast);
    Counter counter;
    list.Start(false, true, &counter);
    ASSERT_TRUE(WaitFor([&] { return list.GetCount() == 3; }, 10000)) << list.GetCount();
    // Several passes later still three: answers refresh, they do not add.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(0)->connectionType, 0);
    const int changesBefore = counter.changes;

    int32_t serials = 0;
    for (int i = 1; i < 3; ++i)
    {
        const ControllerListEntry* e = list.GetEntry(i);
        ASSERT_NE(e, nullptr);
        serials += e->serial;
        EXPECT_EQ(e->ipAddress, loopback);
        EXPECT_EQ(e->identity.rfind("IP:127.0.0.1:", 0), 0u) << e->identity;
    }
    EXPECT_EQ(serials, 33);

    // The expiry is judged against the times the list itself recorded, not
    // against how long the test slept, so a starved discovery thread cannot
    // make the answering controller look silent too. Answers name their pass,
    // so once the answering one has been seen twice after the other fell
    // silent, no late answer of the silent one can still be taken.
    const auto lastSeen = [&](int32_t serial) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetEntry(i)->serial == serial) return list.GetLastSeen(i);
        return int64_t(-1);
    };
    second.SetSilent(true);
    for (int seen = 0; seen < 2; ++seen)
    {
        const int64_t before = lastSeen(11);
        ASSERT_TRUE(WaitFor([&] { return lastSeen(11) != before; }, 10000)) << "the answering controller fell silent";
    }
    ASSERT_TRUE(WaitFor([&] { return lastSeen(11) > lastSeen(22); }, 10000));
    // Discovery alone is stopped, so the times hold still and the listener
    // still hears of the expiry.
    list.GetNetEnum().Stop();
    EXPECT_EQ(list.GetCount(), 3);

    // Exactly a second after the answering one's last answer is still
    // within its second, and past the silent one's, which answered earlier.
    list.Expire(lastSeen(11) + 1000);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntry(1)->serial, 11);
    EXPECT_EQ(counter.changes, changesBefore + 1);
    list.Stop();
    EXPECT_EQ(list.GetCount(), 2) << "stopping keeps the entries";
    EXPECT_FALSE(list.GetNetEnum().IsRunning());
}

TEST(ControllerList, NetworkEntriesExpireAfterOneSecondAndOthersNever)
{
    ControllerList list;
    Counter counter;
    list.Start(false, false, &counter);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ControllerList::GetEntryText(0, 0, 0), "Simulation");
    list.AddEntry(NetEntry(loopback, 5));
    list.AddEntry(NetEntry(loopback, 5));  // the same controller again
    ControllerListEntry usb;
    usb.connectionType = 1;
    usb.modelCode = 49;
    list.AddEntry(usb);
    list.AddEntry(usb);  // USB devices are never merged
    ASSERT_EQ(list.GetCount(), 4);
    const int64_t seen = list.GetEntry(1)->lastSeen;

    list.Expire(seen + 1000);
    EXPECT_EQ(list.GetCount(), 4);
    list.Expire(seen + 1001);
    EXPECT_EQ(list.GetCount(), 3);
    list.AddEntry(NetEntry(loopback, 6));
    list.Expire(seen - 5000);  // a last-seen time ahead of the clock counts as expired
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.GetEntry(3), nullptr);

    list.Stop();
    const int before = counter.changes;
    Counter next;
    list.Start(false, false, &next);
    EXPECT_EQ(counter.changes, before) << "the old listener is dropped";
    EXPECT_EQ(next.changes, 2) << "cleared, then the simulation entry";
    list.Stop();
}

TEST(ControllerList, StartSortsByTypeModelBusAndPortPath)
{
    ControllerList list;
    auto usb = [](int32_t model, uint8_t bus, std::initializer_list<uint8_t> path) {
        ControllerListEntry e;
        e.connectionType = 1;
        e.modelCode = model;
        e.busNumber = bus;
        std::copy(path.begin(), path.end(), e.portPath);
        return e;
    };
    list.AddEntry(usb(50, 1, { 1 }));
    list.AddEntry(usb(49, 2, { 1 }));
    list.AddEntry(usb(49, 1, { 200 }));
    list.AddEntry(usb(49, 1, { 3, 4 }));
    // Start clears; entries found at start are what it sorts, so add them
    // through a listener that runs once the simulation entry is in.
    struct Adder : ControllerList::Listener
    {
        ControllerList* l = nullptr;
        std::vector<ControllerListEntry> pending;
        void ControllerListChange() override
        {
            if (l->GetCount() != 1 || pending.empty()) return;
            auto todo = std::move(pending);
            pending.clear();
            for (const auto& e : todo) l->AddEntry(e);
        }
    } adder;
    adder.l = &list;
    for (int i = 0; i < 4; ++i) adder.pending.push_back(*list.GetEntry(i));
    list.Start(false, false, &adder);
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetEntry(0)->connectionType, 0);
    const int order[][2] = { { 49, 1 }, { 49, 1 }, { 49, 2 }, { 50, 1 } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list.GetEntry(i + 1)->modelCode, order[i][0]) << i;
        EXPECT_EQ(list.GetEntry(i + 1)->busNumber, order[i][1]) << i;
    }
    EXPECT_EQ(list.GetEntry(1)->portPath[0], 3) << "port paths compare as unsigned bytes";
    EXPECT_EQ(list.GetEntry(2)->portPath[0], 200);
    list.Stop();
}

TEST(ControllerList, EntryTextsAndAddressTexts)
{
    struct Case { int32_t type, model, serial; uint32_t ip; const char* text; };
    const Case cases[] = {
        { 0, 0, 0, 0, "Simulation" },
        { 1, 49, 1234, 0, "USB, Vantrello RZ-C, Serial: 1234" },
        { 4097, 50, 0, 0xC800000A, "NET, Vantrello RZ-C/D, IP:10.0.0.200" },
        { 1, 0, 77, 0, "USB" },
        { 99, 0, 0, 0, "Simulation" },
        { 1, 999, 0, 0, "USB, Unknown" },
        { 4113, 4113, 0, 0x0100007F, "NET, PoLabs PoKeys57CNCdb25" },
        { 4097, 0, 0, 0x8000A8C0, "NET, IP:192.168.0.128" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControllerList::GetEntryText(ControllerList::DeviceCode(c.type, c.model), c.serial, c.ip), c.text);
    EXPECT_EQ(ControllerList::DeviceCode(4097, 50), 268501042);
    EXPECT_EQ(NetEnum::IPToText(0x0100A8C0), "192.168.0.1");
    EXPECT_EQ(NetEnum::MACToText(0xAABBCCDDEE01ull), "aa:bb:cc:dd:ee:1");
}

TEST(NetEnum, RepliesCountOnlyForThisPassAndAKnownModel)
{
    uint8_t r[512] = {};
    auto make = [&](uint8_t status, uint8_t code, uint8_t pass, uint32_t model) {
        std::memset(r, 0, sizeof r);
        r[0] = status; r[1] = code; r[6] = pass;
        r[8] = uint8_t(model);
        r[28] = 10; r[31] = 7;
        unsigned s = 0;
        for (int i = 0; i < 7; ++i) s += r[i];
        r[7] = uint8_t(s);
    };
    ControllerListEntry e;
    make(0xAA, 1, 7, 9);
    EXPECT_TRUE(NetEnum::EntryFromReply(r, 512, 7, e));
    EXPECT_EQ(e.modelCode, 52);
    EXPECT_EQ(e.identity, "IP:10.0.0.7:0 MAC:0:0:0:0:0:0");
    EXPECT_FALSE(NetEnum::EntryFromReply(r, 511, 7, e));
    EXPECT_FALSE(NetEnum::EntryFromReply(r, 512, 6, e)) << "an answer to the previous pass";
    make(0xAA, 2, 7, 9);
    EXPECT_FALSE(NetEnum::EntryFromReply(r, 512, 7, e));
    make(0xAA, 1, 7, 5);
    EXPECT_FALSE(NetEnum::EntryFromReply(r, 512, 7, e)) << "another controller";
    make(0xAA, 1, 0, 6);
    r[7] ^= 1;
    EXPECT_FALSE(NetEnum::EntryFromReply(r, 512, 0, e));

    uint8_t q[512];
    NetEnum::BuildRequest(q, 255);
    EXPECT_EQ(q[0], 0xBB);
    EXPECT_EQ(q[4], 255);
    EXPECT_EQ(q[6], 255);
    EXPECT_EQ(q[7], uint8_t(0xBB + 1 + 255 + 255));
}
