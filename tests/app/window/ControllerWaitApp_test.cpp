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
#include "WindowThreadWatch.h"
#include "command/controller/ControllerConnect.h"
#include "command/controller/ControllerHandlers.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/SettingsHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "dialogs/Form_ControllerParams.h"
#include "fakes/FakeUdpController.h"
#include "gui/MainForm.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/MyDocumentWindow.h"
#include "settings/pages/Form_Settings_Connection.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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
    enum class Action { Reconnect, Reset, SettingsOk };
    // The tool giving the stop StopLater started, until it has ended.
    pid_t stopTool = -1;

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
    /// of the toolbar's e-stop button where the display shows it. The tool
    /// that gives it is under way before it waits, and writes the moment
    /// just before it presses: its own start on a loaded machine is not
    /// counted as the window's delay.
    void StopLater(Input input, int ms)
    {
        const juce::File given = dir.getChildFile("stop-given");
        given.deleteFile();
        juce::String command = "xdotool sleep " + juce::String(ms / 1000.0, 3) + " ";
        const juce::String stamp = "exec --sync --terminator END sh -c "
                                 + ("date +%s%N > '" + given.getFullPathName() + "'").quoted() + " END ";
        if (input == Input::EscapeKey)
        {
            juce::ComponentPeer* peer = MainFormInstance->getPeer();
            ASSERT_NE(peer, nullptr);
            const juce::String id((juce::int64) (juce::pointer_sized_int) peer->getNativeHandle());
            command << "windowfocus " << id << " " << stamp << "key Escape";
        }
        else
        {
            juce::Component* button = ToolbarButton(0, Command::IdEmergencyStop);
            ASSERT_NE(button, nullptr);
            const juce::Point<int> at = button->localPointToGlobal(button->getLocalBounds().getCentre());
            command << "mousemove " << at.x << " " << at.y << " " << stamp << "click 1";
        }
        stopTool = StartTool(command);
        ASSERT_GT(stopTool, 0) << "xdotool did not start";
    }

    /// Milliseconds from the moment the stop was given until now; -1 when it
    /// was never given.
    long long SinceStopGiven() const
    {
        const juce::String text = dir.getChildFile("stop-given").loadFileAsString().trim();
        if (text.isEmpty()) return -1;
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        return (now - text.getLargeIntValue()) / 1000000;
    }

    /// The stop given by StopLater is in the window's log within 0.5 s of
    /// being given.
    void ExpectStopShown(int stopsBefore, const char* name)
    {
        const bool logged = PumpUntil([stopsBefore] { return StopsLogged() > stopsBefore; }, 20000);
        const long long after = SinceStopGiven();
        if (stopTool > 0)
        {
            EXPECT_EQ(EndOfTool(stopTool, 5000), 0) << "the stop was not given";
        }
        stopTool = -1;
        std::printf("[ measured ] %s: the stop shown %lld ms after it was given\n", name, after);
        EXPECT_TRUE(logged) << "the stop never reached the window";
        EXPECT_GE(after, 0) << "the stop was never given";
        EXPECT_LT(after, 500) << "the stop waited";
        Shot((std::string("controller-wait-") + name + ".png").c_str());
    }

    /// The stand-in is the window's controller and the saved one, and has
    /// then stopped answering (or answers only "not accepted now" for 3 s);
    /// the engine's status request is well into its retries.
    void ConnectAndFault(FakeUdpController& fake, Fault fault) const
    {
        ConnectStandIn(fake);
        if (HasFatalFailure()) return;
        SaveController(fake.Port());
        if (HasFatalFailure()) return;
        ASSERT_EQ(PipeClient(dir).Ask("isestop"), "0\n");
        FocusWindowOf(*MainFormInstance);
        if (fault == Fault::Silent) fake.SetSilent(true);
        else fake.BusyFor(3000);
        Pump(300);
    }

    /// Reconnect or Reset through the Machine menu, or OK of the settings
    /// dialog shown at its Connection page (which takes the controller over
    /// for its scan list: it closes it at once, and OK opens the saved one
    /// again); the stop given 0.5 s after the action, whatever the window is
    /// doing then. `held`: how long the window took to take the action (the
    /// tool's own pointer moves and clicks among it).
    /// `watch` (when given) times the window's thread from the click on.
    void TakeActionThenStop(Action action, Input input, long long& held,
                            const std::function<void()>& beforeClick = {},
                            std::unique_ptr<WindowThreadWatch>* watch = nullptr)
    {
        held = 0;
        if (action == Action::SettingsOk)
        {
            Form_Settings* form = OpenSettings();
            ASSERT_NE(form, nullptr);
            const Clock::time_point paged = Clock::now();
            ASSERT_NE(OpenSettingsPage(*form, "01 Connection"), nullptr);
            held = MsSince(paged);
            if (beforeClick) beforeClick();
            StopLater(input, 500);
            if (watch != nullptr) *watch = std::make_unique<WindowThreadWatch>();
            const Clock::time_point ok = Clock::now();
            ClickCentre(form->GetOkButton());
            ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 3000));
            held = std::max(held, MsSince(ok));
            return;
        }
        juce::Component* entry = OpenSubmenu("Machine", "Controller", action == Action::Reset ? "Reset" : "Reconnect");
        ASSERT_NE(entry, nullptr);
        if (beforeClick) beforeClick();
        if (watch != nullptr) *watch = std::make_unique<WindowThreadWatch>();
        const Clock::time_point chosen = Clock::now();
        ClickMenuItem(*entry);
        held = MsSince(chosen);
        // Given from the moment the menu has taken the click: on a loaded
        // machine the click's tool may start late, and an Escape that came
        // before it would only close the menu, as it does at rest.
        ASSERT_TRUE(PumpUntil([] { return MenuItem("Reconnect") == nullptr; }, 3000)) << "the menu stays open";
        StopLater(input, 300);
    }

    /// The quit with the stand-in faulted, with or without a stop given
    /// just before (which is had first): the application ends within the
    /// bound the manual states.
    void QuitWith(Fault fault, bool stopFirst, Input input, const char* name)
    {
        FakeUdpController fake;
        ConnectAndFault(fake, fault);
        if (HasFatalFailure()) return;
        if (stopFirst)
        {
            const int before = StopsLogged();
            StopLater(input, 0);
            ExpectStopShown(before, name);
        }
        const Clock::time_point quit = Clock::now();
        AppStartup::Stop();
        running = false;
        const long long quitMs = MsSince(quit);
        std::printf("[ measured ] %s: the quit took %lld ms\n", name, quitMs);
        EXPECT_LT(quitMs, 2000) << "the quit waited for the controller";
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
    // `rearm`: busy again just before the click, however long the way to it took.
    struct Case { Action action; Fault fault; Input input; const char* name; bool rearm = false; };
    const Case cases[] = {
        { Action::Reconnect, Fault::Silent, Input::EscapeKey, "reconnect-silent" },
        { Action::Reconnect, Fault::Busy, Input::Button, "reconnect-busy" },
        { Action::Reset, Fault::Silent, Input::Button, "reset-silent" },
        { Action::Reset, Fault::Busy, Input::EscapeKey, "reset-busy" },
        { Action::SettingsOk, Fault::Silent, Input::EscapeKey, "settings-silent" },
        { Action::SettingsOk, Fault::Busy, Input::Button, "settings-busy" },
        { Action::SettingsOk, Fault::Busy, Input::EscapeKey, "settings-busy-escape", true },
        { Action::Reconnect, Fault::Busy, Input::EscapeKey, "reconnect-busy-escape", true },
        { Action::Reset, Fault::Busy, Input::EscapeKey, "reset-busy-escape", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ConnectAndFault(fake, c.fault);
        if (HasFatalFailure()) return;
        PipeClient pipe(dir);
        const int stopsBefore = StopsLogged();

        long long held = 0;
        std::unique_ptr<WindowThreadWatch> watch;
        TakeActionThenStop(c.action, c.input, held, [&fake, &c] {
            if (c.rearm) fake.BusyFor(3000);
        }, &watch);
        if (HasFatalFailure()) return;
        std::printf("[ measured ] %s: the window took the action in %lld ms\n", c.name, held);
        EXPECT_LT(held, 1500) << "the window waited for the controller";
        ExpectStopShown(stopsBefore, c.name);
        // The action's work and the stop's own have run their course.
        Pump(1000);
        ASSERT_NE(watch, nullptr);
        watch->End();
        std::printf("[ measured ] %s: the window's thread held a message at most %.0f ms, %.0f ms of it outside the "
                    "display server\n", c.name, watch->Longest(), watch->LongestOwn());
        EXPECT_LT(watch->LongestOwn(), 250.0) << "the window's thread waited";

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
        // stop has gone out to it.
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

// An emergency stop given while a controller that stopped answering is being
// connected (Reconnect, Reset, the Connection page's OK) is meant for that
// controller, which may still move: until it has the stop, the button stays
// dark, "isestop" answers 0 and the status line says the stop is not
// confirmed, as for a controller that stays busy. The search that gives up
// starts again, and the controller that answers once it has given up is
// connected and has the stop at once.
// Before, the button lit and "isestop" said 1 within 0.04 to 0.22 s, the
// search gave up after about 15 s and nothing searched again: 30 s after the
// stand-in answered again it still had no stop and no link.
TEST_F(ControllerWaitApp, AStopGivenWhileASilentControllerIsConnectedReachesItWhenItAnswersAgain)
{
    struct Case { Action action; const char* name; };
    const Case cases[] = {
        { Action::Reconnect, "stop-reconnect-silent" },
        { Action::Reset, "stop-reset-silent" },
        { Action::SettingsOk, "stop-settings-silent" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ConnectAndFault(fake, Fault::Silent);
        if (HasFatalFailure()) return;
        PipeClient pipe(dir);
        const std::string where = "at 127.0.0.1:" + std::to_string(fake.Port());
        const int stopsBefore = StopsLogged();
        long long held = 0;
        TakeActionThenStop(c.action, Input::EscapeKey, held);
        if (HasFatalFailure()) return;
        ExpectStopShown(stopsBefore, c.name);

        // Not confirmed while no controller has it, through the search that
        // gives up and the one that follows.
        const juce::String notConfirmed("The controller has not confirmed the emergency stop");
        EXPECT_TRUE(PumpUntil([&] { return MainFormInstance->GetStatusText().startsWith(notConfirmed); }, 3000))
            << MainFormInstance->GetStatusText();
        const juce::String again(ControllerConnect::StopWaitsText(where));
        bool saidEngaged = false;
        const bool searchedAgain = PumpUntil([&] {
            saidEngaged = saidEngaged || EStopLit() || pipe.Ask("isestop") == "1\n";
            return MainFormInstance->GetStatusText() == again;
        }, 40000);
        ASSERT_TRUE(searchedAgain) << MainFormInstance->GetStatusText();
        EXPECT_FALSE(saidEngaged) << "the stop was said to hold while the controller had not got it";
        EXPECT_TRUE(MainFormInstance->GetLogLines().contains(again));
        EXPECT_FALSE(fake.EStop());
        EXPECT_TRUE(ControllerConnectInstance->IsConnecting());
        Shot((std::string("controller-wait-") + c.name + "-searching.png").c_str());

        // It answers again, with the search that gave up behind it: linked
        // again, with the stop.
        Pump(1000);
        fake.SetSilent(false);
        const Clock::time_point answered = Clock::now();
        ASSERT_TRUE(PumpUntil([&fake] { return fake.EStop(); }, 10000)) << "the controller never got the stop";
        const long long delivered = MsSince(answered);
        std::printf("[ measured ] %s: the stop reached the controller %lld ms after it answered again\n", c.name,
                    delivered);
        EXPECT_LT(delivered, 5000);
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); }, 10000))
            << "not reconnected: " << MainFormInstance->GetStatusText();
        EXPECT_TRUE(PumpUntil(EStopLit, 2000)) << "the e-stop is not lit";
        EXPECT_EQ(pipe.Ask("isestop"), "1\n");
        EXPECT_TRUE(MainFormInstance->GetLogLines().contains("The controller confirmed the emergency stop."));

        ReleaseEmergencyStop();
        EXPECT_TRUE(PumpUntil([&fake] { return !fake.EStop(); }, 3000));
        EXPECT_TRUE(PumpUntil([&pipe] { return pipe.Ask("isestop") == "0\n"; }, 3000));
        ControllerConnectInstance->Stop();
        ControllerStateInstance->Close();
    }
}

