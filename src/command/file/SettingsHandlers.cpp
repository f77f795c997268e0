// Settings files: export of the settings in force, import of another
// profile's settings, and the reload of everything that depends on them.
#include "command/file/SettingsHandlers.h"
#include "command/controller/ControllerConnect.h"
#include "command/controller/ControllerHandlers.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/CommandIds.h"
#include "command/settings/SettingsHandOut.h"
#include "command/file/FileTypes.h"
#include "command/file/ProgramFiles.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/SettingsPassword.h"
#include "core/SettingsLoadProblems.h"
#include "core/TranslationTable.h"
#include "motion/engine/MachineInterpreter.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/KinematicsItem.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstring>
#include <memory>

namespace
{
juce::File HostFolder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
}

template <typename T>
bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// Whether the 3D scene was built from values the new settings change: its
// colours, the view's rotation and scale, the handles, the position rows, the
// axes and the travel limits, or the kinematics that shapes it.
bool SceneChanged(const SettingsData& o, const SettingsData& n)
{
    return o.color3DBack != n.color3DBack || o.color3DAxes != n.color3DAxes || o.color3DGrid != n.color3DGrid
        || o.color3DLimits != n.color3DLimits || o.color3DExtents != n.color3DExtents
        || o.color3DExtentsFeed != n.color3DExtentsFeed || o.color3DToolpathHistory != n.color3DToolpathHistory
        || o.color3DPositionPos != n.color3DPositionPos || o.color3DPositionSim != n.color3DPositionSim
        || o.color3DPositionG28 != n.color3DPositionG28 || o.color3DPositionG30 != n.color3DPositionG30
        || o.color3DWire != n.color3DWire || o.color3DWireSkin != n.color3DWireSkin
        || Differs(o.displayCameraRotationX, n.displayCameraRotationX)
        || Differs(o.displayCameraRotationY, n.displayCameraRotationY)
        || Differs(o.displayCameraRotationZ, n.displayCameraRotationZ)
        || Differs(o.displayCameraScaleX, n.displayCameraScaleX) || Differs(o.displayCameraScaleY, n.displayCameraScaleY)
        || Differs(o.displayCameraScaleZ, n.displayCameraScaleZ) || Differs(o.displayHandleSize, n.displayHandleSize)
        || o.displayNumberOfPosRows != n.displayNumberOfPosRows || Differs(o.displayAxisOrder, n.displayAxisOrder)
        || Differs(o.displayAxisEnabled, n.displayAxisEnabled) || Differs(o.displayAxisOrigin, n.displayAxisOrigin)
        || Differs(o.displayAxisOrientation, n.displayAxisOrientation) || Differs(o.motionLimitNeg, n.motionLimitNeg)
        || Differs(o.motionLimitPos, n.motionLimitPos) || o.motionKinematicsId != n.motionKinematicsId;
}

// Whether the settings name another controller to connect to.
bool ConnectionChanged(const SettingsData& o, const SettingsData& n)
{
    return o.connectionPrimaryDevice != n.connectionPrimaryDevice
        || o.connectionPrimarySerial != n.connectionPrimarySerial || o.connectionPrimaryIP != n.connectionPrimaryIP
        || o.connectionPrimaryPort != n.connectionPrimaryPort;
}

void ReplaceKinematics(bool changed)
{
    KinematicsItem* entry = KinematicsItem::GetCurrent();
    if (changed) KinematicsInstanceReplace(entry != nullptr ? entry->Create() : nullptr);
    if (entry != nullptr) KinematicsInstanceSetParams(entry->GetParamValues());
}

// The controller may still hold moves sent before; bounded so a silent
// controller never freezes the window for long.
void WaitForEmptyBuffer()
{
    const ControllerState* state = ControllerStateInstance;
    if (state == nullptr || !state->IsConnected()) return;
    for (int waited = 0; waited < 500 && !state->IsBufferEmpty(); ++waited) juce::Thread::sleep(1);
}

void Warn(const juce::String& title, const juce::String& text)
{
    // Headless (tools, tests) the log line is all there is.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr(title), text,
                                           Translation::Tr("OK"));
}
}

bool SettingsHandlers::PasswordGiven()
{
    // A correct entry (kept in the record, never saved) holds until exit.
    int& given = SettingsDataInstance.passwordAccepted;
    const juce::String password = SettingsPassword::InForce();
    if (password.isEmpty() || given != 0) return (given = 1) != 0;
    juce::AlertWindow ask("Password Required", "Please enter your password to access settings.",
                          juce::MessageBoxIconType::QuestionIcon);
    ask.addTextEditor("password", {}, "Password:", true);
    ask.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    ask.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    given = ask.runModalLoop() == 1 && ask.getTextEditorContents("password") == password ? 1 : 0;
    return given != 0;
}

