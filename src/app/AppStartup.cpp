#include "app/AppStartup.h"
#include "app/CommandPrompts.h"
#include "command/controller/ControllerConnect.h"
#include "app/startup/MachineStartup.h"
#include "app/SettingsBridge.h"
#include "command/settings/SettingsHandOut.h"
#include "dialogs/Form_Log.h"
#include "dialogs/ImportOptionsOpener.h"
#include "dialogs/Form_ToolTable.h"
#include "app/DialogHost.h"
#include "gui/layout/Layout_Main.h"
#include "dialogs/ProgramDialogPresenter.h"
#include "gui/MainForm.h"
#include "gui/MainFormCommands.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "gui/layout/Layout_Main.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/View3DInstances.h"
#include "gui/MainWindow.h"
#include "gui/MyDocumentWindow.h"
#include "core/StdoutLine.h"
#include "core/TranslationFormat.h"
#include "gui/Splash.h"
#include "core/ThemeColourTable.h"
#include "gui/UIStateManager.h"
#include "import/ConverterThread.h"
#include "import/ImportInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <cstdio>
#include "command/dispatch/Command.h"
#include "command/file/KeysFile.h"
#include "command/pipe/PipeHandlers.h"
#include "command/file/FileHandlers.h"
#include "command/file/FileTypes.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "command/controller/FirmwarePrompt.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/store/LineListCls.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/Profile.h"
#include "core/SettingsData.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/ControllerList.h"
#include "core/TranslationTable.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include "settings/pages/KinematicsPanel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace AppStartup
{
namespace
{
std::unique_ptr<ProgramDialogPresenter> presenter;

// The title bars of the windows open when the menu size changed follow it,
// as the main window's does.
void ApplyMenuSizeToOpenWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<MyDocumentWindow*>(desktop.getComponent(i)))
            window->setTitleBarHeight(SettingsDataInstance.displayMenuDlgSize);
}

std::unique_ptr<FirmwarePrompt> firmwarePrompt;

