// The "Machine/Camera" offsets: where the camera sits relative to the tool,
// taken by marking a position, moving the camera over it and reading the
// difference, and the camera display's scale.
#include "command/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include <cmath>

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
}

void Command::CameraMark()
{
    MachinePosition(cameraMark);
}

void Command::CameraRead(int k)
{
    if (k != 1 && k != 2) return;
    double current[9];
    MachinePosition(current);
    bool known = true;
    for (int i = 0; i < 9; ++i) known = known && std::isfinite(cameraMark[i] - current[i]);
    double* offset = k == 1 ? SettingsDataInstance.cameraOffset1 : SettingsDataInstance.cameraOffset2;
    // Z is where the camera is in focus, so it is the position itself.
    offset[0] = known ? Clamp(cameraMark[0] - current[0]) : 0.0;
    offset[1] = known ? Clamp(cameraMark[1] - current[1]) : 0.0;
    offset[2] = known ? Clamp(current[2]) : 0.0;
}

void Command::CameraCalibrateScale()
{
    const double scale = SettingsDataInstance.displayCamSld / 100.0 * 10.0;
    SettingsDataInstance.displayCamScale = std::fmax(0.0001, std::fmin(1000.0, scale));
}

void Command::CameraOffsetDialog()
{
    // The window shows the busy overlay while it is open and removes it,
    // refreshing the commands, when it closes.
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ShowCameraOffset();
}
