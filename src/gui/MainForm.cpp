#include "gui/MainForm.h"
#include "view3d/View3DInstances.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "gui/MainFormMessages.h"
#include "gui/MainWindow.h"
#include "gui/StopKeys.h"
#include "core/StdoutLine.h"
#include "core/ThemeColourTable.h"
#include "gui/UIStateManager.h"
#include "command/dispatch/Command.h"
#include "command/file/FileHandlers.h"
#include "command/file/RecentFiles.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CodePage.h"
#include "core/SettingsData.h"
#include "core/SettingsValue.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include <mutex>

MainForm* MainFormInstance = nullptr;

namespace
{
const int64_t startTicks = juce::Time::getHighResolutionTicks();

using Translation::Tr;

void WriteLine(const juce::String& text)
{
    StdoutLine::Write(text.toStdString());
}

// Lines posted for the log and not yet in it. A sender that shows a text in
// the status line and then logs it posts the echo first: the echo is left out
// when the sender's own line is on its way, else the log says it twice.
std::mutex postedLock;
juce::StringArray postedLines;   // guarded by postedLock

// The link lamp: a round lamp in one colour.
struct LinkLed final : juce::Component
{
    juce::Colour colour { 0xFF555555 };
    void Set(juce::Colour c)
    {
        if (c == colour) return;
        colour = c;
        repaint();
    }
    void paint(juce::Graphics& g) override
    {
        const auto r = getLocalBounds().toFloat().reduced(2.0f);
        g.setColour(colour);
        g.fillEllipse(r);
        g.setColour(colour.brighter(0.6f).withAlpha(0.7f));
        g.fillEllipse(r.reduced(r.getWidth() * 0.3f).translated(-r.getWidth() * 0.12f, -r.getHeight() * 0.12f));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawEllipse(r, 1.0f);
    }
};

// Takes every click while the form is busy and shows the wait cursor.
struct BusyOverlay final : juce::Component
{
    BusyOverlay() { setMouseCursor(juce::MouseCursor::WaitCursor); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black.withAlpha(0.25f)); }
    // A run may wait behind the work that keeps the window busy (a program's
    // dialog): the stop buttons beneath stay within reach of a click.
    bool hitTest(int x, int y) override
    {
        const juce::Component* parent = getParentComponent();
        if (parent == nullptr) return true;
        for (juce::Component* child : parent->getChildren())
        {
            if (child == this || !child->isVisible()) continue;
            const juce::Point<int> at = child->getLocalPoint(this, juce::Point<int>(x, y));
            if (child->contains(at) && StopKeys::IsStopButton(child->getComponentAt(at))) return false;
        }
        return true;
    }
};
}

MainForm::MainForm(MainWindow* ownerWindow)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtBottom), owner(ownerWindow)
{
    JUCE_ASSERT_MESSAGE_THREAD
    led = std::make_unique<LinkLed>();
    // The 3D view and the G-code panel exist before the form (start-up order);
    // a form made without them shows empty panes.
    layoutMain = std::make_unique<Layout_Main>(Comp_OpenGLInstance, CompGCodeInstance);
    addTab(" ", ThemeColourTable::Current(13), layoutMain.get(), false);
    setTabBarDepth(26);
    setCurrentTabIndex(0);
    ApplyColours();
    status.setColour(juce::Label::textColourId, ThemeColourTable::Current(4));
    addAndMakeVisible(status);
    addAndMakeVisible(bufferBar);
    addAndMakeVisible(progressBar);
    addAndMakeVisible(*led);
    bufferBar.setPercentageDisplay(false);
    UIStateManagerInstance.Add(this);
    ApplyPanelVisibility();
}

MainForm::~MainForm()
{
    JUCE_ASSERT_MESSAGE_THREAD
    UIStateManagerInstance.Remove(this);
    // The dialog and editor windows go with the form; the form no longer
    // hears of their deletion.
    for (juce::DocumentWindow* window : { dialogWindow, editorWindow, logWindow })
        if (window != nullptr)
        {
            window->removeComponentListener(this);
            delete window;
        }
    dialogWindow = editorWindow = logWindow = nullptr;
    editorForm = logForm = nullptr;
    busyOverlay.reset();
    clearTabs();
    layoutMain.reset();
}

