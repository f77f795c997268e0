/*
 * Defines the settings dialog's subsystem pointers, null until the start-up sequence sets them.
 */
#include "settings/SettingsInstances.h"

CommandBindingTable* CommandBindingTableInstance = nullptr;
ControllerDiscovery* ControllerDiscoveryInstance = nullptr;
ScriptFileSource* ScriptFileSourceInstance = nullptr;