// The main window's controls for the pipe actions.
struct WindowControl final : MainWindowControl
{
    void SetMainWindowVisible(bool visible) override
    {
        if (MainWindowInstance != nullptr) MainWindowInstance->setVisible(visible);
    }
    void ExecuteMdi(const juce::String& text) override
    {
        if (CompGCodeInstance != nullptr) CompGCodeInstance->GetMDI().Execute(text);
    }
    bool IsUserInterfaceBlocked() const override
    {
        return MainFormInstance != nullptr && (MainFormInstance->IsDialogOpen() || MainFormInstance->IsBusy());
    }
    bool IsBusy() const override { return MainFormInstance != nullptr && MainFormInstance->IsBusy(); }
    bool IsAnyDialogOpen() const override { return MainFormInstance != nullptr && MainFormInstance->IsDialogOpen(); }
    void SetBusy(bool busy) override
    {
        if (MainFormInstance != nullptr) MainFormInstance->SetBusy(busy);
    }
    void SetProgress(double fraction) override
    {
        if (MainFormInstance != nullptr) MainFormInstance->SetProgress(fraction);
    }
    void UpdateToolbarButtons() override
    {
        if (MainFormInstance != nullptr) MainFormInstance->GetLayoutMain().UpdateToolbarButtons();
    }
    void SetToolbarTooltip(int commandId, const juce::String& text) override
    {
        if (MainFormInstance != nullptr) MainFormInstance->GetLayoutMain().SetToolbarTooltip(commandId, text);
    }
    // Each About opens one more splash, which deletes itself.
    void ShowAbout() override { (new Splash())->DeleteAfterDelay(60.0); }
    void ToggleOverrideControls(bool spindle) override
    {
        if (MainFormInstance != nullptr) MainFormInstance->ToggleOverrideControls(spindle);
    }
    // ---- the main form's dialog host and panels
    void ShowDialog(int which) override
    {
        if (MainFormInstance != nullptr) MainFormInstance->ShowDialog(which);
    }
    bool IsDialogOpen() const override { return MainFormInstance != nullptr && MainFormInstance->GetDialogWindow() != nullptr; }
    void ShowEditor() override
    {
        if (MainFormInstance != nullptr) MainFormInstance->ShowEditor();
    }
    bool CloseEditorForQuit(std::function<void()> closed) override
    {
        return MainFormInstance == nullptr || MainFormInstance->CloseEditorForQuit(std::move(closed));
    }
    void SetPanelVisible(int panel, bool visible) override
    {
        if (MainFormInstance == nullptr) return;
        if (panel == 0) MainFormInstance->SetPositionPanelVisible(visible);
        else if (panel == 1) MainFormInstance->Set3DPanelVisible(visible);
        else if (panel == 2) MainFormInstance->SetGCodePanelVisible(visible);
    }
    bool GetDisplayArea(int& x, int& y, int& w, int& h) const override
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
        if (displays.isEmpty()) return false;
        const juce::Rectangle<int> area = displays.getReference(0).userArea;
        x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        return true;
    }
    void PlaceMainWindow(int x, int y, int w, int h) override
    {
        if (MainWindowInstance == nullptr) return;
        MainWindowInstance->setFullScreen(false);
        MainWindowInstance->setBounds(x, y, w, h);
    }
    void SetPanelSizes(int leftColumn, int gcodePanel) override
    {
        if (MainFormInstance == nullptr) return;
        MainFormInstance->GetLayoutMain().SetLeftColumnWidth(leftColumn);
        MainFormInstance->GetLayoutMain().SetGCodePanelSize(gcodePanel);
    }
    void ShowControllerParams() override { DialogHost::ShowControllerParams(); }
    void ShowCameraOffset() override { DialogHost::ShowCameraOffset(); }
    // The log window: the lines so far and those to come, with the
    // computer, device and USB reports.
    void ShowLog() override
    {
        if (MainFormInstance != nullptr) MainFormInstance->ShowLog();
    }

    // ---- file, import and settings commands
    bool ShowImportOptions(int fileType, const juce::String& file) override
    {
        if (MainFormInstance == nullptr) return false;
        switch (fileType)
        {
            case FileTypes::FileDXF: case FileTypes::FileHPGL:
                ImportOptionsOpener::ShowCAD(MainFormInstance, file, fileType == FileTypes::FileDXF ? "DXF" : "HPGL/PLT",
                                             [](const ImportCADOptions& o) { StartAcceptedImport(o); });
                return true;
            case FileTypes::FileGerber:
                ImportOptionsOpener::ShowGerber(MainFormInstance, file,
                                                [](const ImportGerberOptions& o) { StartAcceptedImport(o); });
                return true;
            case FileTypes::FileNCDrill:
                ImportOptionsOpener::ShowNCDrill(MainFormInstance, file,
                                                 [](const ImportNCDrillOptions& o) { StartAcceptedImport(o); });
                return true;
            default: return false;
        }
    }
    // The command object may be gone by the time the dialog closes.
    template <typename Record>
    static void StartAcceptedImport(const Record& options)
    {
        if (CommandInstance != nullptr) CommandInstance->Files().StartImport(options);
    }
    juce::CriticalSection* GetRefreshLock() override { return &UIStateManagerInstance.GetLock(); }
    void ApplyLoadedSettings(bool rebuildScene) override
    {
        const SettingsData& s = SettingsDataInstance;
        if (Comp_OpenGLInstance != nullptr)
        {
            Comp_OpenGLInstance->SetRotation((float) s.displayCameraRotationX, (float) s.displayCameraRotationY,
                                             (float) s.displayCameraRotationZ);
            Comp_OpenGLInstance->SetScale((float) s.displayCameraScaleX, (float) s.displayCameraScaleY,
                                          (float) s.displayCameraScaleZ);
            if (rebuildScene) Comp_OpenGLInstance->InvalidateScene();
            Comp_OpenGLInstance->StartRefreshTimer(s.display3DRefresh);
        }
        UIStateManagerInstance.Start(s.displayRefresh);
        ThemeColourTable::BuildFromBaseColour(3, juce::Colour(s.displayColorCustom));
        // The main form's settings also give the window the profile's
        // description as its title.
        if (MainFormInstance != nullptr) MainFormInstance->ApplySettings();
        ApplyMenuSizeToOpenWindows();
    }
    void ShowSettings() override
    {
        if (MainFormInstance != nullptr) MainFormInstance->ShowSettings();
    }
    void ApplyLanguage() override
    {
        // The toolbar tooltips were set one command at a time by the caller.
        if (MainFormInstance != nullptr) MainFormInstance->ApplySettings();
        // The menu bar's titles are read when it is built, not when drawn.
        if (MainWindowInstance != nullptr) MainWindowInstance->RefreshMenuBar();
    }
    // The coordinate value dialogs of the "To ..." commands and the pass
    // count prompt of "Start Loop ...".
    bool ShowCoordDialog(const juce::String& title, const AxisVec& shown, int kind) override
    {
        return CommandPrompts::ShowCoordDialog(title, shown, kind);
    }
    bool AskLoopCount() override { return CommandPrompts::AskLoopCount(); }
};
WindowControl windowControl;