void MainForm::ApplyColours()
{
    background = ThemeColourTable::Current(16);
    setTabBackgroundColour(0, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::backgroundColourId, ThemeColourTable::Current(13));
    setColour(juce::TabbedComponent::outlineColourId, ThemeColourTable::Current(6));
    setOutline(0);
    setIndent(-1);
}

void MainForm::paint(juce::Graphics& g)
{
    if (ThemeColourTable::Current(16) != background) ApplyColours();
    g.fillAll(background);
    juce::TabbedComponent::paint(g);
}

void MainForm::resized()
{
    juce::TabbedComponent::resized();
    const int w = getWidth(), y = getHeight() - 21;
    led->setBounds(w - 21, y, 19, 19);
    bufferBar.setBounds(w - 51, y, 28, 19);
    progressBar.setBounds(w - 153, y, 100, 19);
    status.setBounds(100, y, juce::jmax(0, w - 153 - 100), 19);
    if (busyOverlay != nullptr) busyOverlay->setBounds(getLocalBounds());
}

// ---- log, status and progress

MainForm::LogStamp MainForm::StampNow(bool timed)
{
    LogStamp stamp;
    stamp.at = juce::Time::currentTimeMillis();
    stamp.ms = (juce::Time::getHighResolutionTicks() - startTicks) * 1000 / juce::Time::getHighResolutionTicksPerSecond();
    stamp.timed = timed;
    return stamp;
}

juce::String MainForm::ShownLine(const juce::String& text, const LogStamp& stamp)
{
    // An empty line is the log window's separator: it stays empty.
    if (text.isEmpty()) return text;
    const juce::Time at(stamp.at);
    const juce::String clock = at.formatted("%H:%M:%S") + "." + juce::String(at.getMilliseconds()).paddedLeft('0', 3);
    // The lines of a longer message stand under its first, clear of the times.
    const juce::String body = text.replace("\n", "\n" + juce::String::repeatedString(" ", clock.length() + 2));
    return clock + "  " + (stamp.timed ? body + " (" + juce::String(stamp.ms) + "ms)" : body);
}

void MainForm::LogAdd(const juce::String& text, bool timed)
{
    const LogStamp stamp = StampNow(timed);
    WriteLine(timed ? text + " (" + juce::String(stamp.ms) + "ms)" : text);
    {
        const std::lock_guard<std::mutex> lock(postedLock);
        postedLines.add(text);
    }
    juce::MessageManager::callAsync([text, stamp] {
        {
            const std::lock_guard<std::mutex> lock(postedLock);
            postedLines.remove(postedLines.indexOf(text));
        }
        if (MainFormInstance != nullptr) MainFormInstance->AddLogLineNow(text, stamp);
    });
}

void MainForm::LogEcho(const juce::String& text)
{
    if (text.isEmpty()) return;
    const LogStamp stamp = StampNow(false);
    juce::MessageManager::callAsync([text, stamp] {
        MainForm* form = MainFormInstance;
        if (form == nullptr || form->logLines[form->logLines.size() - 1] == text) return;
        {
            const std::lock_guard<std::mutex> lock(postedLock);
            if (postedLines.contains(text)) return;
        }
        WriteLine(text);
        form->AddLogLineNow(text, stamp);
    });
}

void MainForm::AddLogLineNow(const juce::String& text, const LogStamp& stamp)
{
    logLines.add(text);
    logStamps.push_back(stamp);
    if (logForm != nullptr && MainFormDialogsInstance != nullptr)
        MainFormDialogsInstance->AddLogLine(*logForm, ShownLine(text, stamp));
}

juce::StringArray MainForm::GetShownLogLines() const
{
    juce::StringArray shown;
    for (int i = 0; i < logLines.size(); ++i)
        shown.add(ShownLine(logLines[i], logStamps[(size_t) i]));
    return shown;
}

