#pragma once
// The whole application in the test process: a fresh profile in a temporary
// folder, the start-up sequence with the main window on the test's display
// and the simulator connected, and the shut-down at the end. Set VT_SHOT_DIR
// to keep screenshots.
#include "app/AppStartup.h"
#include "app/startup/MachineStartup.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerVantrello.h"
#include "core/Profile.h"
#include "fakes/FakeUdpController.h"
#include "gui/MainForm.h"
#include "gui/GuiInstances.h"
#include "gui/MyDocumentWindow.h"
#include "gui/layout/Layout_Main.h"
#include "gui/toolbars/MyToolbarItemFactory.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "settings/Form_Settings.h"
#include "settings/SettingsPageList.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <csignal>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

class AppWindowTest : public ::testing::Test
{
protected:
    juce::TemporaryFile temp;
    juce::File dir;
    bool running = false;

    void SetUp() override
    {
        // Without a factory the framework installs no X error handler.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
        dir = temp.getFile();
        ASSERT_TRUE(dir.createDirectory());
        // Its own command pipe, apart from any other instance on the machine.
        ::setenv("VANTRELLO_PIPE_FOLDER", dir.getFullPathName().toRawUTF8(), 1);
        MachineStartup::Start();
        Profile::Prepare(dir.getChildFile("vantrello"), {});
        PrepareProfile();
        if (HasFatalFailure()) return;
        AppStartup::StartWindow(false);
        running = true;
        ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->IsConnected(); })) << "the simulator did not open";
        ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().firmwareAccepted; }));
        Pump(200);
    }

    /// Runs before the window is built: a test writes the profile files and
    /// settings its window reads at start-up here.
    virtual void PrepareProfile() {}

    void TearDown() override
    {
        // A message box a test left open would hold the next test's windows.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        Pump(50);
        if (running) AppStartup::Stop();
        running = false;
        if (dir != juce::File()) dir.deleteRecursively();
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    /// The network stand-in's X in motor steps.
    static int32_t FakeX(const FakeUdpController& fake)
    {
        int32_t steps[9] = {};
        fake.Position(steps);
        return steps[0];
    }
    /// How many lines of the window's log hold `text`.
    static int LogCount(const juce::String& text)
    {
        int n = 0;
        for (const juce::String& line : MainFormInstance->GetLogLines()) n += line.contains(text) ? 1 : 0;
        return n;
    }

    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    static bool PumpUntil(const std::function<bool()>& done, int ms = 20000)
    {
        for (int waited = 0; waited < ms; waited += 10)
        {
            if (done()) return true;
            Pump(10);
        }
        return done();
    }

    static Command& Cmd() { return *CommandInstance; }

    // ---- the mouse as a person uses it

    /// Event times run ahead of the clock by a second per click, so two
    /// clicks are never taken for a double click.
    static juce::int64 NextEventTime()
    {
        static juce::int64 t = juce::Time::currentTimeMillis();
        t = juce::jmax(t + 1000, juce::Time::currentTimeMillis());
        return t;
    }

    /// A mouse event at `local` of `c`, through the peer of c's window.
    static void MouseAt(juce::Component& c, juce::Point<int> local, juce::ModifierKeys mods, juce::int64 time)
    {
        juce::ComponentPeer* peer = c.getPeer();
        ASSERT_NE(peer, nullptr) << "not on screen: " << c.getName();
        const juce::Point<float> at = peer->getComponent().getLocalPoint(&c, local).toFloat();
        // The pointer of the display goes there too: the framework checks
        // where it really is whenever windows come or go, and a pointer left
        // elsewhere would take the control's hover away between the move and
        // the press, and with it the click.
        juce::Desktop::setMousePosition(c.localPointToGlobal(local));
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               time);
    }

    /// A click of the left (or right) button at `local` inside `c`: the
    /// window delivers it to whatever is under that point. What the press
    /// does may close the window that holds `c` and delete it: the release
    /// then goes nowhere, as it does for a hand. A control gone before the
    /// press fails the test and is not touched.
    static void ClickAt(juce::Component& c, juce::Point<int> local, bool right = false)
    {
        juce::Component::SafePointer<juce::Component> control(&c);
        // A window just opened gets its place on the display a moment later.
        ASSERT_TRUE(PumpUntil([&control] { return control != nullptr && control->isShowing() && control->getPeer() != nullptr; },
                              3000))
            << "not on screen";
        const juce::int64 t = NextEventTime();
        MouseAt(*control, local, {}, t);
        Pump(20);
        ASSERT_TRUE(control != nullptr && control->getPeer() != nullptr) << "gone before the press";
        MouseAt(*control, local,
                juce::ModifierKeys(right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier),
                t + 1);
        Pump(20);
        if (control != nullptr && control->getPeer() != nullptr) MouseAt(*control, local, {}, t + 60);
        Pump(60);
    }
    static void ClickCentre(juce::Component& c, bool right = false) { ClickAt(c, c.getLocalBounds().getCentre(), right); }

    /// A menu item is chosen from the keyboard, as the menu offers: Down to
    /// it, then Return. Every item before it must be enabled (separators are
    /// passed over).
    static void ChooseMenuItem(juce::Component& item)
    {
        juce::Component* menu = item.getParentComponent();
        ASSERT_NE(menu, nullptr);
        int downs = 0;
        for (juce::Component* child : menu->getChildren())
        {
            auto* handler = child->getAccessibilityHandler();
            if (handler == nullptr || handler->getTitle().isEmpty()) continue;
            ++downs;
            if (child == &item) break;
        }
        juce::ComponentPeer* peer = item.getPeer();
        ASSERT_NE(peer, nullptr);
        Pump(100);
        for (int i = 0; i < downs; ++i)
        {
            peer->handleKeyPress(juce::KeyPress(juce::KeyPress::downKey));
            Pump(30);
        }
        peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
        Pump(200);
    }

    /// Chooses an item of an open menu: a click of the display server's own
    /// pointer where the machine has the tool (the menu's window takes real
    /// clicks only), else from the keyboard.
    static void ClickMenuItem(juce::Component& item)
    {
        if (!HaveXdotool())
        {
            ChooseMenuItem(item);
            return;
        }
        const juce::Point<int> at = item.localPointToGlobal(item.getLocalBounds().getCentre());
        RunTool("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y));
        Pump(150);
        // The click's tool is waited for without handing events on: taken
        // while the tool still ran, the click chose nothing (seen with
        // Machine > Controller > Reconnect, every time).
        const pid_t click = StartTool("xdotool click 1");
        for (int waited = 0; click > 0 && waited < 10000; ++waited)
        {
            int status = 0;
            if (waitpid(click, &status, WNOHANG) == click) break;
            if (waited == 9999)
            {
                kill(click, SIGKILL);
                waitpid(click, &status, 0);
            }
            else
                usleep(1000);
        }
        Pump(200);
    }

    /// Whether the display tool is installed (asked once).
    static bool HaveXdotool()
    {
        static const bool have = std::system("command -v xdotool > /dev/null 2>&1") == 0;
        return have;
    }

    /// Runs a shell command (a tool that drives the display) to its end while
    /// the window goes on handling its messages, as it does while a person
    /// reaches for the mouse: a slow start of the tool on a loaded machine is
    /// no hold of the window's. True when it ended with status 0 within 10 s.
    static bool RunTool(const juce::String& command)
    {
        const pid_t tool = StartTool(command);
        return tool > 0 && EndOfTool(tool, 10000) == 0;
    }

    /// Starts a shell command (its output dropped) without waiting for it:
    /// a spawn, not a copy of the test's whole process, which a loaded
    /// machine makes slow. -1 when it could not start.
    static pid_t StartTool(const juce::String& command)
    {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        const std::string text = command.toStdString();
        char* argv[] = { const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(text.c_str()), nullptr };
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, "/bin/sh", &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        return failed == 0 ? pid : -1;
    }

    /// Waits for a tool StartTool started while the window goes on, at most
    /// `ms` (then it is ended): its exit status, -1 when it had to be ended.
    static int EndOfTool(pid_t tool, int ms)
    {
        int status = 0;
        if (!PumpUntil([tool, &status] { return waitpid(tool, &status, WNOHANG) == tool; }, ms))
        {
            kill(tool, SIGKILL);
            waitpid(tool, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// Opens the menu bar's menu `title` with a click on its name and returns
    /// its item `item` once the menu shows it (null when it never does).
    /// The menu's window takes real clicks only: with the display server's own
    /// pointer (xdotool) where the machine has it, else a click through the
    /// main window's peer.
    static juce::Component* OpenMenu(const juce::String& title, const juce::String& item)
    {
        juce::MenuBarComponent* bar = nullptr;
        std::function<void(juce::Component&)> look = [&](juce::Component& c) {
            for (juce::Component* child : c.getChildren())
            {
                if (bar != nullptr) return;
                if (auto* b = dynamic_cast<juce::MenuBarComponent*>(child)) bar = b;
                else look(*child);
            }
        };
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents() && bar == nullptr; ++i) look(*desktop.getComponent(i));
        if (bar == nullptr) return nullptr;
        juce::Component* name = Find(title, bar);
        if (name == nullptr) return nullptr;
        if (auto* top = bar->getTopLevelComponent()) top->toFront(true);
        Pump(300);
        const bool haveTool = HaveXdotool();
        // A busy display may miss the first click, and the person clicks again.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (haveTool)
            {
                const juce::Point<int> at = name->localPointToGlobal(name->getLocalBounds().getCentre());
                std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1")
                                .toRawUTF8());
                Pump(150);
                std::system("xdotool click 1 > /dev/null 2>&1");
            }
            else
                ClickCentre(*name);
            if (PumpUntil([&item] { return MenuItem(item) != nullptr; }, 2000)) return MenuItem(item);
        }
        return nullptr;
    }

    /// The item `text` of an open menu; null when no menu shows it. The main
    /// window is passed over: a toolbar button or the status line may begin
    /// with the same words ("Reload: ...").
    static juce::Component* MenuItem(const juce::String& text)
    {
        const juce::Component* main = MainFormInstance != nullptr ? MainFormInstance->getTopLevelComponent() : nullptr;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            juce::Component* window = desktop.getComponent(i);
            if (window == main || !window->isShowing()) continue;
            if (juce::Component* c = Find(text, window)) return c;
        }
        return nullptr;
    }

    /// Opens the menu bar's menu `title`, then its submenu `sub` under the
    /// display server's pointer, as a hand does (from the keyboard without
    /// the tool), and returns the submenu's item `item` once it shows; null
    /// when it never does.
    static juce::Component* OpenSubmenu(const juce::String& title, const juce::String& sub, const juce::String& item)
    {
        juce::Component* entry = OpenMenu(title, sub);
        if (entry == nullptr) return nullptr;
        const juce::Point<int> at = entry->localPointToGlobal(entry->getLocalBounds().getCentre());
        std::system(("xdotool mousemove " + juce::String(at.x) + " " + juce::String(at.y) + " > /dev/null 2>&1").toRawUTF8());
        if (!PumpUntil([&item] { return MenuItem(item) != nullptr; }, 3000))
        {
            ChooseMenuItem(*entry);
            PumpUntil([&item] { return MenuItem(item) != nullptr; }, 3000);
        }
        return MenuItem(item);
    }

    /// File > Settings ... with the display server's pointer, as a hand
    /// chooses it; the dialog's form once it shows.
    static Form_Settings* OpenSettings()
    {
        juce::Component* item = OpenMenu("File", "Settings ...");
        EXPECT_NE(item, nullptr) << "no File > Settings ...";
        if (item == nullptr) return nullptr;
        ClickMenuItem(*item);
        Form_Settings* form = nullptr;
        EXPECT_TRUE(PumpUntil([&form] { return (form = OnScreen<Form_Settings>()) != nullptr; }, 3000)) << "no dialog";
        return form;
    }

    /// The settings page `caption` ("01 Connection"), by a click on its row
    /// of the dialog's page list; null when it does not open.
    static Form_SettingsBase* OpenSettingsPage(Form_Settings& form, const juce::String& caption)
    {
        juce::ListBox* pages = nullptr;   // the page list, beside the page
        for (juce::Component* c : form.getChildren())
            if (auto* l = dynamic_cast<juce::ListBox*>(c)) pages = l;
        EXPECT_NE(pages, nullptr);
        const auto& all = SettingsPageList::GetPages();
        int row = -1;
        for (int i = 0; i < (int) all.size(); ++i)
            if (all[(size_t) i]->GetCaption() == caption) row = i;
        EXPECT_GE(row, 0) << "no page " << caption;
        if (pages == nullptr || row < 0) return nullptr;
        pages->scrollToEnsureRowIsOnscreen(row);
        Pump(50);
        ClickAt(*pages, pages->getRowPosition(row, true).getCentre());
        EXPECT_TRUE(PumpUntil([&form] { return form.GetCurrentPage() != nullptr; }, 3000));
        return form.GetCurrentPage();
    }

    // ---- finding controls by what they show

    /// The component under `root` (a desktop window when null) whose
    /// accessible title or name starts with `text`.
    static juce::Component* Find(const juce::String& text, juce::Component* root = nullptr)
    {
        if (root == nullptr)
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (desktop.getComponent(i)->isShowing())
                    if (juce::Component* c = Find(text, desktop.getComponent(i))) return c;
            return nullptr;
        }
        for (juce::Component* child : root->getChildren())
        {
            if (!child->isShowing()) continue;
            juce::String title = child->getName();
            if (auto* handler = child->getAccessibilityHandler()) title = handler->getTitle();
            if (title.startsWith(text)) return child;
            if (juce::Component* c = Find(text, child)) return c;
        }
        return nullptr;
    }

    /// The first T at or below `root`; null when there is none.
    template <class T>
    static T* FindIn(juce::Component& root)
    {
        if (auto* t = dynamic_cast<T*>(&root)) return t;
        for (juce::Component* child : root.getChildren())
            if (T* found = FindIn<T>(*child)) return found;
        return nullptr;
    }
    /// The first showing window on the desktop that holds a T.
    template <class T>
    static T* OnScreen()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (desktop.getComponent(i)->isShowing())
                if (T* found = FindIn<T>(*desktop.getComponent(i))) return found;
        return nullptr;
    }
    /// The button showing `text` (a dialog key shows its last part).
    static juce::Button* ButtonOf(juce::Component& root, const juce::String& text)
    {
        if (auto* b = dynamic_cast<juce::Button*>(&root))
            if (b->getButtonText() == text || b->getButtonText().endsWith("/" + text)) return b;
        for (juce::Component* child : root.getChildren())
            if (juce::Button* found = ButtonOf(*child, text)) return found;
        return nullptr;
    }

    /// The message box on screen; null when there is none.
    static juce::AlertWindow* OpenAlert()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i))) return alert;
        return nullptr;
    }

    /// The import option window ("Vantrello Import") on screen; null when none.
    static MyDocumentWindow* ImportWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i)))
                if (w->getName() == "Vantrello Import") return w;
        return nullptr;
    }

    /// The loaded program's whole text.
    static juce::String StoreText()
    {
        const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
        return store->GetText(store->GetBlockCount());
    }

    /// Opens a sample of the installation and waits for its preview.
    static void OpenSample(const char* name)
    {
        // Until the controller's first status says its buffer is empty the
        // machine counts as busy, and nothing opens. A controller not yet
        // open counts as idle, so wait for it too: it would turn busy again
        // the moment it opens, between the wait and the opening.
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
        Cmd().Files().OpenFile(juce::File(VT_SAMPLES_DIR).getChildFile(name));
        ASSERT_TRUE(PumpUntil([] { return Interpreter::ProgramStoreInstance->GetLineCount() > 0; })) << "nothing loaded";
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "no preview";
        // The builder's last messages (the busy overlay goes, the commands
        // follow the loaded program) are handled after its end.
        ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
        Pump(50);
    }

    /// The button of command `commandId` on toolbar `bar` of the main form
    /// (0 top, 1 left, 2 bottom, 3 right); null when it has none.
    static juce::Component* ToolbarButton(int bar, int commandId);

    /// Text typed into `target`'s window with the keyboard focus on `target`,
    /// a key at a time, then Return.
    static void TypeLine(juce::Component& target, const juce::String& text)
    {
        target.grabKeyboardFocus();
        juce::ComponentPeer* peer = target.getPeer();
        ASSERT_NE(peer, nullptr) << "not on screen";
        // A slow display hands the window its focus back from a menu closed
        // just before (a late focus event), and the window gives the keys to
        // whatever held them when the menu opened: the person clicks back into
        // the field, as every key here does before it is pressed.
        auto press = [&](const juce::KeyPress& key) {
            if (!target.hasKeyboardFocus(true)) target.grabKeyboardFocus();
            peer->handleKeyPress(key);
        };
        for (const juce::juce_wchar c : text)
        {
            press(juce::KeyPress((int) c, juce::ModifierKeys(), c));
            Pump(10);
        }
        if (auto* editor = dynamic_cast<juce::TextEditor*>(&target))
        {
            ASSERT_EQ(editor->getText(), text) << "the keys went elsewhere";
        }
        press(juce::KeyPress(juce::KeyPress::returnKey));
        Pump(50);
    }

    /// Gives `c`'s window the display server's keyboard (xdotool), as a
    /// click on its title would, so that the display's own keys go there.
    static void FocusWindowOf(juce::Component& c)
    {
        juce::ComponentPeer* peer = c.getPeer();
        ASSERT_NE(peer, nullptr) << "not on screen";
        const juce::String id((juce::int64) (juce::pointer_sized_int) peer->getNativeHandle());
        ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " > /dev/null 2>&1").toRawUTF8()), 0);
        Pump(150);
    }

    /// The menu entry's release of the emergency stop, past the double-click
    /// time of its engage (a release within it is taken for the second click
    /// of a double click, and ignored).
    static void ReleaseEmergencyStop()
    {
        Pump(juce::MouseEvent::getDoubleClickTimeout() + 50);
        CommandInstance->ExecuteCommand(Command::IdEmergencyStop, nullptr, 0);
    }

    /// Clicks the button of the open message box that reads `text`.
    static void ClickAlertButton(const juce::String& text)
    {
        juce::AlertWindow* alert = OpenAlert();
        ASSERT_NE(alert, nullptr) << "no message box";
        for (juce::Component* child : alert->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*>(child); button != nullptr && button->getButtonText() == text)
            {
                ClickCentre(*button);
                return;
            }
        FAIL() << "no button " << text << " on the message box " << alert->getName();
    }

    /// Writes `text` as file `name` of the test's folder and opens it as
    /// OpenSample does.
    void OpenProgram(const char* name, const char* text)
    {
        const juce::File file = dir.getChildFile(name);
        ASSERT_TRUE(file.replaceWithText(text));
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
        Cmd().Files().OpenFile(file);
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "no preview";
        ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
        Pump(50);
    }

    /// Writes one command line into the running application's command pipe
    /// (its FIFOs are in the test's folder), as another program does.
    void SendToPipe(const char* line) const
    {
        const juce::File fifo = dir.getChildFile("Vantrello_in");
        ASSERT_TRUE(PumpUntil([&fifo] { return fifo.exists(); }, 5000)) << "no command pipe";
        const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "the command pipe has no reader";
        const std::string text = std::string(line) + "\n";
        EXPECT_EQ(::write(fd, text.data(), text.size()), (ssize_t) text.size());
        ::close(fd);
    }

    static void Shot(const char* name)
    {
        const char* shots = std::getenv("VT_SHOT_DIR");
        if (shots == nullptr) return;
        Pump(300);
        const juce::String command = "import -window root " + juce::File(shots).getChildFile(name).getFullPathName().quoted();
        EXPECT_EQ(std::system(command.toRawUTF8()), 0);
    }

    // ---- the program and the toolbar as a machinist uses them

    /// Clicks the button of `commandId` on toolbar `bar` (0 top, 1 left, 2
    /// bottom, 3 right) once its command is on and the button follows it.
    static void ClickToolbar(int commandId, int bar = 0)
    {
        juce::Component* button = ToolbarButton(bar, commandId);
        ASSERT_NE(button, nullptr) << "no toolbar button for " << commandId;
        // A button follows its command's state on the next refresh.
        ASSERT_TRUE(PumpUntil([commandId, button] { return Cmd().GetItem(commandId)->enabled.load() && button->isEnabled(); },
                              5000))
            << "command " << commandId << " stays off";
        Pump(200);
        ClickCentre(*button);
    }

    static MotionEngine& Engine() { return *MotionEngineInstance; }

    /// The network controller stand-in becomes the window's controller: once
    /// the machine rests, connected with its firmware accepted, at rest and
    /// free of any stop.
    static void ConnectStandIn(FakeUdpController& fake)
    {
        auto atRest = [] { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); };
        ASSERT_TRUE(fake.Ok());
        ASSERT_TRUE(PumpUntil(atRest));
        ControllerStateInstance->OpenWith(std::make_unique<ControllerVantrello>(
            *ControllerStateInstance, -1, 127u | (1u << 24), (uint16_t) fake.Port()));
        ASSERT_TRUE(PumpUntil([] {
            return ControllerStateInstance->IsConnected() && ControllerStateInstance->Snapshot().firmwareAccepted;
        }));
        ASSERT_TRUE(PumpUntil([atRest] { return atRest() && MotionEngineInstance->GetCtrl() == 0; }));
        Cmd().RefreshAll();
    }

    juce::File Program(const char* name, const char* text) const
    {
        const juce::File f = dir.getChildFile(name);
        EXPECT_TRUE(f.replaceWithText(text));
        return f;
    }

    static void Open(const juce::File& file)
    {
        ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
        Cmd().Files().OpenFile(file);
        ASSERT_TRUE(PumpUntil([] { return GCode_LoaderInstance->IsLoaded(); })) << "no preview";
        ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsBusy(); }));
        Pump(100);
    }
};

inline juce::Component* AppWindowTest::ToolbarButton(int bar, int commandId)
{
    juce::Toolbar* toolbar = MainFormInstance->GetLayoutMain().GetToolbar(bar);
    if (toolbar == nullptr) return nullptr;
    for (int i = 0; i < toolbar->getNumItems(); ++i)
        if (MyToolbarItemFactory::CommandOf(toolbar->getItemId(i)) == commandId) return toolbar->getItemComponent(i);
    return nullptr;
}