// The log window's reports for the profile backup.
struct LogReports final : SystemReportSource
{
    juce::String ComputerReport() override { return Form_Log::ComputerReport(); }
    juce::String DeviceReport() override { return Form_Log::DeviceReport(); }
    juce::String USBReport() override { return Form_Log::USBReport(); }
};
LogReports logReports;
DialogHost dialogHost;
MainFormCommands panelCommands;

// The engine's alerts as modal alert windows on the message thread, with the
// translated title and the engine's text. Escape closes one as an emergency
// stop; either way the engine is told, so a run waiting on it goes on. A run
// stopped while it waits has the box closed without an answer.
struct EngineHost final : MotionEngineHost
{
    // Result of a box the engine closed itself: neither OK nor Escape.
    static constexpr int closedByStop = 2;
    // The program's last message box, while it is open (message thread).
    juce::Component::SafePointer<juce::AlertWindow> programBox;

    void ShowAlert(bool information, const juce::String& title, const juce::String& text) override
    {
        // An error's box is gone once closed: the box itself puts its text
        // into the log, which keeps why the run ended.
        juce::MessageManager::callAsync([this, information, title, text] {
            // A program's own message box (a tool change, a switch or sensor
            // the script finds missing) is no error: it keeps the title the
            // program gave it, none when it gave none.
            const juce::String caption = title.isNotEmpty() ? Translation::Tr(title) : juce::String();
            // Made by the look and feel as every message box is (logged, and
            // the e-stop button still takes clicks while it is up).
            juce::AlertWindow* window = juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(
                caption, text, {}, {}, {},
                information ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon, 0, nullptr);
            window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
            if (information) programBox = window;
            window->enterModalState(true, juce::ModalCallbackFunction::create([](int result) {
                if (result == closedByStop) return;
                // An alert window answers Escape with 0.
                if (result == 0 && CommandInstance != nullptr) CommandInstance->EmergencyStop();
                if (MotionEngineInstance != nullptr) MotionEngineInstance->AlertClosed();
            }), true);
        });
    }
    void CloseWaitingAlert() override
    {
        juce::MessageManager::callAsync([this] {
            if (juce::AlertWindow* box = programBox.getComponent())
            {
                programBox = nullptr;
                // The modal state's end deletes the box (it was entered with
                // deletion on dismissal).
                box->exitModalState(closedByStop);
            }
        });
    }
    void RefreshCommands() override
    {
        if (CommandInstance != nullptr) CommandInstance->RefreshASync();
    }
    juce::String GetCommandScript(int commandId) override
    {
        return CommandInstance != nullptr ? juce::String::fromUTF8(CommandInstance->GetCommandScript(commandId).c_str())
                                          : juce::String();
    }
};
EngineHost engineHost;
// The saved controller's open (at start-up, by Reconnect, after the
// settings), which may wait for a controller that does not answer.
ControllerConnect controllerConnect;

// The settings panels of the kinematics objects (their GetComp).
KinematicsPanels kinematicsPanels;

juce::StringArray trace;

// The start-up and shut-down steps in the order they ran, also on standard
// output, so the order can be checked from outside.
void Trace(const char* step)
{
    trace.add(step);
    StdoutLine::Write(std::string("Start-up: ") + step);
}