void MainForm::LogClear()
{
    juce::MessageManager::callAsync([] {
        MainForm* form = MainFormInstance;
        if (form == nullptr) return;
        form->logLines.clear();
        form->logStamps.clear();
        if (form->logForm != nullptr && MainFormDialogsInstance != nullptr)
            MainFormDialogsInstance->ClearLog(*form->logForm);
    });
}

void MainForm::SetStatusText(const juce::String& text)
{
    // The status line shows one message at a time; the log keeps them all.
    LogEcho(text);
    juce::MessageManager::callAsync([text] {
        if (MainFormInstance != nullptr) MainFormInstance->status.setText(text, juce::dontSendNotification);
    });
}

void MainForm::ClearStatusTextIf(const juce::String& text)
{
    juce::MessageManager::callAsync([text] {
        if (MainFormInstance != nullptr && MainFormInstance->status.getText() == text)
            MainFormInstance->status.setText({}, juce::dontSendNotification);
    });
}

// A line from a headless library is UTF-8 by contract, but one that carries a
// file's bytes unchecked must not make the framework read past its end.
void MainForm::AddLogLine(const std::string& text, bool timed)
{
    LogAdd(CodePage::FileBytesToString(text.data(), text.size()), timed);
}

void MainForm::ShowStatusText(const std::string& text)
{
    SetStatusText(CodePage::FileBytesToString(text.data(), text.size()));
}

void MainForm::SetProgressText(const juce::String& text)
{
    progressBar.setTextToDisplay(text);
}

void MainForm::SetBusy(bool value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (value == busy) return;
    busy = value;
    if (!busy)
    {
        busyOverlay.reset();
        return;
    }
    busyOverlay = std::make_unique<BusyOverlay>();
    addAndMakeVisible(*busyOverlay);
    busyOverlay->setBounds(getLocalBounds());
    busyOverlay->toFront(false);
}

bool MainForm::IsDialogOpen() const
{
    if (dialogWindow != nullptr) return true;
    // An open menu is modal too, but holds nothing: it closes at the next
    // click elsewhere and asks no question, so what comes from the pipe or
    // an input is not refused for it. The framework names its menu windows
    // "menu".
    const juce::ModalComponentManager* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
    {
        const juce::Component* c = modal->getModalComponent(i);
        if (c != nullptr && c->getName() != "menu") return true;
    }
    return false;
}

juce::Colour MainForm::GetLedColour() const
{
    return static_cast<const LinkLed*>(led.get())->colour;
}

// ---- worker messages

void MainForm::Progress(double value)
{
    (new MainForm_Progress_CB(value))->post();
}

void MainForm::ImportEnded(int code, const std::string& text)
{
    (new MainForm_State_CB(code, juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()))))->post();
}

void MainForm::ImportNote(const std::string& title, const std::string& text)
{
    // Queued like the end state that follows it, so it is shown first.
    const juce::String heading = juce::String::fromUTF8(title.c_str(), static_cast<int>(title.size()));
    const juce::String note = juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
    juce::MessageManager::callAsync([heading, note] {
        if (MainFormInstance == nullptr) return;
        // The box puts what it says into the log.
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr(heading), note, Tr("OK"));
    });
}

void MainForm::State(int code, const juce::String& text)
{
    (new MainForm_State_CB(code, text))->post();
}

void MainForm::ScriptMessage(const std::string& text)
{
    // The converter waits until the operator has read the message; it gives
    // up when its thread is asked to stop, so a shut-down never hangs here.
    auto closed = std::make_shared<juce::WaitableEvent>();
    const juce::String message = juce::String::fromUTF8(text.c_str());
    if (!juce::MessageManager::callAsync([closed, message] {
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, Tr("Script"), message, Tr("OK"),
                                                   nullptr, juce::ModalCallbackFunction::create([closed](int) {
                                                       closed->signal();
                                                   }));
        }))
        return;
    while (!closed->wait(100))
        if (juce::Thread::currentThreadShouldExit()) return;
}

void MainForm::RefreshLines()
{
    if (Comp_GCode* gcode = layoutMain->GetLayoutMainRight().GetGCode()) gcode->RefreshLines();
}

