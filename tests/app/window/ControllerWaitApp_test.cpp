// The window never waits on a network controller that stops answering (or
// answers "not accepted now" to everything): Machine > Controller >
// Reconnect, Reset, the settings dialog's Connection page and OK, and the
// quit each hold the window for no longer than a click, and an emergency
// stop given in the window half a second later (the Escape key or the
// toolbar's button, through the display server) shows at once. The stop goes
// out to the controller as soon as it answers again, and the pipe's
// "isestop" says 1 only when the stop holds: confirmed by the controller, or
// no controller left that could move. Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "../../command/PipeClient.h"
#include "SilentPort.h"
#include "command/controller/ControllerConnect.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/SettingsHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "fakes/FakeUdpController.h"
#include "gui/MainForm.h"
#include "settings/pages/Form_Settings_Connection.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

class ControllerWaitApp : public AppWindowTest
{
protected:
    enum class Fault { Silent, Busy };
    enum class Input { EscapeKey, Button };
    enum class Action { Reconnect, Reset, SettingsOk, Quit };

    static bool EStopLit() { return Cmd().GetItem(Command::IdEmergencyStop)->ticked; }
    static int StopsLogged()
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line == "Emergency stop." ? 1 : 0;
        return n;
    }

    static void SaveController(int port)
    {
        ASSERT_TRUE(SettingsHandlers::ChangeSettings([port] {
            SettingsDataInstance.connectionPrimaryDevice = SilentPort::networkDevice;
            SettingsDataInstance.connectionPrimarySerial = -1;
            SettingsDataInstance.connectionPrimaryIP = (int32_t) SilentPort::loopback;
            SettingsDataInstance.connectionPrimaryPort = port;
        }));
    }

    /// The stop given through the display server `ms` from now, whatever the
    /// window is doing then: the Escape key into the main window, or a click
    /// of the toolbar's e-stop button where the display shows it.
    static void StopLater(Input input, int ms)
    {
        juce::String command = "(sleep " + juce::String(ms / 1000.0, 3) + "; ";
        if (input == Input::EscapeKey)
        {
            juce::ComponentPeer* peer = MainFormInstance->getPeer();
            ASSERT_NE(peer, nullptr);
            const juce::String id((juce::int64) (juce::pointer_sized_int) peer->getNativeHandle());
            command << "xdotool windowfocus " << id << "; xdotool key Escape";
        }
        else
        {
            juce::Component* button = ToolbarButton(0, Command::IdEmergencyStop);
            ASSERT_NE(button, nullptr);
            const juce::Point<int> at = button->localPointToGlobal(button->getLocalBounds().getCentre());
            command << "xdotool mousemove " << at.x << " " << at.y << " click 1";
        }
        command << ") > /dev/null 2>&1 &";
        ASSERT_EQ(std::system(command.toRawUTF8()), 0);
    }

    /// Machine > Controller > `item`, with the display server's pointer.
    static void ChooseControllerItem(const char* item)
    {
        juce::Component* entry = OpenSubmenu("Machine", "Controller", item);
        ASSERT_NE(entry, nullptr) << "no Machine > Controller > " << item;
        ClickMenuItem(*entry);
    }
};
}

