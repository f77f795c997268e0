// The connection page against a controller list the test fills.
#include "PageTestSupport.h"
#include "SettingsTestSupport.h"
#include "settings/pages/Form_Settings_Connection.h"

using namespace page_test;

namespace
{
// Points the global discovery instance at a fake owned by the fixture, so the pages search through
// it. The pointer is cleared in TearDown, before the fake is destroyed, and a PageHost must
// therefore live inside the test body.
struct ConnectionFixture : ::testing::Test
{
    settings_test::FakeDiscovery discovery;
    void SetUp() override { ControllerDiscoveryInstance = &discovery; }
    void TearDown() override { ControllerDiscoveryInstance = nullptr; }
};

// Fills in the path, address, mask and port whatever the type. A USB entry thus carries network
// data too, which lets the tests show that choosing it does not store that data.
DiscoveredController Entry(int type, uint16_t model, uint32_t serial)
{
    DiscoveredController e;
    e.connectionType = type;
    e.model = model;
    e.serial = serial;
    e.devicePath = "/dev/bus/usb/001/004";
    e.ip = 0x0a01a8c0u;
    e.mask = 0x00ffffffu;
    e.port = 4357;
    e.firmware = 12;
    e.dhcp = true;
    return e;
}
}

TEST_F(ConnectionFixture, ChoosingAnEntryMakesItThePrimaryController)
{
    // The entry's type and model, followed by what the settings must hold once it is chosen. The
    // device value packs the type into the upper 16 bits and the model into the lower ones, so
    // type 17 with model 3 becomes (17 << 16) | 3.
    struct Case
    {
        int type;
        uint16_t model;
        int device, ip, port;
        double cycle;
    };
    const Case cases[] = {
        { 0, 0, 0, 0, 0, 0.004 },                                     // simulation
        { 1, 50, (1 << 16) | 50, 0, 0, 0.004 },                       // own USB controller
        { 4097, 52, (4097 << 16) | 52, 0x0a01a8c0, 4357, 0.004 },     // own network controller
        { 17, 3, (17 << 16) | 3, 0, 0, 0.001 },                       // PoKeys USB
        { 4113, 3, (4113 << 16) | 3, 0x0a01a8c0, 4357, 0.001 },       // PoKeys network
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        SettingsData copy = Defaults(0);
        // Differs from the 0.001 expected for the PoKeys rows, so their change of cycle time
        // shows, while the other rows prove that 0.004 is kept.
        copy.cycleTime = 0.004;
        // A leftover address: entries without a network connection must reset it to 0.
        copy.connectionPrimaryIP = 77;
        PageHost host(copy, "01 Connection");
        auto* page = dynamic_cast<Form_Settings_Connection*>(host.Page());
        ASSERT_NE(nullptr, page);
        const DiscoveredController e = Entry(c.type, c.model, 1234);
        // Calls the handler directly, as the scan list would when an entry is chosen. The serial
        // number and path are expected to be stored for every type in the table, the simulation
        // included.
        page->OnControllerChosen(&page->scan, &e);
        EXPECT_EQ(c.device, copy.connectionPrimaryDevice);
        EXPECT_EQ(1234, copy.connectionPrimarySerial);
        EXPECT_EQ(c.ip, copy.connectionPrimaryIP);
        EXPECT_EQ(c.port, copy.connectionPrimaryPort);
        EXPECT_EQ(c.cycle, copy.cycleTime);
        EXPECT_EQ(std::wstring(L"/dev/bus/usb/001/004"), std::wstring(copy.connectionPrimaryIdent));
    }
}

TEST_F(ConnectionFixture, ForeignUsbModelOnlyClearsTheAddress)
{
    // Model 60 is not taken over as a USB controller: the stored device 5 survives, but the old
    // address and port are still reset.
    SettingsData copy = Defaults(0);
    copy.connectionPrimaryDevice = 5;
    copy.connectionPrimaryIP = 77;
    copy.connectionPrimaryPort = 99;
    PageHost host(copy, "01 Connection");
    auto* page = dynamic_cast<Form_Settings_Connection*>(host.Page());
    const DiscoveredController e = Entry(1, 60, 1);
    page->OnControllerChosen(&page->scan, &e);
    EXPECT_EQ(5, copy.connectionPrimaryDevice);
    EXPECT_EQ(0, copy.connectionPrimaryIP);
    EXPECT_EQ(0, copy.connectionPrimaryPort);
}

TEST_F(ConnectionFixture, DetailRowsFollowTheClickedEntry)
{
    // Selecting an entry only changes which details are shown; it is choosing one that writes the
    // connection. The rows stay hidden until something is selected.
    SettingsData copy = Defaults(0);
    PageHost host(copy, "01 Connection");
    auto* page = dynamic_cast<Form_Settings_Connection*>(host.Page());
    ASSERT_NE(nullptr, page);
    EXPECT_FALSE(page->info.isVisible());
    const DiscoveredController net = Entry(4097, 52, 1);
    page->OnControllerSelected(&page->scan, &net);
    EXPECT_TRUE(page->ip.isVisible());
    EXPECT_EQ(0x0a01a8c0u, page->ip.GetAddress());
    EXPECT_FALSE(page->path.isVisible());
    EXPECT_EQ(juce::String("Version: 12"), page->info.getText());
    // Going from a network entry to a USB one must swap the rows: the address disappears and the
    // device path takes its place.
    const DiscoveredController usb = Entry(1, 50, 1);
    page->OnControllerSelected(&page->scan, &usb);
    EXPECT_FALSE(page->ip.isVisible());
    EXPECT_EQ(0x00ffffffu, page->mask.GetAddress());
    EXPECT_TRUE(page->path.isVisible());
    // A null entry means that nothing is selected any more, which hides the details again.
    page->OnControllerSelected(&page->scan, nullptr);
    EXPECT_FALSE(page->info.isVisible());
}

TEST_F(ConnectionFixture, TogglesStoreAndRestartTheSearch)
{
    SettingsData copy = Defaults(0);
    copy.connectionTypeNetwork = 0;
    PageHost host(copy, "01 Connection");
    auto* page = dynamic_cast<Form_Settings_Connection*>(host.Page());
    ASSERT_NE(nullptr, page);
    // Resets the flag after the page is built, so that a search started during building cannot
    // pass for the restart the click has to cause.
    discovery.started = false;
    Click(page->network, 0);
    EXPECT_EQ(1, copy.connectionTypeNetwork);
    EXPECT_TRUE(discovery.started);
    // The restarted search must report its results to this page's own scan list.
    EXPECT_EQ(static_cast<ControllerDiscovery::Listener*>(&page->scan), discovery.listener);
    // Reports an adapter change through the widget's listener, the path a user's choice takes. The
    // address travels as an int and must arrive in the settings with the same bits.
    page->adapter.GetListener()->OnIntChanged(&page->adapter, (int) 0x0100a8c0u);
    EXPECT_EQ((int) 0x0100a8c0u, copy.connectionAdapterIP);
}