void MainForm::FitUntouchedView()
{
    // A camera nobody has moved (a new profile's) shows a fixed patch of the
    // table, which cuts most parts off: the program's first view shows the
    // whole part instead, as Zoom Part does. A view the user set is kept.
    // Read once: building the default record makes every setting's value.
    struct Camera { double panX, panY, fieldOfView; };
    static const Camera start = [] {
        const auto d = SettingsValue::DefaultRecord();
        return Camera { d->displayCameraPanX, d->displayCameraPanY, d->displayCameraFieldOfView };
    }();
    const SettingsData& s = SettingsDataInstance;
    const bool untouched = s.displayCameraPanX == start.panX && s.displayCameraPanY == start.panY
                           && s.displayCameraFieldOfView == start.fieldOfView;
    if (untouched && CommandInstance != nullptr) CommandInstance->ExecuteCommand(CommandId::ViewZoomPart);
}

void MainForm::AddStoreFileToRecent()
{
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    const wchar_t* name = store != nullptr ? store->GetFileName() : nullptr;
    if (name != nullptr && CommandInstance != nullptr) CommandInstance->Recent().AddRecentFile(juce::String(name));
}

void MainForm::OnWorkerState(int code, const juce::String& text)
{
    auto refresh = [this] {
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
        ApplySettings();
    };
    // Shown without a nested message loop: a worker's message must never
    // hold up the messages behind it (an e-stop among them).
    auto alert = [](const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, Tr("OK"));
    };
    const Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    switch (code)
    {
        case 0:
            // A build begins anew, or the program went: its error is no more.
            ClearLoadError();
            RefreshLines();
            refresh();
            break;
        case 1:
            ClearLoadError();
            AddStoreFileToRecent();
            RefreshLines();
            refresh();
            FitUntouchedView();
            ShowEndNote();
            break;
        case 2:
            RefreshLines();
            refresh();
            // The box goes once read; the status line keeps naming the error
            // while the program stays loaded (the box logs it).
            loadErrorShown = text.upToFirstOccurrenceOf("\n", false, false);
            status.setText(loadErrorShown, juce::dontSendNotification);
            // A check made again because the machine came to rest elsewhere
            // fails at every rest of a jog: a box each time would bury the
            // window (and hold the pipe's actions), so the status line and
            // the log say it, and Start stays off.
            if (GCode_LoaderInstance != nullptr && GCode_LoaderInstance->StartedByMachineMove())
                LogEcho(Tr("Error in G-code!") + " " + text);
            else
                alert("Error in G-code!", text);
            break;
        case 3: RefreshLines(); refresh(); alert("Abort!", "Operation was aborted."); break;
        case 5:
            if (CommandInstance != nullptr) CommandInstance->Files().ImportEnded(true);
            // The importer appends lines without indexing them: until the
            // index is built the store counts none, and the new program
            // would never be previewed.
            if (Interpreter::ProgramStoreInstance != nullptr) Interpreter::ProgramStoreInstance->BuildIndex();
            if (text.isNotEmpty())
            {
                // The program runs without what the reader left out: the
                // user must know before cutting it.
                alert(Tr("The import is incomplete!"), text);
            }
            if (store != nullptr && store->GetLineCount() > 0)
            {
                AddStoreFileToRecent();
                if (!Command::IsMachineBusy() && GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Start();
            }
            else if (CommandInstance != nullptr)
                CommandInstance->RefreshAll();
            break;
        case 6:
        {
            // A failed import leaves the program that was loaded before it.
            const bool restored = CommandInstance != nullptr && CommandInstance->Files().ImportEnded(false);
            if (CommandInstance != nullptr) CommandInstance->RefreshAll();
            // The box logs what it says.
            juce::String message = text;
            if (restored)
                message << (message.isEmpty() ? "" : "\n\n") << Tr("The program loaded before the import is loaded again.");
            alert("Error in import file!", message);
            break;
        }
        default: break;
    }
}

