// USB discovery against a bus of fake devices: the serial-text table, the
// record readers, hot-plug arrivals and departures, the PoKeys probe and the
// scan's order.
#include <gtest/gtest.h>
#include "../common/LogCapture.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerList.h"
#include "controller/LibUsbBus.h"
#include "controller/UsbEnum.h"
#include "controller/UsbTransport.h"
#include "fakes/FakeUsbBus.h"
#include <cstring>

namespace
{
// Installs a fake bus as the program's bus for one test.
struct UsbDiscovery : ::testing::Test
{
    FakeUsbBus bus;
    // Member initialisers run before the constructor body, so this reads the old pointer before
    // the fake replaces it.
    UsbBus* saved = UsbBusInstance;
    UsbDiscovery() { UsbBusInstance = &bus; }
    // The destructor body runs before the bus member is destroyed, so the pointer is put back
    // while the fake still exists.
    ~UsbDiscovery() override { UsbBusInstance = saved; }

    // Builds a fake with the vendor and product ids of a controller. The ports follow the bus
    // number in a location, so { 2, 1 } on bus 1 reads as "1.2.1". The device is not on the bus
    // until a test puts it in bus.devices or plugs it.
    std::shared_ptr<FakeUsbDevice> Controller(const std::string& serial, std::vector<uint8_t> ports)
    {
        auto d = FakeUsbDevice::Make(UsbTransport::vendorId, UsbTransport::productId, serial);
        d->ports = std::move(ports);
        return d;
    }
};

// Answers the PoKeys probe with a chosen device type; can first send replies
// that must be ignored.
struct FakePoKeys : FakeUsbDevice
{
    uint8_t deviceType = 0x26;
    uint8_t firmware[2] = { 0x31, 7 };
    int wrongIdReplies = 0;      ///< replies with a stale request id sent first
    bool marker = true;
    uint8_t lastRequest[64] = {};
    // Replies still owed for the last request: a write sets it afresh and a reply takes one off.
    int pendingReads = 0;

    // Endpoint 0x02 takes the request; a transfer on another endpoint counts as a read. Both
    // directions copy 64 bytes whatever the length says, so the caller's buffer must hold that
    // many.
    int OnTransfer(uint8_t endpoint, uint8_t* data, int length, int& transferred, unsigned) override
    {
        if (endpoint == 0x02)
        {
            std::memcpy(lastRequest, data, 64);
            pendingReads = wrongIdReplies + 1;
            transferred = length;
            return 0;
        }
        // Before a request, or once its replies are used up, a read times out as with a silent
        // device.
        if (pendingReads == 0) return LIBUSB_ERROR_TIMEOUT;
        uint8_t reply[64] = {};
        reply[0] = 0xAA;
        // The request id is echoed only in the last reply owed. With wrongIdReplies at 3 the count
        // runs 4, 3, 2, 1: three replies carry the id plus 100, the fourth the right one.
        reply[6] = uint8_t(lastRequest[6] + (pendingReads > 1 ? 100 : 0));
        reply[4] = firmware[0];
        reply[5] = firmware[1];
        if (marker) std::memcpy(reply + 8, "PKEx", 4);
        reply[18] = deviceType;
        // The checksum is the sum of bytes 0 to 6 modulo 256, so it must come after the firmware
        // and id bytes are filled in. With the default firmware it is 0xAA + 0x31 + 7 = 0xE2 plus
        // the id.
        reply[7] = uint8_t(reply[0] + reply[1] + reply[2] + reply[3] + reply[4] + reply[5] + reply[6]);
        --pendingReads;
        std::memcpy(data, reply, 64);
        transferred = 64;
        return 0;
    }
};

std::shared_ptr<FakePoKeys> PoKeys(const std::string& serial)
{
    auto d = std::make_shared<FakePoKeys>();
    d->descriptor.vendorId = UsbEnum::poKeysVendorId;
    d->descriptor.productId = UsbEnum::poKeysProductIdB;
    // The descriptor names string 3 as the serial text, so the same index must be filled in the
    // string table.
    d->descriptor.serialIndex = 3;
    d->strings[3] = serial;
    return d;
}
}