void SettingsHandlers::ImportSettings()
{
    if (Command::IsMachineBusy()) return;
    // The loaded program stays; the settings' own protection is asked first,
    // as the settings dialog asks it.
    if (!PasswordGiven())
    {
        AppServices::LogAdd("Import Settings: not imported, the settings password was not given.", false);
        command.RefreshAll();
        return;
    }
    const juce::File file = FileTypes::BrowseFile(FileTypes::FileSettings, HostFolder(), false);
    if (file == juce::File())
    {
        command.RefreshAll();
        return;
    }
    LoadProfileSettings(file, false);
}

void SettingsHandlers::ExportSettings()
{
    if (Command::IsMachineBusy()) return;
    const juce::File file = FileTypes::BrowseFile(FileTypes::FileSettings, HostFolder(), true);
    if (file == juce::File()) return;
    juce::String error;
    if (!ExportSettingsTo(file, error)) Warn("Export Settings", error);
}

bool SettingsHandlers::ChangeSettings(const std::function<void()>& change)
{
    // A turn of the loop is a few milliseconds; this wait only bounds a loop
    // stuck in a controller exchange. A change the loop has not begun by then
    // is taken back, so the caller knows for sure it was not made.
    constexpr int loopWaitMs = 5000;
    // The values the headless libraries read change with the record, on the
    // thread that changes it, before anything runs with the new settings.
    const std::function<void()> changeAndHandOut = [change] {
        change();
        SettingsHandOut::HandOut();
    };
    if (MotionEngineInstance == nullptr)
    {
        changeAndHandOut();
        return true;
    }
    return MotionEngineInstance->RunOnEngineThread(changeAndHandOut, loopWaitMs, true);
}

bool SettingsHandlers::AcceptSettings(const SettingsData& edited)
{
    MainWindowControl* window = MainWindowControlInstance;
    juce::CriticalSection* refreshLock = window != nullptr ? window->GetRefreshLock() : nullptr;
    std::unique_ptr<juce::ScopedLock> hold;
    if (refreshLock != nullptr) hold = std::make_unique<juce::ScopedLock>(*refreshLock);

    // The program stays loaded (it may exist nowhere but in the store: an
    // import, pasted, piped or edited text); only its preview, built with the
    // settings in force, is built again once the new ones are.
    const bool rebuildPreview = ProgramFiles::StopPreview();
    const auto before = std::make_unique<SettingsData>(SettingsDataInstance);
    // Its own copy: the engine may run the change after the caller's copy is gone.
    if (!ChangeSettings([taken = std::make_shared<SettingsData>(edited)] {
            SettingsData::StoreFields(SettingsDataInstance, *taken);
        }))
    {
        const juce::String text = "The machine did not take the new settings in time. "
                                  "Nothing was changed or saved; try again when it is at rest.";
        AppServices::LogAdd(text.toStdString(), false);
        Warn("Settings", text);
        if (rebuildPreview) ProgramFiles::RebuildPreview();
        command.RefreshAll();
        return false;
    }
    if (!SettingsData::Save())
    {
        const juce::String text = "The new settings are in force but could not be written into the profile.";
        AppServices::LogAdd(text.toStdString(), false);
        Warn("Settings", text);
    }
    ApplyReplacedSettings(*before, true);
    if (rebuildPreview) ProgramFiles::RebuildPreview();
    return true;
}

void SettingsHandlers::ApplyReplacedSettings(const SettingsData& before, bool fromDialog)
{
    // A run that goes on keeps its controller unless another was chosen.
    const bool changed = ConnectionChanged(before, SettingsDataInstance);
    const bool reopen = !fromDialog || changed || !Command::IsMachineBusy();
    // The controller still searched for is the one the settings name: the
    // search goes on rather than starting over and waiting as long again.
    const bool searching = ControllerConnectInstance != nullptr && ControllerConnectInstance->IsConnecting();
    if (reopen && !(searching && !changed)) ControllerHandlers::OpenSaved();
    ReplaceKinematics(before.motionKinematicsId != SettingsDataInstance.motionKinematicsId);
    // The dialog's OK changes settings and nothing else: the machine keeps its
    // tool, coordinate system, offsets and modes. Prepared again from the
    // profile's files they would fall back to what the files held (no tool,
    // G54), and the next G43 would cut at the wrong depth. Loaded settings
    // replace everything, and may name another profile.
    const juce::File profile = Command::GetProfileFolder();
    if (fromDialog && Command::GetProfileFolder(before) == profile) MachineInterpreter::ApplySettings(profile);
    else MachineInterpreter::Prepare(profile);
    WaitForEmptyBuffer();
    if (MainWindowControl* window = MainWindowControlInstance)
        window->ApplyLoadedSettings(SceneChanged(before, SettingsDataInstance));
    command.RefreshAll();
}