void MainForm::ShowEndNote()
{
    if (GCode_LoaderInstance == nullptr) return;
    const juce::String note = GCode_LoaderInstance->GetEndNote();
    if (note.isEmpty())
    {
        // A program loaded since ends where it should: the note of the one
        // before would now be untrue.
        if (endNoteLogged.isNotEmpty() && status.getText() == endNoteLogged)
            status.setText({}, juce::dontSendNotification);
        return;
    }
    // Lines of the file that never run would otherwise go unnoticed until
    // the machine stops short: the status line keeps saying it while the
    // program stays as loaded, the log says it once per program (a rebuild
    // for new offsets finds the same end).
    const uint32_t serial = GCode_LoaderInstance->GetProgramSerial();
    if (serial != endNoteSerial || note != endNoteLogged) LogEcho(note);
    endNoteSerial = serial;
    endNoteLogged = note;
    status.setText(note, juce::dontSendNotification);
}

void MainForm::ClearLoadError()
{
    if (loadErrorShown.isNotEmpty() && status.getText() == loadErrorShown)
        status.setText({}, juce::dontSendNotification);
    loadErrorShown.clear();
}

void MainForm::ApplySettings()
{
    if (owner != nullptr) owner->ApplyLook();
    layoutMain->GetLayoutMainLeft().Refresh();
    ApplyPanelVisibility();
    ApplyColours();
    resized();
    // The toolbar size may have changed while the layout's own size did not.
    if (layoutMain != nullptr) layoutMain->resized();
    repaint();
}

// ---- the left column's panels

void MainForm::ApplyPanelVisibility()
{
    const SettingsData& s = SettingsDataInstance;
    Layout_MainRight& right = layoutMain->GetLayoutMainRight();
    right.GetSplit().SetFirstVisible(s.displayPanel3D != 0);
    right.GetSplit().SetSecondVisible(s.displayPanelGCode != 0);
    layoutMain->GetMainSplit().SetFirstVisible(s.displayPanelPos != 0);
    layoutMain->GetMainSplit().SetSecondVisible(s.displayPanel3D != 0 || s.displayPanelGCode != 0);
    right.resized();
    layoutMain->resized();
}

void MainForm::ToggleOverrideControls(bool spindle)
{
    layoutMain->GetLayoutMainLeft().ToggleOverrideControls(spindle);
}

// ---- following the machine

void MainForm::UpdateState()
{
    if (startupCountdown > 0)
    {
        if (--startupCountdown > 0) return;
        StartupChecks();
    }
    if (!graphicsInfoFilled) FillGraphicsInfo();
    if (owner != nullptr) owner->RefreshProgramTitle();
    if (ControllerStateInstance == nullptr)
    {
        static_cast<LinkLed*>(led.get())->Set(juce::Colour(0xFF555555));
        return;
    }
    UpdateLink();
    UpdateExecutingLine();
    FollowBlockedState();
}

void MainForm::FollowBlockedState()
{
    // Every command is off while a dialog or a message box is up: the end of
    // a run or an error that came meanwhile refreshed them off, and closing a
    // message box refreshes nothing. Once it is gone the machine's own state
    // counts again.
    const bool blocked = IsDialogOpen() || IsBusy();
    const bool unblocked = lastBlocked && !blocked;
    lastBlocked = blocked;
    if (unblocked && CommandInstance != nullptr) CommandInstance->RefreshAll();
}

void MainForm::UpdateLink()
{
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    int link = s.connected ? 1 : 0;
    if (!busy)
    {
        const double f = s.connected ? s.bufferUtil : 0.0;
        if (f > 0.0)
        {
            bufferProgress = juce::jlimit(0.01, 0.9999, f);
            link = 2;
        }
        else
            bufferProgress = 0.0;
    }
    bool redraw = s.ctrl != lastStatusWord;
    lastStatusWord = s.ctrl;
    // The controller's confirmation of an emergency stop need not change the
    // engine's word: the e-stop button follows it here.
    const bool estop = ControllerStateInstance->IsEStopEngaged();
    redraw = redraw || estop != lastEStopEngaged;
    lastEStopEngaged = estop;
    if (redraw || link != lastLink || s.firmwareAccepted != lastFirmwareAccepted || s.kind != lastKind)
    {
        juce::Colour c(0xFF555555);
        if (link == 2) c = juce::Colour(0xFFFF0000);
        else if (link == 1) c = s.firmwareAccepted ? juce::Colour(0xFF006400) : juce::Colour(0xFFFF4500);
        static_cast<LinkLed*>(led.get())->Set(c);
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
        lastLink = link;
        lastFirmwareAccepted = s.firmwareAccepted;
        lastKind = s.kind;
    }
}

