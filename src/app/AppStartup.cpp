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
#include "controller/ControllerList.h"
#include "core/TranslationTable.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionEngineHost.h"
#include <juce_gui_basics/juce_gui_basics.h>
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

// The engine's alerts as modal alert windows on the message thread, with the
// translated title and the engine's text. Escape closes one as an emergency
// stop; either way the engine is told, so a run waiting on it goes on.
struct EngineHost final : MotionEngineHost
{
    void ShowAlert(bool information, const juce::String& title, const juce::String& text) override
    {
        juce::MessageManager::callAsync([information, title, text] {
            const juce::String caption = TranslationTableInstance != nullptr
                ? TranslationTableInstance->Translate(title.isNotEmpty() ? title : juce::String("Error"))
                : (title.isNotEmpty() ? title : juce::String("Error"));
            auto* window = new juce::AlertWindow(caption, text,
                information ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon);
            window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
            window->enterModalState(true, juce::ModalCallbackFunction::create([](int result) {
                // An alert window answers Escape with 0.
                if (result == 0 && CommandInstance != nullptr) CommandInstance->EmergencyStop();
                if (MotionEngineInstance != nullptr) MotionEngineInstance->AlertClosed();
            }), true);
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
    // The engine's host answers neutrally until the command object exists;
    // it is in place before the engine's thread starts, so it never changes
    // under that thread.
    MotionEngineHostInstance = &engineHost;
    // The controller list works on the message thread's timers while a scan
    // list is open; creating it starts nothing.
    ControllerListInstance = new ControllerList();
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
    MotionEngineHostInstance = nullptr;
    delete ControllerListInstance;
    ControllerListInstance = nullptr;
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
