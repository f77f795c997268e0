#pragma once
// What the headless libraries ask of the subsystems above them, through the
// pointers of CoreInstances.h (LogSinkInstance, KinematicsCatalogInstance,
// ThemeColourBuilderInstance). While a pointer is null the defaults answer:
// log and status lines go to standard output, the kinematics lookups know only
// the trivial kinematics with id 1, and no theme is rebuilt.
//
// Threads: callable from any thread, as long as the installed objects are.

#include "core/CoreInstances.h"
#include <string>
#include <vector>
#include <cstdint>

namespace AppServices
{
    /// A posted log line for the application log (MainForm::LogAdd).
    void LogAdd(const std::string& text, bool timed = false);
    /// A posted text for the status line (MainForm::SetStatusText).
    void SetStatusText(const std::string& text);

    using KinematicsInfo = KinematicsCatalog::Entry;

    /// Kinematics registry helpers used by the settings record.
    std::vector<KinematicsInfo> KinematicsList();
    int KinematicsIdByName(const std::string& name, int fallback);
    std::string KinematicsNameById(int id);

    /// Rebuilds theme set `set` from a base colour; nothing without a theme table.
    void BuildThemeFromBaseColour(int set, uint32_t argb);
}