void MainForm::UpdateExecutingLine()
{
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    const int slot = s.sourceIdx;
    // A merged feed line spans several lines: the one executed follows the
    // position within it.
    int line = MotionEngineInstance != nullptr && slot >= 0
                   ? MotionEngineInstance->GetBuffer().LocateInSlot(slot, s.machinePos).line
                   : -1;
    if (slot == lastSlot && line == lastLine) return;
    lastSlot = slot;
    // A run that ended on an error shows the line the error names, which the
    // machine never reached, as its alert does: not the line before it.
    if (slot < 0 && MotionEngineInstance != nullptr) line = MotionEngineInstance->GetFailedLine();
    // Line 0 is the program's first line, not "none".
    if (line >= 0 && line != lastLine)
        if (Comp_GCode* gcode = layoutMain->GetLayoutMainRight().GetGCode()) gcode->SelectRowNoSimUpdateASync(line);
    lastLine = line;
}

void MainForm::StartupChecks()
{
    auto warn = [](const char* text) {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "", Tr(text), Tr("OK"));
    };
    if (juce::SystemStats::getNumCpus() <= 1) warn("Computer with at least dual core CPU is recommended for this software!");
    if (juce::SystemStats::getMemorySizeInMegabytes() < 1000)
        warn("Computer with at least 1GB memory is recommended for this software!");
    SettingsData& s = SettingsDataInstance;
    const juce::String os = juce::SystemStats::getOperatingSystemName()
                            + (juce::SystemStats::isOperatingSystem64Bit() ? " (64 bit)" : " (32 bit)");
    os.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(s.os), sizeof(s.os) - sizeof(wchar_t));
    const juce::String cpu = juce::SystemStats::getCpuVendor() + " (" + juce::String(juce::SystemStats::getNumCpus()) + ")";
    cpu.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(s.cpu), sizeof(s.cpu) - sizeof(wchar_t));
    s.mem = juce::SystemStats::getMemorySizeInMegabytes();
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus st = ControllerStateInstance->Snapshot();
        if (st.connected && !st.firmwareAccepted) warn("Firmware version is not correct!");
    }
}

void MainForm::FillGraphicsInfo()
{
    if (Comp_OpenGLInstance == nullptr) return;
    const OpenGL_Context& context = Comp_OpenGLInstance->GetContext();
    juce::StringArray parts;
    for (int i = 0; i < 3; ++i) parts.add(context.GetGLText(i).substring(0, 30));
    if (parts[0].isEmpty() && parts[1].isEmpty() && parts[2].isEmpty()) return;  // not drawn yet
    SettingsData& s = SettingsDataInstance;
    parts.joinIntoString(";").copyToUTF32(reinterpret_cast<juce::juce_wchar*>(s.gfx), sizeof(s.gfx) - sizeof(wchar_t));
    graphicsInfoFilled = true;
}

// ---- dropped files

bool MainForm::isInterestedInFileDrag(const juce::StringArray& files)
{
    return files.size() == 1;
}

void MainForm::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.size() == 1 && CommandInstance != nullptr) CommandInstance->Files().OpenFile(juce::File(files[0]));
}

void MainForm::ShowBubble(const juce::String& text, int x, int y, int placement)
{
    if (text.isEmpty()) return;
    // The bubble deletes itself after its time or a click.
    auto* bubble = new juce::BubbleMessageComponent(300);
    bubble->setAllowedPlacement(placement);
    addChildComponent(bubble);
    juce::AttributedString shown;
    shown.append(text, juce::Font(15.0f), ThemeColourTable::Current(4));
    bubble->setColour(juce::BubbleComponent::backgroundColourId, ThemeColourTable::Current(16));
    bubble->setColour(juce::BubbleComponent::outlineColourId, ThemeColourTable::Current(4).withAlpha(0.6f));
    bubble->showAt(juce::Rectangle<int>(x, y, 1, 1), shown, 1500, true, true);
}
