// A network controller that does not answer, met through the window after
// start-up: Machine > Controller > Reconnect and the settings dialog's OK
// search for it beside the window, which goes on answering clicks, says in
// its status line what it waits for and then why it gave up; what needs the
// controller says why it cannot run meanwhile, a second Reconnect is refused
// with its reason, the pipe answers the positions the window shows, and a
// reconnect to the simulator afterwards runs the machine again. The quit
// during the search does not wait for it. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "SilentPort.h"
#include "../../command/PipeClient.h"
#include "command/controller/ControllerConnect.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/SettingsHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerList.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "settings/SettingsInstances.h"
#include "settings/pages/Form_Settings_Connection.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>

namespace
{
using Clock = std::chrono::steady_clock;

/// Milliseconds since `since`: what a failure prints.
long long MsSince(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

const char* const unknownPosition = "X: ---\nY: ---\nZ: ---\nA: ---\nB: ---\nC: ---\nU: ---\nV: ---\nW: ---\n";

class ControllerConnectApp : public AppWindowTest
{
protected:
    SilentPort silent;

    void SetUp() override
    {
        ASSERT_GT(silent.port, 0);
        AppWindowTest::SetUp();
    }

    std::string Where() const { return "at 127.0.0.1:" + std::to_string(silent.port); }

    static juce::String Status() { return MainFormInstance->GetStatusText(); }
    static juce::String Log() { return MainFormInstance->GetLogLines().joinIntoString("\n"); }
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double MachineX() { return ControllerStateInstance->Snapshot().machinePos[0]; }

    /// The saved controller, as a settings file of the profile would name it.
    static void SaveController(int32_t device, uint32_t ip, int32_t port)
    {
        ASSERT_TRUE(SettingsHandlers::ChangeSettings([device, ip, port] {
            SettingsDataInstance.connectionPrimaryDevice = device;
            SettingsDataInstance.connectionPrimarySerial = -1;
            SettingsDataInstance.connectionPrimaryIP = (int32_t) ip;
            SettingsDataInstance.connectionPrimaryPort = port;
        }));
    }

    /// Machine > Controller > Reconnect with the display server's pointer;
    /// how long (ms) the window took to take the click.
    static long long ChooseReconnect()
    {
        juce::Component* item = OpenSubmenu("Machine", "Controller", "Reconnect");
        EXPECT_NE(item, nullptr) << "no Machine > Controller > Reconnect";
        if (item == nullptr) return 0;
        const auto chosen = Clock::now();
        ClickMenuItem(*item);
        return MsSince(chosen);
    }

    /// A click on the menu bar's File menu opens it, and Escape closes it:
    /// the window answers.
    static void WindowAnswersAClick()
    {
        const auto asked = Clock::now();
        juce::Component* item = OpenMenu("File", "Settings ...");
        EXPECT_NE(item, nullptr) << "the File menu did not open";
        EXPECT_LT(MsSince(asked), 3000) << "the window was held";
        if (item != nullptr)
        {
            item->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
            EXPECT_TRUE(PumpUntil([] { return MenuItem("Settings ...") == nullptr; }, 2000)) << "the menu stayed";
        }
    }

    /// The search runs: the window said so, took clicks, refuses what needs
    /// the controller with its reason, and the pipe answers the window's "---".
    void WhileItSearches()
    {
        const std::string connecting = ControllerConnect::ConnectingText(Where());
        EXPECT_TRUE(PumpUntil([&] { return Status() == juce::String(connecting); }, 2000)) << Status();
        ASSERT_TRUE(ControllerConnectInstance->IsConnecting());
        EXPECT_FALSE(ControllerStateInstance->IsConnected());
        Shot("controller-connecting.png");
        WindowAnswersAClick();

        // A move typed into the MDI line is refused, with its reason, and
        // never runs later.
        TypeLine(CompGCodeInstance->GetMDI(), "G0 X3");
        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 3000)) << "the MDI line said nothing";
        EXPECT_TRUE(alert->getDescription().contains("is still being connected")) << alert->getDescription();
        ClickAlertButton("OK");
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));

        // A second Reconnect would only wait as long again: refused, and said.
        EXPECT_LT(ChooseReconnect(), 3000);
        const juce::String busy(ControllerConnect::BusyText("reconnected", Where()));
        EXPECT_TRUE(PumpUntil([&] { return Status() == busy; }, 2000)) << Status();
        EXPECT_TRUE(Log().contains(busy)) << Log();
        EXPECT_TRUE(ControllerConnectInstance->IsConnecting()) << "the second Reconnect gave the search up";

        PipeClient pipe(dir);
        EXPECT_EQ(pipe.Ask("pos", 9), unknownPosition);
    }

    /// The search gave up: the status line and the log say so, the machine
    /// shows no position, and nothing that was refused ran meanwhile.
    void WhenItGivesUp()
    {
        const juce::String gaveUp(ControllerConnect::NotFoundText(Where()));
        EXPECT_TRUE(PumpUntil([&] { return Status() == gaveUp; }, 40000)) << Status();
        EXPECT_TRUE(Log().contains(gaveUp)) << Log();
        EXPECT_FALSE(ControllerConnectInstance->IsConnecting());
        EXPECT_FALSE(ControllerStateInstance->IsConnected());
        EXPECT_TRUE(std::isnan(MachineX()));
        PipeClient pipe(dir);
        EXPECT_EQ(pipe.Ask("pos", 9), unknownPosition);
        Shot("controller-gave-up.png");
    }

    /// The machine runs on the simulator again: connected at once, and a
    /// move typed into the MDI line ends where it was asked to.
    static void TheSimulatorRuns()
    {
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); }, 5000)) << "the simulator did not open";
        ASSERT_TRUE(PumpUntil(AtRest, 5000));
        TypeLine(CompGCodeInstance->GetMDI(), "G0 X5");
        EXPECT_TRUE(PumpUntil([] { return AtRest() && std::fabs(MachineX() - 5.0) < 1e-6; }, 20000))
            << "X at " << MachineX();
        EXPECT_EQ(OpenAlert(), nullptr);
    }

    // ---- the settings dialog

    static Form_Settings_Connection* OpenConnectionPage(Form_Settings& form)
    {
        return dynamic_cast<Form_Settings_Connection*>(OpenSettingsPage(form, "01 Connection"));
    }

    /// A double click of the left button at `at` inside `c`.
    static void DoubleClickAt(juce::Component& c, juce::Point<int> at)
    {
        const juce::int64 t = NextEventTime();
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        MouseAt(c, at, {}, t);
        Pump(20);
        MouseAt(c, at, left, t + 1);
        MouseAt(c, at, {}, t + 30);
        Pump(20);
        MouseAt(c, at, left, t + 120);
        MouseAt(c, at, {}, t + 150);
        Pump(100);
    }

    /// A double click on the scan list's row of the entry `matches` finds,
    /// which makes it the primary controller of the dialog's copy.
    static void ChooseScanRow(Form_Settings_Connection& page, const std::function<bool(const DiscoveredController&)>& matches)
    {
        int row = -1;
        ASSERT_TRUE(PumpUntil([&] {
            const int n = ControllerDiscoveryInstance->GetCount();
            for (int i = 0; i < n && row < 0; ++i)
            {
                DiscoveredController e;
                if (ControllerDiscoveryInstance->GetEntry(i, e) && matches(e)) row = i;
            }
            return row >= 0 && page.scan.getNumRows() > row;
        }, 5000)) << "the entry is not in the scan list";
        juce::ListBox& list = page.scan.GetListBox();
        list.scrollToEnsureRowIsOnscreen(row);
        Pump(50);
        DoubleClickAt(list, list.getRowPosition(row, true).getCentre());
    }
};