// Before: Reconnect to a network controller that had stopped answering held
// the window 11.8 to 12.9 s (Reset 12.1 s, the quit 13.8 to 15.2 s): the
// close waited for the engine's status request to give up its whole retry
// series under the controller's mutex, and the reset's own request waited as
// long again; Escape and the e-stop button did nothing until then.
TEST_F(ControllerWaitApp, TheWindowAndItsStopNeverWaitForAControllerThatStoppedAnswering)
{
    struct Case { Action action; Fault fault; Input input; const char* name; };
    const Case cases[] = {
        { Action::Reconnect, Fault::Silent, Input::EscapeKey, "reconnect-silent" },
        { Action::Reconnect, Fault::Busy, Input::Button, "reconnect-busy" },
        { Action::Reset, Fault::Silent, Input::Button, "reset-silent" },
        { Action::Reset, Fault::Busy, Input::EscapeKey, "reset-busy" },
        { Action::SettingsOk, Fault::Silent, Input::EscapeKey, "settings-silent" },
        { Action::SettingsOk, Fault::Busy, Input::Button, "settings-busy" },
        { Action::Quit, Fault::Busy, Input::EscapeKey, "quit-busy" },
        { Action::Quit, Fault::Silent, Input::Button, "quit-silent" },  // the last: the application ends
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ConnectStandIn(fake);
        if (HasFatalFailure()) return;
        SaveController(fake.Port());
        if (HasFatalFailure()) return;
        PipeClient pipe(dir);
        ASSERT_EQ(pipe.Ask("isestop"), "0\n");
        FocusWindowOf(*MainFormInstance);

        // The engine's status request is well into its retries when the
        // operator acts.
        if (c.fault == Fault::Silent) fake.SetSilent(true);
        else fake.BusyFor(3000);
        Pump(300);
        const int stopsBefore = StopsLogged();

        // When the stop was given: the display server has it from then on.
        Clock::time_point stopAt;
        long long held = 0;
        switch (c.action)
        {
            case Action::Reconnect:
            case Action::Reset:
            {
                juce::Component* entry = OpenSubmenu("Machine", "Controller",
                                                     c.action == Action::Reset ? "Reset" : "Reconnect");
                ASSERT_NE(entry, nullptr);
                StopLater(c.input, 500);
                const Clock::time_point chosen = Clock::now();
                stopAt = chosen + std::chrono::milliseconds(500);
                ClickMenuItem(*entry);
                held = MsSince(chosen);
                break;
            }
            case Action::SettingsOk:
            {
                // The Connection page takes the controller over for its scan
                // list: it closes it at once, and OK opens the saved one again.
                Form_Settings* form = OpenSettings();
                ASSERT_NE(form, nullptr);
                const Clock::time_point paged = Clock::now();
                ASSERT_NE(OpenSettingsPage(*form, "01 Connection"), nullptr);
                held = MsSince(paged);
                StopLater(c.input, 500);
                const Clock::time_point ok = Clock::now();
                stopAt = ok + std::chrono::milliseconds(500);
                ClickCentre(form->GetOkButton());
                ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));
                held = std::max(held, MsSince(ok));
                break;
            }
            case Action::Quit:
                stopAt = Clock::now();
                StopLater(c.input, 0);
                break;
        }
        EXPECT_LT(held, 1000) << "the window waited for the controller";

        // The stop shows in the window at once: logged, and the status line
        // or the lit button says where it stands.
        const bool logged = PumpUntil([&] { return StopsLogged() > stopsBefore; }, 3000);
        const long long shownAfter = MsSince(stopAt);
        std::printf("[ measured ] %s: the window took the action in %lld ms, the stop %lld ms after it was given\n",
                    c.name, held, shownAfter);
        EXPECT_TRUE(logged) << "the stop never reached the window";
        EXPECT_LT(shownAfter, 500) << "the stop waited for the controller";
        Shot((std::string("controller-wait-") + c.name + ".png").c_str());

        if (c.action == Action::Quit)
        {
            // The stop is had first; the link is given up after it, within
            // the bound the manual states.
            const Clock::time_point quit = Clock::now();
            AppStartup::Stop();
            running = false;
            const long long quitMs = MsSince(quit);
            std::printf("[ measured ] %s: the quit took %lld ms\n", c.name, quitMs);
            EXPECT_LT(quitMs, 2000) << "the quit waited for the controller";
            return;
        }

        // "isestop" says 1 only where the stop holds: no controller could
        // be moving, or the controller confirmed it.
        for (int i = 0; i < 10; ++i)
        {
            const bool engaged = pipe.Ask("isestop") == "1\n";
            const bool holds = fake.EStop() || (!ControllerStateInstance->IsConnected()
                                                && ControllerStateInstance->Snapshot().kind == 0);
            EXPECT_TRUE(!engaged || holds) << "isestop said 1 while the controller could still move";
            Pump(50);
        }

        // The controller answers again: the saved one is connected, and the
        // stop has gone out to it before anything else.
        fake.SetSilent(false);
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); }, 25000))
            << "not reconnected: " << MainFormInstance->GetStatusText();
        EXPECT_TRUE(PumpUntil([&fake] { return fake.EStop(); }, 3000)) << "the controller never got the stop";
        EXPECT_TRUE(PumpUntil(EStopLit, 2000)) << "the e-stop is not lit";
        EXPECT_EQ(pipe.Ask("isestop"), "1\n");
        EXPECT_EQ(OpenAlert(), nullptr) << "a message box came up";

        ReleaseEmergencyStop();
        EXPECT_TRUE(PumpUntil([&fake] { return !fake.EStop(); }, 3000));
        EXPECT_TRUE(PumpUntil([&pipe] { return pipe.Ask("isestop") == "0\n"; }, 3000));
        ControllerConnectInstance->Stop();
        ControllerStateInstance->Close();
    }
}