void ReportSaveFailure(const char* what, const juce::String& file)
{
    const juce::String text = juce::String("ERROR: the ") + what + " could not be written" +
                              (file.isNotEmpty() ? " to " + file : juce::String()) + "; the old file is kept.";
    StdoutLine::Write(text.toStdString());
}

// What went wrong while the profile was read, shown once the window is up:
// the log keeps every line, the status line the first, and an alert says what
// was kept and where.
// The first lines of a list for the start-up alert, under its heading.
juce::String Listed(juce::String heading, const std::vector<std::string>& lines)
{
    constexpr size_t listed = 5;
    for (size_t i = 0; i < lines.size() && i < listed; ++i) heading << "\n" << juce::String::fromUTF8(lines[i].c_str());
    if (lines.size() > listed) heading << "\n" << Translation::Tr("(the log lists them all)");
    return heading;
}

void ReportStartupProblems(const MachineInterpreter::FileNotes& tableLines)
{
    for (const juce::String& note : Profile::TakeNotes()) AppServices::LogAdd(note.toStdString());
    juce::StringArray shown = Profile::TakeProblems();
    shown.addArray(KeysFile::TakeProblems());
    // The status line shows the first problem as soon as it is logged,
    // before the next: its echo into the log finds it the log's last line
    // and leaves it out, so standard output carries each problem once.
    for (int i = 0; i < shown.size(); ++i)
    {
        AppServices::LogAdd(shown[i].toStdString());
        if (i == 0) AppServices::SetStatusText(shown[0].upToFirstOccurrenceOf("\n", false, false).toStdString());
    }
    const bool statusShown = !shown.isEmpty();
    if (!tableLines.notRead.empty())
        shown.add(Listed(Translation::TrFormat("%d lines of the profile's tables can not be read. They are kept in their "
                                               "files as they are, and a tool or coordinate system they name is "
                                               "refused when used:",
                                               { juce::String((int) tableLines.notRead.size()) }),
                         tableLines.notRead));
    if (!tableLines.definedAgain.empty())
        shown.add(Listed(tableLines.definedAgain.size() == 1
                             ? Translation::Tr("A line of the profile's tables defines a tool or coordinate system that "
                                               "a later line defines again. The later line is used; the earlier one is "
                                               "kept in its file as it is:")
                             : Translation::TrFormat("%d lines of the profile's tables define a tool or coordinate "
                                                     "system that a later line defines again. The later line is used; "
                                                     "the earlier ones are kept in their files as they are:",
                                                     { juce::String((int) tableLines.definedAgain.size()) }),
                         tableLines.definedAgain));
    if (shown.isEmpty()) return;
    if (!statusShown) AppServices::SetStatusText(shown[0].upToFirstOccurrenceOf("\n", false, false).toStdString());
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr("Start-up"),
                                           shown.joinIntoString("\n\n"), "OK");
}

juce::File ProfileFolder()
{
    const juce::String path = juce::String(SettingsDataInstance.profilesFolder) + juce::String(SettingsDataInstance.profileName);
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}
}

void StartMachine()
{
    MachineStartup::Start();
    SettingsData::InitProfile();
}