// The network's answer to the discovery: the silent controller keeps
// announcing itself (it answers the broadcast, never the open), so its row
// stays in the scan list.
class Announcer final : public juce::Timer
{
public:
    explicit Announcer(int port)
    {
        entry.opened = 1;
        entry.connectionType = ControllerState::Network;
        entry.modelCode = 49;
        entry.serial = 4711;
        entry.ipAddress = SilentPort::loopback;
        entry.netMask = 0x00ffffffu;
        entry.port = (uint32_t) port;
        entry.mac = 0x563412000002ull;
        entry.identity = "127.0.0.1:" + std::to_string(port);
        timerCallback();
        startTimer(200);
    }
    ~Announcer() override { stopTimer(); }
    void timerCallback() override
    {
        if (ControllerListInstance != nullptr) ControllerListInstance->AddEntry(entry);
    }

private:
    ControllerListEntry entry;
};
}

TEST_F(ControllerConnectApp, ReconnectToAControllerThatDoesNotAnswerKeepsTheWindowAndSaysWhy)
{
    const int32_t simulator = SettingsDataInstance.connectionPrimaryDevice;
    SaveController(SilentPort::networkDevice, SilentPort::loopback, silent.port);

    EXPECT_LT(ChooseReconnect(), 3000) << "the window waited for the controller";
    WhileItSearches();
    WhenItGivesUp();

    SaveController(simulator, 0, 0);
    EXPECT_LT(ChooseReconnect(), 3000);
    TheSimulatorRuns();
}

