// The controller service commands through the dispatcher, against the fake
// controller on a loopback UDP socket as the saved primary connection, with
// the real engine: what reaches the wire, and that a run is never cut.
#include "CommandTest.h"
#include "command/controller/ControllerHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "controller/FirmwareUpdate.h"
#include "core/SettingsData.h"
#include "fakes/FakeUdpController.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr int32_t loopback = 0x0100007F;  // 127.0.0.1, first octet lowest

// Points the saved primary connection at the fake, so that a command which reconnects ends up
// there. A test that needs another controller opens it after SetUp.
class ControllerCommands : public CommandTest
{
protected:
    FakeUdpController fake;
    // Read when the fixture is constructed, before SetUp shortens the shared value to 20.
    int savedSettle = ControllerHandlers::settleMs;

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        ASSERT_TRUE(fake.Ok());
        // The connection kind goes in the upper 16 bits of the device value; the lower half stays
        // 0.
        SettingsDataInstance.connectionPrimaryDevice = int32_t(ControllerState::Network) << 16;
        SettingsDataInstance.connectionPrimarySerial = -1;
        SettingsDataInstance.connectionPrimaryIP = loopback;
        SettingsDataInstance.connectionPrimaryPort = fake.Port();
        // The fields are complete before they are handed out, and the command object is built
        // after that.
        SettingsHandOut::HandOut();
        ControllerHandlers::settleMs = 20;
        MakeCommand();
    }
    void TearDown() override
    {
        // The base goes first: it ends a run still going, lets posted work finish and drops the
        // command object. Only then is the controller closed, so no run loses it halfway.
        CommandTest::TearDown();
        if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
        ControllerHandlers::settleMs = savedSettle;
    }
    bool OnFake() const
    {
        return ControllerStateInstance->IsConnected() && ControllerStateInstance->GetKind() == ControllerVantrello::realKind;
    }
};
}

TEST_F(ControllerCommands, ReconnectOpensTheSavedConnection)
{
    // Closed first, so that a connection found afterwards can only come from the command.
    ControllerStateInstance->Close();
    EXPECT_EQ(command->ExecuteCommand(1122), 1);
    EXPECT_TRUE(OnFake()) << ControllerStateInstance->GetOpenError();
}

TEST_F(ControllerCommands, ServiceRequestsReachTheOpenControllerAndReconnect)
{
    ASSERT_EQ(command->ExecuteCommand(1122), 1);
    ASSERT_TRUE(OnFake());

    command->ExecuteCommand(1127);
    EXPECT_EQ(fake.CountRequests(238, 0), 1);
    EXPECT_TRUE(OnFake()) << "the memory check leaves the controller open";

    // The open time serves as the mark of one connection: an unchanged value means it was kept, a
    // different one that it was opened again. It is read anew before each command that should
    // reconnect.
    int64_t opened = ControllerStateInstance->GetOpenTime();
    command->ExecuteCommand(1123);
    EXPECT_EQ(fake.CountRequests(239), 1);
    EXPECT_TRUE(OnFake()) << "reset ends by reconnecting";
    EXPECT_NE(ControllerStateInstance->GetOpenTime(), opened);

    opened = ControllerStateInstance->GetOpenTime();
    command->ExecuteCommand(1128);
    EXPECT_EQ(fake.CountRequests(243, 105), 1);
    EXPECT_TRUE(OnFake());
    EXPECT_NE(ControllerStateInstance->GetOpenTime(), opened);
}

TEST_F(ControllerCommands, ResetWithNoControllerOpenOnlyReconnects)
{
    ControllerStateInstance->Close();
    command->ExecuteCommand(1123);
    EXPECT_EQ(fake.CountRequests(239), 0) << "nothing was open to reset";
    EXPECT_TRUE(OnFake());
}

TEST_F(ControllerCommands, OtherKindsAndTheEmptyEntriesSendNothing)
{
    m.OpenRecorder();
    const int64_t opened = ControllerStateInstance->GetOpenTime();
    // The result is 1 although nothing is sent, so it doesn't tell whether a request went out. The
    // fake's request list and the open time show that.
    for (int id : { 1127, 1128, 1129, 1130, 1131 }) EXPECT_EQ(command->ExecuteCommand(id), 1) << id;
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_EQ(ControllerStateInstance->GetOpenTime(), opened) << "revert on another controller must not reconnect";
}

// Reconnect, reset and revert close the controller: while a program runs
// that would drop the moves it holds, so they refuse.
TEST_F(ControllerCommands, NothingClosesTheControllerWhileAProgramRuns)
{
    m.OpenRecorder();
    // Slows the run so that it outlasts the checks. The move itself is 50 mm at 600 mm/min, or 5
    // seconds of machine time.
    m.SetHook([](int64_t) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    m.Load("G1 X50 F600\n");
    auto* loader = new GCode_Loader();
    GCode_LoaderInstance = loader;
    loader->Start();
    // Pumps messages while waiting, for at most 1500 times 10 ms, or 15 seconds.
    for (int i = 0; i < 1500 && !loader->IsLoaded(); ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    // Brings the commands' state up to date with the loaded program before the start is tried.
    command->RefreshAll();
    ASSERT_EQ(command->ExecuteCommand(228), 1);
    // Waits until the run is well under way, so that the commands below meet a moving machine and
    // not one about to start.
    ASSERT_TRUE(EngineTestMachine::WaitFor([&] { return m.cycle > 100; }));
    const int64_t opened = ControllerStateInstance->GetOpenTime();
    for (int id : { 1122, 1123, 1124, 1128 })
    {
        command->ExecuteCommand(id);
        // Both must hold after each command: the same connection is still open, and the engine is
        // still running.
        EXPECT_EQ(ControllerStateInstance->GetOpenTime(), opened) << id;
        EXPECT_NE(MotionEngineInstance->GetState(), 0) << id;
    }
    EXPECT_FALSE(FirmwareUpdate::IsInProgress());
    // The run is stopped here and not left to TearDown, because the loader is deleted before
    // TearDown begins. Work posted at the end of the run is let through first, and the global
    // pointer is cleared before the delete.
    MotionEngineInstance->SetCtrlStopHardBegin();
    EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    GCode_LoaderInstance = nullptr;
    delete loader;
}