// A Reset of a controller that answers: while the request, the controller's
// restart and the reopening run, an MDI line (from the pipe or typed into the
// MDI line) and a start are refused, each saying that the controller is
// still being connected; nothing moves, and nothing is cut by the reopening.
// Once connected, the same MDI line runs.
// Before, the MDI line ran on the controller being reset (1 mm, then
// "Controller disconnected!" as the reopening cut it), and the start was
// refused "the controller's firmware was not accepted", and then the start's
// refusal stood twice in the log (the status line's echo of it came first).
TEST_F(ControllerWaitApp, WhileAControllerIsResetMdiAndStartAreRefusedWithTheTrueReason)
{
    FakeUdpController fake;
    ConnectStandIn(fake);
    if (HasFatalFailure()) return;
    SaveController(fake.Port());
    if (HasFatalFailure()) return;
    OpenProgram("line.nc", "G91 G1 X2 F600\nM2\n");
    if (HasFatalFailure()) return;
    FocusWindowOf(*MainFormInstance);
    // The controller's restart is given time enough for a person to type a line.
    const int settle = ControllerHandlers::settleMs;
    ControllerHandlers::settleMs = 4000;
    int32_t before[9] = {};
    fake.Position(before);
    const std::string reason = ControllerConnect::ConnectingReason("at 127.0.0.1:" + std::to_string(fake.Port()));
    auto logHas = [](const juce::String& text) {
        return MainFormInstance->GetLogLines().joinIntoString("\n").contains(text);
    };

    juce::Component* entry = OpenSubmenu("Machine", "Controller", "Reset");
    ASSERT_NE(entry, nullptr);
    ClickMenuItem(*entry);
    Pump(300);
    ASSERT_TRUE(ControllerConnectInstance->IsConnecting());
    SendToPipe("mdi G91 G1 X1 F600");
    SendToPipe("start");
    EXPECT_TRUE(PumpUntil([&] { return logHas("Pipe: \"mdi\" refused: " + reason); }, 3000))
        << MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_TRUE(PumpUntil([&] { return logHas("Not started: " + reason + "."); }, 3000))
        << MainFormInstance->GetLogLines().joinIntoString("\n");

    TypeLine(CompGCodeInstance->GetMDI(), "G91 G1 X1 F600");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 3000)) << "the MDI line said nothing";
    EXPECT_TRUE(alert->getDescription().contains(juce::String(reason))) << alert->getDescription();
    EXPECT_TRUE(ControllerConnectInstance->IsConnecting()) << "the line came after the reset";
    Shot("controller-wait-reset-mdi-refused.png");
    ClickAlertButton("OK");
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000));

    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }, 20000))
        << MainFormInstance->GetStatusText();
    ControllerHandlers::settleMs = settle;
    // Each refusal said once in the log, though the status line shows it too.
    EXPECT_EQ(LogCount("Not started: " + reason + "."), 1) << MainFormInstance->GetLogLines().joinIntoString("\n");
    EXPECT_EQ(LogCount("Pipe: \"mdi\" refused: " + reason), 1);
    int32_t after[9] = {};
    fake.Position(after);
    EXPECT_EQ(after[0], before[0]) << "something moved during the reset";
    EXPECT_FALSE(logHas("Controller disconnected!"));
    EXPECT_FALSE(logHas("firmware was not accepted"));

    // The reset is over: the same line runs whole.
    SendToPipe("mdi G91 G1 X1 F600");
    EXPECT_TRUE(PumpUntil([&fake, &before] {
        int32_t now[9] = {};
        fake.Position(now);
        return now[0] != before[0] && fake.Idle();
    }, 10000)) << "the MDI line did not run after the reset";
    EXPECT_TRUE(PumpUntil([] { return !Command::IsMachineBusy(); }, 10000));
    ControllerConnectInstance->Stop();
    ControllerStateInstance->Close();
}