void StartWindow(bool hidden)
{
    // The settings the profile gave reach the headless libraries before the
    // window, the engine and the interpreter's preparation work with them.
    SettingsHandOut::HandOut();
    trace.clear();
    Trace("MainWindow");
    MainWindowInstance = new MainWindow();
    // The engine's host answers neutrally until the command object exists;
    // it is in place before the engine's thread starts, so it never changes
    // under that thread.
    MotionEngineHostInstance = &engineHost;
    // The controller list works on the message thread's timers while a scan
    // list is open; creating it starts nothing.
    Trace("ControllerList");
    ControllerListInstance = new ControllerList();
    KinematicsPanelMakerInstance = &kinematicsPanels;
    // The current kinematics, the controller state and the motion engine with
    // its thread, in this order.
    MachineStartup::StartMotion();
    Trace("Kinematics");
    Trace("ControllerState");
    Trace("MotionEngine");
    Trace("Command");
    // The application's command object: "Keys.txt", the default M-code
    // scripts and the named pipe with its thread.
    // The pipe opens once the machine's interpreter and the log are in
    // place: its lines run on the engine thread from the first one on.
    Command::Setup commandSetup = Command::ApplicationSetup();
    const juce::File pipeFolder = commandSetup.pipeFolder;
    commandSetup.pipeFolder = juce::File();
    CommandInstance = new Command(commandSetup);
    CommandScriptsInstance = CommandInstance;
    MainWindowControlInstance = &windowControl;
    SystemReportSourceInstance = &logReports;
    FirmwareUpdateHostInstance = (firmwarePrompt = std::make_unique<FirmwarePrompt>()).get();
    Trace("GCode_Loader");
    GCode_LoaderInstance = new GCode_Loader();
    PreviewTotalsViewInstance = GCode_LoaderInstance;
    Trace("Comp_GCode");
    CompGCodeInstance = new Comp_GCode(nullptr, nullptr, &panelCommands);
    GCodePanelViewInstance = CompGCodeInstance;
    MdiHistoryPanelInstance = &CompGCodeInstance->GetMDI();
    LineListSelectionInstance = CompGCodeInstance;
    GCodePanelControlInstance = CompGCodeInstance;
    Trace("Comp_OpenGL");
    Comp_OpenGLInstance = new Comp_OpenGL();
    PreviewMarkerViewInstance = Comp_OpenGLInstance;
    ViewCameraControlInstance = Comp_OpenGLInstance;
    Trace("MainForm");
    MainFormInstance = new MainForm(MainWindowInstance);
    LogSinkInstance = MainFormInstance;
    ConverterMessagesInstance = MainFormInstance;
    PreviewMessagesInstance = MainFormInstance;
    MainFormDialogsInstance = &dialogHost;
    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(SettingsDataInstance.displayColorCustom));
    presenter = std::make_unique<ProgramDialogPresenter>();
    Interpreter::ProgramDialogHooksInstance = presenter.get();
    MainWindowInstance->SetMainForm(MainFormInstance);
    if (CommandItem* cw = CommandInstance->GetItem(CommandId::SpindleCW)) cw->ticked = true;
    if (CommandItem* ccw = CommandInstance->GetItem(CommandId::SpindleCCW)) ccw->ticked = false;

    Trace("OpenController");
    // A controller on the network or USB is searched for beside the window,
    // which works meanwhile and says in its status line what it waits for;
    // the simulator opens at once. Either way its first status is read as
    // soon as it is open: until it reports an empty buffer the machine counts
    // as busy, and a program named on the command line would not open.
    ControllerConnectInstance = &controllerConnect;
    controllerConnect.Start([] {
        if (CommandInstance != nullptr) CommandInstance->RefreshAll();
    });
    Trace("Interpreter");
    const juce::File profile = ProfileFolder();
    const MachineInterpreter::FileNotes tableLines = MachineStartup::PrepareInterpreter(profile);
    Trace("KinematicsScript");
    if (!MachineStartup::LoadKinematicsScript(profile))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "",
                                               "ERROR: Kinematics failed to initialize!", "OK");
    Trace("Pipe");
    CommandInstance->Pipe().Open(pipeFolder);

    MainWindowInstance->FinishStartup(hidden);
    ReportStartupProblems(tableLines);
    // The panels as they were left.
    MainFormInstance->SetPositionPanelVisible(SettingsDataInstance.displayPanelPos != 0);
    MainFormInstance->Set3DPanelVisible(SettingsDataInstance.displayPanel3D != 0);
    MainFormInstance->SetGCodePanelVisible(SettingsDataInstance.displayPanelGCode != 0);
    CommandInstance->UserDefined().Reload();
    CommandInstance->RebuildShortcutList();
    CommandInstance->RefreshAll();
    if (MotionEngineInstance != nullptr) MotionEngineInstance->ReloadInputMap();
    UIStateManagerInstance.RequestRebuild();
    SettingsData::LoadMdiHistory();
    SettingsBridge::Publish();
    Trace("Timers");
    UIStateManagerInstance.Start(SettingsDataInstance.displayRefresh);
    Comp_OpenGLInstance->StartRefreshTimer(SettingsDataInstance.display3DRefresh);
}

