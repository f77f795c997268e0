#pragma once
// The "Machine/Controller" service commands. Message thread, as the
// dispatcher. The ones that close or restart the controller refuse, with a
// log line, while the machine runs.
#include "command/dispatch/CommandHandlerTable.h"
#include <string>

class FirmwareUpdate;

class ControllerHandlers
{
public:
    /// The rows of "Machine/Controller/...", the service tools' entries among them.
    static void AddHandlers(CommandHandlerTable& table);

    /// Opens the controller the settings name as primary, one on the network
    /// beside the window (ControllerConnect); refused, with its reason in the
    /// status line and the log, while the machine runs or while that
    /// controller is still being searched for.
    static void Reconnect();
    /// Opens the controller the settings name as primary, as Reconnect does,
    /// without its refusals: after the settings or the firmware changed. A
    /// search still running for another controller is given up.
    static void OpenSaved();
    /// Sends the reset request to the maker's controller (the open one, or
    /// one on USB when none is open), then reconnects.
    static void Reset();
    /// Starts the firmware update behind the busy overlay.
    static void FirmwareUpdateStart();
    /// Asks the open maker's controller for its memory check.
    static void CheckMemory();
    /// Sends the open maker's controller back to its first firmware, then reconnects.
    static void RevertToV1();
    /// "Machine/Controller/Advanced/Set Parameters": its modal dialog.
    static void SetParameters();
    /// The update's completion: removes the overlay, shows the outcome under
    /// "Firmware", deletes the update and reconnects.
    static void OnFirmwareUpdateDone(bool success, const std::string& text, FirmwareUpdate* update);
    /// The reset, memory and revert requests' pause while the controller restarts; tests shorten it.
    static int settleMs;
};