// Before, the quit waited 13 to 15 s for a controller that had stopped
// answering: the close waited for the engine's status request to give up.
// Now the link is given up at once, also right after a stop, which is had first.
TEST_F(ControllerWaitApp, TheQuitDoesNotWaitForASilentController)
{
    QuitWith(Fault::Silent, false, Input::EscapeKey, "quit-silent");
}

TEST_F(ControllerWaitApp, TheQuitDoesNotWaitForABusyController)
{
    QuitWith(Fault::Busy, false, Input::EscapeKey, "quit-busy");
}

TEST_F(ControllerWaitApp, TheQuitJustAfterAStopDoesNotWaitForASilentController)
{
    QuitWith(Fault::Silent, true, Input::Button, "quit-silent-after-stop");
}

TEST_F(ControllerWaitApp, TheQuitJustAfterAStopDoesNotWaitForABusyController)
{
    QuitWith(Fault::Busy, true, Input::EscapeKey, "quit-busy-after-stop");
}

// Machine > Controller > Advanced > Set Parameters with a controller that has
// stopped answering: the dialog opens at once saying it reads, the window
// takes the e-stop button while it does (the stop cuts the read short), and
// the dialog then says the controller did not answer. The same for its OK,
// which leaves the dialog open with the reason. At rest Escape is the
// dialog's Cancel: it closes the dialog at once, the read given up.
// Before, the read and the write held the window about 14 s each: the stop
// came only after them.
TEST_F(ControllerWaitApp, TheControllerParametersDialogNeverHoldsTheWindow)
{
    enum class Step { Read, Write, EscapeWhileReading };
    struct Case { Step step; const char* name; };
    const Case cases[] = {
        { Step::Read, "params-read-silent" },
        { Step::Write, "params-write-silent" },
        { Step::EscapeWhileReading, "params-escape-silent" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ConnectStandIn(fake);
        if (HasFatalFailure()) return;
        SaveController(fake.Port());
        FocusWindowOf(*MainFormInstance);
        if (c.step != Step::Write) fake.SetSilent(true);
        const int stopsBefore = StopsLogged();

        // The Machine menu has an "Advanced" of its own: the one beside
        // Reconnect is the controller's.
        juce::Component* reconnect = OpenSubmenu("Machine", "Controller", "Reconnect");
        ASSERT_NE(reconnect, nullptr);
        juce::Component* advanced = Find("Advanced", reconnect->getParentComponent());
        ASSERT_NE(advanced, nullptr);
        const juce::Point<int> at = advanced->localPointToGlobal(advanced->getLocalBounds().getCentre());
        std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1").toRawUTF8());
        if (!PumpUntil([] { return MenuItem("Set Parameters") != nullptr; }, 3000)) ChooseMenuItem(*advanced);
        juce::Component* entry = MenuItem("Set Parameters");
        ASSERT_NE(entry, nullptr);
        if (c.step == Step::Read) StopLater(Input::Button, 500);
        Clock::time_point chosen = Clock::now();
        ClickMenuItem(*entry);
        Form_ControllerParams* form = nullptr;
        ASSERT_TRUE(PumpUntil([&form] { return (form = OnScreen<Form_ControllerParams>()) != nullptr; }, 20000));
        long long held = MsSince(chosen);

        if (c.step == Step::Write)
        {
            ASSERT_TRUE(PumpUntil([form] { return form->WasRead(); }, 5000)) << form->GetProblemText();
            fake.SetSilent(true);
            StopLater(Input::Button, 500);
            chosen = Clock::now();
            ClickCentre(form->GetOkButton());
            held = MsSince(chosen);
        }
        else if (c.step == Step::EscapeWhileReading)
        {
            EXPECT_FALSE(form->GetOkButton().isEnabled()) << "OK before anything was read";
            EXPECT_TRUE(form->GetProblemText().startsWith("Reading")) << form->GetProblemText();
            Shot("controller-wait-params-reading.png");
            auto* window = form->findParentComponentOfClass<MyDocumentWindow>();
            ASSERT_NE(window, nullptr);
            ASSERT_NE(window->getPeer(), nullptr);
            // Through the dialog's own window: the display server without a
            // window manager does not hand it the keyboard.
            window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
            const Clock::time_point key = Clock::now();
            EXPECT_TRUE(PumpUntil([] { return OnScreen<Form_ControllerParams>() == nullptr; }, 20000));
            const long long closed = MsSince(key);
            std::printf("[ measured ] %s: the dialog closed %lld ms after the key\n", c.name, closed);
            EXPECT_LT(closed, 500) << "Cancel waited for the controller";
        }
        std::printf("[ measured ] %s: the window took the action in %lld ms\n", c.name, held);
        EXPECT_LT(held, 1500) << "the window waited for the controller";

        if (c.step != Step::EscapeWhileReading)
        {
            ExpectStopShown(stopsBefore, c.name);
            // The dialog says why nothing was read or written, and keeps
            // nothing unread or unconfirmed to send.
            EXPECT_TRUE(PumpUntil([form] { return form->GetProblemText().contains("did not answer"); }, 20000))
                << form->GetProblemText();
            EXPECT_FALSE(form->GetOkButton().isEnabled());
            if (c.step == Step::Read)
            {
                EXPECT_FALSE(form->WasRead());
            }
            Shot((std::string("controller-wait-") + c.name + "-after.png").c_str());
            auto* window = form->findParentComponentOfClass<MyDocumentWindow>();
            ASSERT_NE(window, nullptr);
            ClickCentre(*ButtonOf(*form, "Cancel"));
            EXPECT_TRUE(PumpUntil([] { return OnScreen<Form_ControllerParams>() == nullptr; }, 3000));
        }

        // The controller answers again: the stop reaches it and is let go.
        fake.SetSilent(false);
        if (c.step != Step::EscapeWhileReading)
        {
            EXPECT_TRUE(PumpUntil([&fake] { return fake.EStop(); }, 25000)) << "the controller never got the stop";
            ReleaseEmergencyStop();
            EXPECT_TRUE(PumpUntil([&fake] { return !fake.EStop(); }, 3000));
        }
        EXPECT_FALSE(MainFormInstance->IsBusy()) << "the overlay outlived the dialog";
        ControllerConnectInstance->Stop();
        ControllerStateInstance->Close();
    }
}
