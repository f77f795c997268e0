#pragma once
// What the headless libraries ask of the subsystems above them, through the
// pointers of CoreInstances.h (LogSinkInstance, KinematicsCatalogInstance).
// While a pointer is null the defaults answer: log and status lines go to
// standard output and the kinematics lookups know only the trivial kinematics
// with id 1.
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
}
