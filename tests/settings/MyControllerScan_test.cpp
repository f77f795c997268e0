// The controller scan list against a controller list the test fills: the
// controller is closed while the list is up and reopened after, refreshes
// come through the message thread, clicks tell the owner.
#include "settings/widgets/MyControllerScan.h"
#include "core/SettingsData.h"
#include "SettingsTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <thread>

using settings_test::FakeDiscovery;
using settings_test::Pump;

namespace
{
// Runs the scan list widget against a FakeDiscovery installed as the global discovery instance.
// Constructing the widget closes the controller and starts the discovery; destroying it stops the
// discovery and may reopen the controller, so the tests use scopes or reset() to set that moment.
// List changes are posted to the message loop and arrive at the next Pump. Owner keeps single and
// double clicks in separate vectors, by serial.
struct Owner : MyControllerScan::Listener
{
    std::vector<int> selected, chosen;  // serials; -1 for no entry
    void OnControllerSelected(MyBaseComp*, const DiscoveredController* e) override
    {
        selected.push_back(e ? (int) e->serial : -1);
    }
    void OnControllerChosen(MyBaseComp*, const DiscoveredController* e) override
    {
        chosen.push_back(e ? (int) e->serial : -1);
    }
};

struct ScanFixture : ::testing::Test
{
    FakeDiscovery discovery;
    SettingsData saved {};
    void SetUp() override
    {
        // The settings are one global shared with other tests, so the whole struct is copied here
        // and put back in TearDown.
        std::memcpy(&saved, &SettingsDataInstance, sizeof saved);
        SettingsDataInstance.connectionPrimaryDevice = (1 << 16) | 50;
        SettingsDataInstance.connectionPrimarySerial = 1234;
        ControllerDiscoveryInstance = &discovery;
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and dies with it; the global pointer must not
        // outlive it.
        ControllerDiscoveryInstance = nullptr;
        std::memcpy(&SettingsDataInstance, &saved, sizeof saved);
    }
    // Call this after the widget exists: Start replaces the entries with the single simulation
    // entry, so anything added earlier would be lost.
    void AddEntry(uint32_t serial)
    {
        std::lock_guard<std::mutex> g(discovery.lock);
        DiscoveredController e;
        e.connectionType = 1;
        e.serial = serial;
        discovery.entries.push_back(e);
    }
};
}

TEST_F(ScanFixture, ClosesTheControllerAndReopensItWhenTheSettingsStillNameIt)
{
    struct Case { bool connected; bool changeDevice; int opens; } cases[] = {
        { true, false, 1 }, { true, true, 0 }, { false, false, 0 },
    };
    for (const auto& c : cases)
    {
        discovery.connected = c.connected;
        discovery.opens = discovery.closes = 0;
        // The second case leaves a different device behind; without this reset the third would not
        // start from the saved one.
        SettingsDataInstance.connectionPrimaryDevice = (1 << 16) | 50;
        {
            MyControllerScan scan;
            EXPECT_EQ(1, discovery.closes);
            EXPECT_TRUE(discovery.started);
            // The change falls while the widget is up, so it can only be noticed when the widget
            // goes away. The lower 16 bits stay 50; only the upper part differs.
            if (c.changeDevice) SettingsDataInstance.connectionPrimaryDevice = (4097 << 16) | 50;
        }
        EXPECT_EQ(c.opens, discovery.opens);
        if (c.opens != 0) { EXPECT_EQ(1234u, discovery.openedSerial); }
    }
}

TEST_F(ScanFixture, BusyMachineKeepsItsController)
{
    discovery.connected = true;
    discovery.busy = true;
    {
        MyControllerScan scan;
        EXPECT_TRUE(scan.IsRefusedWhileBusy());
        EXPECT_EQ(0, scan.getNumRows());
    }
    EXPECT_EQ(0, discovery.closes);
    EXPECT_FALSE(discovery.started);
    EXPECT_EQ(0, discovery.opens);
    EXPECT_TRUE(discovery.connected);
}

// The refresh finds two rows, the simulation entry and serial 77, and drops the selection without
// telling the owner. Selecting a row from code is silent too: 77 is reported once, by the click.
TEST_F(ScanFixture, ListChangesFromAnotherThreadRefreshOnTheMessageThread)
{
    MyControllerScan scan;
    Owner owner;
    scan.SetListener(&owner);
    scan.Refresh();
    scan.GetListBox().selectRow(0);
    std::thread discoveryThread([&] {
        AddEntry(77);
        discovery.listener->ControllerListChanged();
    });
    discoveryThread.join();
    EXPECT_EQ(0, scan.GetListBox().getSelectedRow());  // nothing yet off the message thread
    Pump();
    EXPECT_EQ(2, scan.getNumRows());
    EXPECT_EQ(-1, scan.GetListBox().getSelectedRow());
    EXPECT_TRUE(owner.selected.empty());

    scan.GetListBox().selectRow(1);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.f, 0.f, 0.f,
                                 0.f, &scan, &scan, juce::Time(), {}, juce::Time(), 1, false);
    scan.listBoxItemClicked(1, click);
    scan.listBoxItemDoubleClicked(1, click);
    EXPECT_EQ(std::vector<int>{ 77 }, owner.selected);
    EXPECT_EQ(std::vector<int>{ 77 }, owner.chosen);
}

TEST_F(ScanFixture, NotificationAfterTheWidgetIsGoneDoesNothing)
{
    auto scan = std::make_unique<MyControllerScan>();
    auto* listener = discovery.listener;
    AddEntry(77);
    listener->ControllerListChanged();  // posted, not yet delivered
    scan.reset();
    EXPECT_EQ(1, discovery.stops);
    EXPECT_EQ(nullptr, discovery.listener) << "the discovery still reports to a widget that is gone";
    // Counting reads before and after Pump shows whether the posted refresh still ran.
    const int reads = discovery.countReads;
    Pump();
    EXPECT_EQ(reads, discovery.countReads) << "a refresh ran for a widget that is gone";
}

TEST_F(ScanFixture, EmptyListTellsTheOwnerNothingIsSelected)
{
    MyControllerScan scan;
    Owner owner;
    scan.SetListener(&owner);
    {
        std::lock_guard<std::mutex> g(discovery.lock);
        discovery.entries.clear();
    }
    // No Refresh or Pump comes before this: asking for the row count is itself what reports the
    // missing selection.
    EXPECT_EQ(0, scan.getNumRows());
    EXPECT_EQ(std::vector<int>{ -1 }, owner.selected);
}
