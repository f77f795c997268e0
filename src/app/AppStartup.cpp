#include "app/AppStartup.h"
#include "app/startup/MachineStartup.h"
#include "dialogs/ProgramDialogPresenter.h"
#include "gui/MainForm.h"
#include "gui/MainWindow.h"
#include "command/Command.h"
#include "interpreter/InterpreterInstances.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include <memory>

namespace AppStartup
{
namespace
{
std::unique_ptr<ProgramDialogPresenter> presenter;

// The main window's controls for the pipe actions. The MDI line is not part
// of the window yet: a line that would run there is logged instead.
struct WindowControl final : MainWindowControl
{
    void SetMainWindowVisible(bool visible) override
    {
        if (MainWindowInstance != nullptr) MainWindowInstance->setVisible(visible);
    }
    void ExecuteMdi(const juce::String& text) override
    {
        AppServices::LogAdd(("MDI: " + text).toStdString(), false);
    }
};
WindowControl windowControl;

juce::File ProfileFolder()
{
    const juce::String path = juce::String(SettingsDataInstance.profilesFolder) + SettingsDataInstance.profileName;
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
    // The main window's start-up order: the current kinematics, the
    // controller state and the motion engine come before the command object
    // and the main form; the saved controller opens once they exist.
    MachineStartup::StartMotion();
    MainWindowInstance = new MainWindow();
    CommandInstance = &MainWindowInstance->GetCommand();
    CommandScriptsInstance = CommandInstance;
    MainWindowControlInstance = &windowControl;
    MainFormInstance = &MainWindowInstance->GetMainForm();
    LogSinkInstance = MainFormInstance;
    presenter = std::make_unique<ProgramDialogPresenter>();
    Interpreter::ProgramDialogHooksInstance = presenter.get();
    if (hidden) MainWindowInstance->setVisible(false);
    if (ControllerStateInstance != nullptr) ControllerStateInstance->OpenSaved();

    const juce::File profile = ProfileFolder();
    MachineStartup::PrepareInterpreter(profile);
    MachineStartup::LoadKinematicsScript(profile);
}

void Stop()
{
    // The engine's thread and the controller stop first: nothing may post to
    // the window side while it goes away, and the simulator's position must
    // be back in the settings record before the record is saved.
    MachineStartup::StopMotion();
    Interpreter::ProgramDialogHooksInstance = nullptr;
    presenter.reset();
    LogSinkInstance = nullptr;
    MainFormInstance = nullptr;
    CommandScriptsInstance = nullptr;
    MainWindowControlInstance = nullptr;
    CommandInstance = nullptr;
    delete MainWindowInstance;
    MainWindowInstance = nullptr;

    SettingsData::Shutdown();
    MachineStartup::Stop();
}
}