void Stop()
{
    Trace("Stop");
    // A controller still searched for is given up: the exit waits for no answer.
    ControllerConnectInstance = nullptr;
    controllerConnect.Stop();
    SettingsBridge::Withdraw();
    if (Comp_OpenGLInstance != nullptr) Comp_OpenGLInstance->StopRefreshTimer();
    UIStateManagerInstance.Stop();
    UIStateManagerInstance.Clear();
    if (MainWindowInstance != nullptr) MainWindowInstance->BeginShutdown();
    if (MainFormInstance != nullptr)
    {
        // The global interpreter saves at a program's end; at quit its
        // persistent parameters are written once more, and a failure said.
        if (Interpreter::InterpreterInstance != nullptr && !Interpreter::InterpreterInstance->SaveParameters())
            ReportSaveFailure("parameters", juce::String(Interpreter::InterpreterInstance->GetParameterFile()));
        // A running import writes into the store, and the preview build
        // reads it: both stop here. The store itself is not emptied now: the
        // engine's thread may still be reading a running program from it, and
        // the 3D view's render thread draws from it; it goes last, after them.
        ConverterThread::StopAllForShutdown(ConverterThread::stopWaitMs);
        if (GCode_LoaderInstance != nullptr) GCode_LoaderInstance->Clear();
        SettingsData::SaveMdiHistory();
    }

    // Nothing a worker could still reach goes before the worker has stopped:
    // the form first (only the message thread uses it), then the engine's
    // thread, which posts to the command object, then the command object.
    // The 3D view's render thread reads the preview and the program store: it
    // goes before anything it reads.
    Trace("~Comp_OpenGL");
    PreviewMarkerViewInstance = nullptr;
    ViewCameraControlInstance = nullptr;
    delete Comp_OpenGLInstance;
    Comp_OpenGLInstance = nullptr;
    Trace("~Comp_GCode");
    LineListSelectionInstance = nullptr;
    GCodePanelControlInstance = nullptr;
    MdiHistoryPanelInstance = nullptr;
    GCodePanelViewInstance = nullptr;
    delete CompGCodeInstance;
    CompGCodeInstance = nullptr;
    Trace("~MainForm");
    Interpreter::ProgramDialogHooksInstance = nullptr;
    presenter.reset();
    ConverterMessagesInstance = nullptr;
    LogSinkInstance = nullptr;
    PreviewMessagesInstance = nullptr;
    MainFormDialogsInstance = nullptr;
    delete MainFormInstance;
    MainFormInstance = nullptr;
    Trace("~GCode_Loader");
    PreviewTotalsViewInstance = nullptr;
    delete GCode_LoaderInstance;   // stops its thread within its time-out
    GCode_LoaderInstance = nullptr;
    // The controller goes before the engine's thread is waited for: the
    // exchange that thread may be in with a controller that no longer answers
    // gives way to the close at once (a stop not yet sent goes out first).
    if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
    if (MotionEngineInstance != nullptr) MotionEngineInstance->Halt();
    MotionEngineHostInstance = nullptr;
    Trace("~Command");
    CommandScriptsInstance = nullptr;
    MainWindowControlInstance = nullptr;
    SystemReportSourceInstance = nullptr;
    FirmwareUpdateHostInstance = nullptr;
    firmwarePrompt.reset();
    delete CommandInstance;
    CommandInstance = nullptr;
    // The engine, the controller state (its controller closed, so the
    // simulator's position is back in the settings record) and the kinematics.
    Trace("~MotionEngine");
    MachineStartup::StopMotion();
    KinematicsPanelMakerInstance = nullptr;
    Trace("~ControllerList");
    delete ControllerListInstance;
    ControllerListInstance = nullptr;
    Trace("~MainWindow");
    delete MainWindowInstance;
    MainWindowInstance = nullptr;

    if (!SettingsData::Shutdown()) ReportSaveFailure("settings", juce::String());
    MachineStartup::Stop();
}

const juce::StringArray& GetTrace()
{
    return trace;
}
}
