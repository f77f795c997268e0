#pragma once
// Program-wide hooks through which the headless libraries reach subsystems that
// sit above them (main form, kinematics registry, theme colours). The owner of
// each subsystem installs its functions at start-up; until then the defaults
// answer: log and status lines go to standard output, the kinematics lookups
// know only the trivial kinematics with id 1.
//
// Threads: the hooks are installed on the message thread before any worker runs
// and are never changed while workers run; calling them is safe from any thread
// as long as the installed functions are.

#include <functional>
#include <string>
#include <vector>
#include <cstdint>

namespace AppServices
{
    /// A posted log line for the application log (MainForm::LogAdd).
    void LogAdd(const std::string& text, bool timed = false);
    /// A posted text for the status line (MainForm::SetStatusText).
    void SetStatusText(const std::string& text);

    struct KinematicsParam { std::string name; double value; };
    struct KinematicsInfo  { int id; std::string name; std::vector<KinematicsParam> params; };

    struct Hooks
    {
        std::function<void(const std::string&, bool)> logAdd;
        std::function<void(const std::string&)> setStatusText;
        /// Registry entries in id order, with their current parameter values.
        std::function<std::vector<KinematicsInfo>()> kinematicsList;
        /// Rebuild theme set `set` from a base colour (ThemeColourTable::BuildFromBaseColour).
        std::function<void(int set, uint32_t argb)> buildThemeFromBaseColour;
        /// The G-code script (UTF-8) of a numbered command (Command::GetItem),
        /// empty when the command has none.
        std::function<std::string(int commandId)> commandScript;
    };

    /// The installed hooks; members left empty fall back to the defaults.
    Hooks& Get();

    /// The script of a numbered command; empty without a command object.
    std::string CommandScript(int commandId);

    /// Kinematics registry helpers used by the settings record.
    std::vector<KinematicsInfo> KinematicsList();
    int KinematicsIdByName(const std::string& name, int fallback);
    std::string KinematicsNameById(int id);
}
