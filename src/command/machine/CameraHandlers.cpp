// The "Machine/Camera" offsets: where the camera sits relative to the tool,
// taken by marking a position, moving the camera over it and reading the
// difference, and the camera display's scale.
#include "command/machine/CameraHandlers.h"
#include "core/CommandIds.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>

using Translation::Tr;

namespace
{
constexpr double offsetLimit = 1000000.0;

// The machine position; NaN on every axis without a controller state.
void MachinePosition(double out[9])
{
    for (int i = 0; i < 9; ++i) out[i] = std::nan("");
    if (ControllerStateInstance == nullptr) return;
    const ControllerStatus status = ControllerStateInstance->Snapshot();
    for (int i = 0; i < 9; ++i) out[i] = status.machinePos[i];
}

double Clamp(double v) { return std::fmax(-offsetLimit, std::fmin(offsetLimit, v)); }

bool AllFinite(const double v[9])
{
    for (int i = 0; i < 9; ++i)
        if (! std::isfinite(v[i])) return false;
    return true;
}

void Warn(const char* text)
{
    // The log keeps it also after the box is closed.
    AppServices::LogAdd((Tr("Camera") + ": " + Tr(text)).toStdString(), false);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Camera"), Tr(text), Tr("OK"));
}
}

void CameraHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    const auto nothing = [](const CommandCall&) {};
    t.Add(C::CameraShow, nothing);
    t.Add(C::CameraMark, [this](const CommandCall&) { Mark(); });
    t.Add(C::CameraRead1, [this](const CommandCall&) { Read(1); });
    t.Add(C::CameraRead2, [this](const CommandCall&) { Read(2); });
    t.Add(C::CameraSetOffsetDialog, [](const CommandCall&) { OffsetDialog(); });
    t.Add(C::CameraSetOffset, nothing);
    t.Add(C::CameraCalibrateScale, [](const CommandCall&) { CalibrateScale(); });
}

void CameraHandlers::Mark()
{
    MachinePosition(mark);
}

void CameraHandlers::Read(int k)
{
    if (k != 1 && k != 2) return;
    double current[9];
    MachinePosition(current);
    // An offset measured from nothing would send the camera moves astray:
    // the one stored stays until a real measurement replaces it.
    if (! AllFinite(mark))
    {
        Warn("No camera mark yet: choose Mark over the reference point first. The camera offset is unchanged.");
        return;
    }
    if (! AllFinite(current))
    {
        Warn("The machine position is not known. The camera offset is unchanged.");
        return;
    }
    double* offset = k == 1 ? SettingsDataInstance.cameraOffset1 : SettingsDataInstance.cameraOffset2;
    // Z is where the camera is in focus, so it is the position itself.
    offset[0] = Clamp(mark[0] - current[0]);
    offset[1] = Clamp(mark[1] - current[1]);
    offset[2] = Clamp(current[2]);
}

void CameraHandlers::CalibrateScale()
{
    const double scale = SettingsDataInstance.displayCamSld / 100.0 * 10.0;
    SettingsDataInstance.displayCamScale = std::fmax(0.0001, std::fmin(1000.0, scale));
}

void CameraHandlers::OffsetDialog()
{
    // The window shows the busy overlay while it is open and removes it,
    // refreshing the commands, when it closes.
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowCameraOffset();
}
