#pragma once
// The controller link's program-wide objects. Set and cleared only by the
// start-up and shut-down sequences (the application's and the headless one);
// everyone else reads them and answers "no controller" while they are null.
class ControllerList;
class UsbBus;
class FirmwareUpdateHost;
class ControllerState;

/// The controller-state object: created after the kinematics and before the
/// motion engine, deleted after the engine has stopped.
extern ControllerState* ControllerStateInstance;

/// The controller list of the main window: created and deleted with it; null
/// before and after (and in headless runs, which choose no controller).
extern ControllerList* ControllerListInstance;

/// The USB bus (libusb's side in the product, fake devices in tests): created
/// before the controller state and deleted after it; null means no USB.
extern UsbBus* UsbBusInstance;

/// The user interface's side of a firmware update (the question and the
/// progress bar): set by the application's start-up; while null an update
/// that must ask is cancelled and no progress is shown.
extern FirmwareUpdateHost* FirmwareUpdateHostInstance;