bool SettingsHandlers::ExportSettingsTo(const juce::File& file, juce::String& error)
{
    // The profile's own file is written too unless the settings were opened
    // from elsewhere; the export itself depends only on the store.
    SettingsData::Save();
    if (!SettingsData::SaveToFile(file.getFullPathName().toWideCharPointer()))
    {
        error = "The settings could not be written to " + file.getFullPathName() + ".";
        return false;
    }
    return true;
}

void SettingsHandlers::LoadProfileSettings(const juce::File& file, bool opened, Password password)
{
    juce::String error;
    if (!LoadProfileSettings(file, opened, error, password) && error.isNotEmpty()) Warn("Settings", error);
}

bool SettingsHandlers::LoadProfileSettings(const juce::File& file, bool opened, juce::String& error, Password password,
                                           juce::String* why)
{
    juce::String reason;
    const auto refuse = [&](const juce::String& text) {
        if (why != nullptr) *why = text;
        return false;
    };
    if (Command::IsMachineBusy()) return refuse(Translation::Tr("a program or a machine command is running"));
    if (!file.existsAsFile())
    {
        command.RefreshAll();
        return refuse(Translation::Tr("there is no such file"));
    }
    // The settings' password guards them against every way of replacing
    // them, not only the dialog; whoever cannot be asked for it is refused.
    const juce::String notLoaded = "Settings not loaded from " + file.getFullPathName() + ": ";
    if (password == Password::CannotAsk && SettingsPassword::InForce().isNotEmpty())
    {
        reason = "the settings are protected by a password, which a command from the pipe cannot give";
        AppServices::LogAdd((notLoaded + reason + ".").toStdString(), false);
        command.RefreshAll();
        return refuse(reason);
    }
    if (password == Password::Ask && !PasswordGiven())
    {
        reason = "the settings password was not given";
        AppServices::LogAdd((notLoaded + reason + ".").toStdString(), false);
        command.RefreshAll();
        return refuse(reason);
    }
    MainWindowControl* window = MainWindowControlInstance;
    juce::CriticalSection* refreshLock = window != nullptr ? window->GetRefreshLock() : nullptr;
    std::unique_ptr<juce::ScopedLock> hold;
    if (refreshLock != nullptr) hold = std::make_unique<juce::ScopedLock>(*refreshLock);

    // The file is read before anything is taken down: a file that is not a
    // settings file leaves the settings and the program as they were.
    // A file far too large to be settings is refused by its size before it
    // is read: reading it held the window and its memory for long.
    const auto before = std::make_unique<SettingsData>(SettingsDataInstance);
    juce::String problem;
    if (MySettingsInstance == nullptr || !MySettingsInstance->LoadFromFile(file, &problem))
    {
        if (problem.isEmpty()) problem = "it is not a readable settings file";
        error = notLoaded + problem + "; the settings in force are kept.";
        AppServices::LogAdd(error.toStdString(), false);
        AppServices::SetStatusText(error.toStdString());
        command.RefreshAll();
        return refuse(problem);
    }
    // The program stays loaded (it may exist nowhere but in the store); only
    // its preview, built with the settings in force, is built again.
    const bool rebuildPreview = ProgramFiles::StopPreview();
    const bool applied = ChangeSettings([opened] {
        SettingsData::Load();
        SettingsData::LoadKinematics();
        SettingsPassword::Clear();
        SettingsDataInstance.loadedFromOtherFile = opened ? 1 : 0;
    });
    if (!applied)
    {
        error = "The machine did not take the loaded settings in time; the settings in force are kept.";
        AppServices::LogAdd(error.toStdString(), false);
        if (rebuildPreview) ProgramFiles::RebuildPreview();
        command.RefreshAll();
        return refuse("the machine did not take them in time");
    }
    AppServices::LogAdd((opened ? "Settings loaded from " + file.getFullPathName()
                                      + " (the profile's own settings file is left as it was)."
                                : "Settings imported from " + file.getFullPathName() + " into the profile.")
                            .toStdString(),
                        false);
    const juce::StringArray refused = SettingsLoadProblems::Take();
    for (const juce::String& problem : refused) AppServices::LogAdd(problem.toStdString(), false);
    if (!refused.isEmpty()) Warn("Settings", SettingsLoadProblems::ForAlert(refused));
    if (!opened && !SettingsData::Save())
        AppServices::LogAdd("The imported settings could not be written into the profile.", false);

    ApplyReplacedSettings(*before, false);
    if (rebuildPreview) ProgramFiles::RebuildPreview();
    return true;
}

void SettingsHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::FileSettings, [](const CommandCall&) {
        if (!Command::IsMachineBusy() && MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowSettings();
    });
    t.Add(C::ImportSettings, [this](const CommandCall&) { ImportSettings(); });
    t.Add(C::ExportSettings, [this](const CommandCall&) { ExportSettings(); });
}