TEST(UsbEnum, SerialTextsClassifyByTheTable)
{
    // The part before the dot picks the model and the digits after the last dot give the serial,
    // stopping at the first other character. The forms starting with 9 that have a dot still
    // report serial 0. The long texts without a dot must match whole, so a trailing x makes one
    // unknown.
    const struct { const char* text; int32_t model, serial; } cases[] = {
        { "0003009.000123", 49, 123 }, { "0003004.42", 50, 42 }, { "000300e.7", 51, 7 }, { "000300d.9", 52, 9 },
        { "9003009.000123", 305, 0 }, { "900300d.5", 308, 0 }, { "000000030001", 33 , 0 },
        { "900000030001", 34, 0 }, { "000000020001", 17, 0 }, { "900000020001", 18, 0 }, { "000000010001", 1, 0 },
        { "0003009.", 49, 0 }, { "0003009x1", 0, 0 }, { "0003009.12abc", 49, 12 }, { "0003009.1.2", 49, 2 },
        { "", 0, 0 }, { "000000020001x", 0, 0 }, { "0003009", 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Starting from -1 shows that both outputs are written even when the text is unknown.
        int32_t model = -1, serial = -1;
        UsbEnum::ClassifySerialText(c.text, model, serial);
        EXPECT_EQ(model, c.model) << c.text;
        EXPECT_EQ(serial, c.serial) << c.text;
    }
}

TEST_F(UsbDiscovery, StartListsControllersPresentAndSkipsDevicesThatDoNotOpen)
{
    auto a = Controller("0003009.000123", { 2, 1 });
    auto closed = Controller("0003004.5", { 3 });
    closed->opens = false;
    auto stick = FakeUsbDevice::Make(0x0781, 0x5567, "ABC");
    // Only the first of the three is listed: the second has controller ids but does not open, the
    // third opens but has foreign ids.
    bus.devices = { a, closed, stick };
    LogCapture log;
    ControllerList list;
    list.Start(true, false, nullptr);
    ASSERT_EQ(list.GetCount(), 2);  // the simulation entry and one controller
    const ControllerListEntry* e = list.GetEntry(1);
    EXPECT_EQ(e->connectionType, 1);
    EXPECT_EQ(e->modelCode, 49);
    EXPECT_EQ(e->serial, 123);
    EXPECT_EQ(e->identity, "VID:0x3d54 PID:0x0c01 Path:1.2.1");
    EXPECT_EQ(e->location, "1.2.1");
    EXPECT_EQ(e->speed, "12 Mbit/s (USB FullSpeed)");
    EXPECT_TRUE(log.lines.empty());  // start-time reading logs nothing
    list.Stop();
    // After Stop no device reference taken from the bus may remain.
    EXPECT_EQ(bus.references, 0);
}

TEST_F(UsbDiscovery, ArrivalsAreReadNewestFirstAndDeparturesRemoveExactlyTheGonePath)
{
    LogCapture log;
    ControllerList list;
    list.Start(true, false, nullptr);
    UsbEnum& usb = list.GetUsbEnum();
    ASSERT_TRUE(usb.HasHotplug());
    auto first = Controller("0003009.1", { 1 });
    // Same serial text as the first on another port, so the later removal can only tell the two
    // apart by path.
    auto second = Controller("0003009.1", { 2 });
    second->address = 9;
    auto stick = FakeUsbDevice::Make(0x0781, 0x5567, "");
    bus.Plug(first);
    bus.Plug(second);
    bus.Plug(stick);
    // The arrivals are read and logged here; the stick, plugged last, gives the first line.
    usb.Tick();
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "USB add: VID: 0x0781 PID: 0x5567 [Bus: 1 Dev: 1] (1.1) Speed:12 Mbit/s (USB FullSpeed)\n");
    EXPECT_EQ(log.lines[1], "USB add: VID: 0x3d54 PID: 0x0c01 [Bus: 1 Dev: 9] (1.2) Speed:12 Mbit/s (USB FullSpeed)"
                            ", Serial:0003009.1, SerialNumber:1\n");
    EXPECT_EQ(list.GetCount(), 3);  // simulation and two controllers; the stick is not listed

    log.lines.clear();
    bus.Unplug(stick);
    bus.Unplug(first);
    usb.Tick();
    ASSERT_EQ(log.lines.size(), 2u);
    // Departures are logged in the order they happened, and this text has no line end, unlike the
    // one for arrivals.
    EXPECT_EQ(log.lines[0], "USB remove: VID: 0x0781 PID: 0x5567");
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetEntry(1)->identity, "VID:0x3d54 PID:0x0c01 Path:1.2");
    list.Stop();
    EXPECT_EQ(bus.references, 0);
}