TEST_F(ControllerConnectApp, SettingsOkToAControllerThatDoesNotAnswerKeepsTheWindowAndSaysWhy)
{
    Announcer announcer(silent.port);
    Form_Settings* form = OpenSettings();
    ASSERT_NE(form, nullptr);
    Form_Settings_Connection* page = OpenConnectionPage(*form);
    ASSERT_NE(page, nullptr);
    const int port = silent.port;
    ChooseScanRow(*page, [port](const DiscoveredController& e) { return e.port == port; });
    EXPECT_TRUE(page->primary.getText().contains("127.0.0.1")) << page->primary.getText();
    Shot("controller-settings-chosen.png");
    const auto ok = Clock::now();
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));
    EXPECT_LT(MsSince(ok), 3000) << "the window waited for the controller";
    EXPECT_EQ(SettingsDataInstance.connectionPrimaryPort, silent.port);
    WhileItSearches();
    WhenItGivesUp();

    // Back to the simulator, chosen in the dialog as well.
    form = OpenSettings();
    ASSERT_NE(form, nullptr);
    page = OpenConnectionPage(*form);
    ASSERT_NE(page, nullptr);
    ChooseScanRow(*page, [](const DiscoveredController& e) { return e.connectionType == 0; });
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));
    EXPECT_EQ(SettingsDataInstance.connectionPrimaryDevice >> 16, 0);
    TheSimulatorRuns();
}

// The quit during the search gives it up at once rather than waiting for it.
TEST_F(ControllerConnectApp, TheQuitDuringTheSearchDoesNotWaitForIt)
{
    SaveController(SilentPort::networkDevice, SilentPort::loopback, silent.port);
    EXPECT_LT(ChooseReconnect(), 3000);
    ASSERT_TRUE(PumpUntil([] { return ControllerConnectInstance->IsConnecting(); }, 2000));
    Pump(1000);
    const auto quit = Clock::now();
    AppStartup::Stop();
    running = false;
    EXPECT_LT(MsSince(quit), 5000) << "the quit waited for the controller";
}

// An emergency stop from the pipe while the search runs acts (there is no
// controller to send it to yet) and holds for the controller the operator
// then chooses instead in the settings, which gives the search up: the
// simulator comes up stopped, and runs once the stop is released.
TEST_F(ControllerConnectApp, AnEmergencyStopDuringTheSearchHoldsForTheControllerChosenNext)
{
    SaveController(SilentPort::networkDevice, SilentPort::loopback, silent.port);
    EXPECT_LT(ChooseReconnect(), 3000);
    ASSERT_TRUE(PumpUntil([] { return ControllerConnectInstance->IsConnecting(); }, 2000));
    PipeClient pipe(dir);
    ASSERT_TRUE(pipe.Send("estop\n"));
    EXPECT_TRUE(PumpUntil([] { return MainFormInstance->GetLogLines().joinIntoString("\n").contains("Emergency stop."); },
                          3000))
        << Log();

    Form_Settings* form = OpenSettings();
    ASSERT_NE(form, nullptr);
    Form_Settings_Connection* page = OpenConnectionPage(*form);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(ControllerConnectInstance->IsConnecting()) << "the scan list searches the network itself";
    ChooseScanRow(*page, [](const DiscoveredController& e) { return e.connectionType == 0; });
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); }, 5000)) << "the simulator did not open";
    EXPECT_TRUE(PumpUntil([&pipe] { return pipe.Ask("isestop") == "1\n"; }, 3000)) << "the simulator came up free";
    EXPECT_TRUE(PumpUntil([] { return Cmd().GetItem(Command::IdEmergencyStop)->ticked; }, 3000));
    Shot("controller-estop-held.png");
    // Nothing the search gave up comes back later.
    Pump(1000);
    EXPECT_FALSE(ControllerConnectInstance->IsConnecting());
    EXPECT_EQ(ControllerStateInstance->Snapshot().kind, 1) << "not the simulator";

    Pump(juce::MouseEvent::getDoubleClickTimeout() + 50);
    ClickToolbar(Command::IdEmergencyStop);
    EXPECT_TRUE(PumpUntil([&pipe] { return pipe.Ask("isestop") == "0\n"; }, 3000));
    TheSimulatorRuns();
}