TEST_F(UsbDiscovery, AControllerThatCannotBeOpenedOnArrivalIsLoggedAsNotAvailable)
{
    LogCapture log;
    ControllerList list;
    list.Start(true, false, nullptr);
    auto busy = Controller("0003009.3", { 4 });
    busy->opens = false;
    busy->speed = 7;  // beyond the known speeds: no speed part
    bus.Plug(busy);
    list.GetUsbEnum().Tick();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "USB add: VID: 0x3d54 PID: 0x0c01 [Bus: 1 Dev: 1] (1.4) - CONTROLLER NOT AVAILABLE\n");
    // Only the simulation entry is left: a controller that does not open is logged but not listed.
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(UsbDiscovery, UnreadableDescriptorsAndPortErrorsNeverCrashAndLeaveFieldsEmpty)
{
    auto d = Controller("0003009.3", { 1, 2, 3 });
    d->portsFail = true;
    d->configurationReadable = false;
    ControllerListEntry r;
    UsbEnum::ReadUnopenedDevice(d.get(), r);
    // With the port query failing, the location shrinks to the bus number and the port path stays
    // zero.
    EXPECT_EQ(r.location, "1");
    EXPECT_EQ(r.identity, "VID:0x3d54 PID:0x0c01 Path:1");
    EXPECT_EQ(std::count(r.portPath, r.portPath + 8, 0), 8);
    // The record still holds the values of the first read, so the empty fields below prove that a
    // failed read clears them.
    d->descriptorReadable = false;
    UsbEnum::ReadUnopenedDevice(d.get(), r);
    EXPECT_EQ(r.vendorId, 0);
    EXPECT_TRUE(r.identity.empty() && r.location.empty() && r.speed.empty());
    auto h = d->Open(nullptr);
    UsbEnum::ReadDevice(d.get(), h.get(), r);
    EXPECT_EQ(r.opened, 0);
    // A null handle must be survived too; the descriptor is still unreadable here.
    UsbEnum::ReadDevice(d.get(), nullptr, r);
    EXPECT_EQ(r.busNumber, 0);
}

TEST_F(UsbDiscovery, PoKeysProbeRepliesDecideTheModelOrClearTheRecord)
{
    // With 12 stale replies a request leaves 13 owed, and ten reads end before the right one. A
    // repeated request sets the count back to 13, so another attempt fails the same way.
    const struct { uint8_t type; bool marker; int stale; int32_t model; } cases[] = {
        { 0x26, true, 0, 4113 }, { 0x20, true, 0, 4097 }, { 0x26, true, 3, 4113 },  // stale replies are skipped
        { 0x21, true, 0, 0 }, { 0x26, false, 0, 0 }, { 0x26, true, 12, 0 },        // ten reads per attempt
    };
    for (const auto& c : cases)
    {
        auto p = PoKeys("PK.31337");
        p->deviceType = c.type;
        p->marker = c.marker;
        p->wrongIdReplies = c.stale;
        auto h = p->Open(nullptr);
        ControllerListEntry r;
        UsbEnum::ReadDevice(p.get(), h.get(), r);
        EXPECT_EQ(r.modelCode, c.model) << int(c.type) << " " << c.stale;
        if (c.model != 0)
        {
            EXPECT_EQ(r.connectionType, 17);
            EXPECT_EQ(r.serial, 31337);
            // Firmware bytes 0x31 and 7 come out as version 401007.
            EXPECT_EQ(r.version, 400000 + 1000 + 7);
        }
        else
            EXPECT_TRUE(r.connectionType == 0 && r.vendorId == 0 && r.identity.empty());
    }
    EXPECT_EQ(ControllerList::GetModelName(4113), "PoLabs PoKeys57CNCdb25");
}