// Before, the toolbar's e-stop and Machine > Emergency Stop were off while
// the controller was searched for: the click did nothing, the log and the
// button said nothing, and the pipe's isestop answered 0 after a stop it had
// engaged itself. Once the simulator was chosen again the status line still
// said the search had found nothing.
TEST_F(ControllerConnectApp, TheEmergencyStopActsAndShowsWhileTheControllerIsSearchedFor)
{
    const int32_t simulator = SettingsDataInstance.connectionPrimaryDevice;
    SaveController(SilentPort::networkDevice, SilentPort::loopback, silent.port);
    EXPECT_LT(ChooseReconnect(), 3000);
    ASSERT_TRUE(PumpUntil([] { return ControllerConnectInstance->IsConnecting(); }, 2000));
    PipeClient pipe(dir);
    juce::Component* estop = ToolbarButton(0, Command::IdEmergencyStop);
    ASSERT_NE(estop, nullptr);
    auto* button = dynamic_cast<juce::Button*>(estop);
    ASSERT_NE(button, nullptr);
    auto count = [](const juce::String& text) {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line == text ? 1 : 0;
        return n;
    };

    // The toolbar's button engages it and says so; it is meant for the
    // controller searched for, which may still move: not lit, "isestop" 0,
    // and the status line says it is not confirmed.
    ClickToolbar(Command::IdEmergencyStop);
    EXPECT_TRUE(PumpUntil([&] { return count("Emergency stop.") == 1; }, 2000)) << Log();
    EXPECT_EQ(pipe.Ask("isestop"), "0\n");
    EXPECT_TRUE(PumpUntil([] { return Status().startsWith("The controller has not confirmed the emergency stop"); },
                          3000))
        << Status();
    EXPECT_FALSE(button->getToggleState());
    Shot("estop-while-connecting.png");

    // The pipe's stop the same.
    ASSERT_TRUE(ControllerConnectInstance->IsConnecting()) << "the search ended early";
    ASSERT_TRUE(pipe.Send("estop\n"));
    EXPECT_TRUE(PumpUntil([&] { return count("Emergency stop.") == 2; }, 2000)) << Log();
    EXPECT_EQ(pipe.Ask("isestop"), "0\n");

    // The search gives up and starts again for the stop; Reconnect to the
    // simulator chosen again replaces it, and the simulator comes up stopped.
    const juce::String gaveUp(ControllerConnect::StopWaitsText(Where()));
    ASSERT_TRUE(PumpUntil([&] { return Status() == gaveUp; }, 40000)) << Status();
    EXPECT_FALSE(button->getToggleState());
    SaveController(simulator, 0, 0);
    EXPECT_LT(ChooseReconnect(), 3000);
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); }, 5000)) << "the simulator did not open";
    EXPECT_NE(Status(), gaveUp);
    EXPECT_EQ(pipe.Ask("isestop"), "1\n") << "the simulator came up free";
    Pump(juce::MouseEvent::getDoubleClickTimeout() + 50);
    ClickToolbar(Command::IdEmergencyStop);
    EXPECT_TRUE(PumpUntil([&pipe] { return pipe.Ask("isestop") == "0\n"; }, 3000));
    TheSimulatorRuns();
}