TEST_F(UsbDiscovery, ScanReturnsEveryDeviceSortedByBusAndPortsAndFiltersByIds)
{
    auto a = Controller("0003009.1", { 3 });
    auto b = Controller("0003009.2", { 1, 5 });
    b->bus = 2;
    auto c = FakeUsbDevice::Make(0x0781, 0x5567, "x");
    c->ports = { 1, 4 };
    // Put in out of order so that the sort has work to do. Ports compare number by number: 1.1.4
    // comes before 1.3 although its path is longer.
    bus.devices = { b, a, c };
    std::vector<ControllerListEntry> all;
    UsbEnum::Rescan(all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].location, "1.1.4");
    EXPECT_EQ(all[1].location, "1.3");
    EXPECT_EQ(all[2].location, "2.1.5");
    std::vector<ControllerListEntry> controllers;
    // The ids drop the stick and keep both controllers.
    UsbEnum::Scan(controllers, UsbTransport::vendorId, UsbTransport::productId);
    EXPECT_EQ(controllers.size(), 2u);
    EXPECT_EQ(bus.references, 0);
}

TEST_F(UsbDiscovery, ScanKeepsWhyAControllerCouldNotBeOpened)
{
    auto busy = Controller("0003009.1", { 1 });
    busy->opens = false;
    auto fine = Controller("0003009.2", { 2 });
    auto other = FakeUsbDevice::Make(0x0781, 0x5567, "x");
    other->ports = { 3 };
    other->opens = false;
    bus.devices = { busy, fine, other };
    std::vector<ControllerListEntry> all;
    UsbEnum::Rescan(all);
    ASSERT_EQ(all.size(), 3u);
    // The open error is kept in the record, and the connection type is still set although the
    // device never opened.
    EXPECT_EQ(all[0].openError, LIBUSB_ERROR_ACCESS);
    EXPECT_EQ(all[0].connectionType, 1);
    EXPECT_EQ(all[1].openError, 0);
    EXPECT_EQ(all[2].openError, 0);  // not a controller: nothing to report
}

TEST_F(UsbDiscovery, WithoutHotplugOrWithoutABusDiscoveryStillStartsOrSaysNo)
{
    // Without hot-plug support the devices present at the start are still listed, but later
    // arrivals raise no event.
    bus.hotplugSupported = false;
    bus.devices = { Controller("0003009.1", { 1 }) };
    ControllerList list;
    list.Start(true, false, nullptr);
    EXPECT_TRUE(list.GetUsbEnum().IsStarted());
    EXPECT_FALSE(list.GetUsbEnum().HasHotplug());
    EXPECT_EQ(list.GetCount(), 2);
    list.Stop();
    // The same list is started again while the controller is still on the bus; a bus that fails to
    // start leaves only the simulation entry.
    bus.initFails = true;
    list.Start(true, false, nullptr);
    EXPECT_FALSE(list.GetUsbEnum().IsStarted());
    EXPECT_EQ(list.GetCount(), 1);
    list.Stop();
}

TEST_F(UsbDiscovery, StoppingDropsQueuedArrivals)
{
    ControllerList list;
    list.Start(true, false, nullptr);
    bus.Plug(Controller("0003009.1", { 1 }));
    // Queued by hand and never read, as no Tick follows. Stop must give back the reference the
    // queue holds, or the count below would not reach zero.
    list.GetUsbEnum().QueueArrival(bus.devices.back());
    list.Stop();
    EXPECT_EQ(bus.references, 0);
    list.Start(true, false, nullptr);
    EXPECT_EQ(list.GetCount(), 2);  // read afresh at the new start
}

TEST(UsbEnum, TheRealBusOnThisMachineListsNoFalseControllersAndLogsNothing)
{
    LibUsbBus real;
    UsbBus* saved = UsbBusInstance;
    UsbBusInstance = &real;
    LogCapture log;
    {
        ControllerList list;
        list.Start(true, false, nullptr);
        list.GetUsbEnum().Tick();
        for (int i = 0; i < list.GetCount(); ++i)
        {
            const ControllerListEntry* e = list.GetEntry(i);
            // Whatever is plugged in here, only recognised ids are listed.
            EXPECT_TRUE(e->connectionType == 0 || e->connectionType == 1 || e->connectionType == 17);
        }
        list.Stop();
    }
    std::vector<ControllerListEntry> all;
    UsbEnum::Rescan(all);
    EXPECT_TRUE(log.lines.empty());
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this line. Without it the global would point at a local object that is gone.
    UsbBusInstance = saved;
}
