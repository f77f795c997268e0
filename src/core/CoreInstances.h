#pragma once
// The program-wide objects of the application core, and the pointers through
// which core code reaches the few things that live above it.
//
// Rule for every `*Instance` pointer in the program: it is declared in its
// subsystem's Instances header, defined in that subsystem, and set and cleared
// only by the start-up and shut-down sequence (the application's, in src/app,
// or a headless program's start-up through MachineStartup). Readers check for
// null: an absent object means "not there yet", never an error.
//
// Threads: the pointers are set before any worker thread runs and cleared
// after every worker has stopped; reading them needs no lock.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SettingsData;
class MySettings;
class TranslationTable;

/// The one settings record; all zero until the first Load.
extern SettingsData SettingsDataInstance;
/// The profile's settings store; created by the profile preparation and
/// deleted by SettingsData::Shutdown.
extern MySettings* MySettingsInstance;
/// The program's language table; created by the profile preparation and
/// deleted by SettingsData::Shutdown.
extern TranslationTable* TranslationTableInstance;

// ---- reached upwards: declared here, implemented by a higher layer

/// Where log and status lines go (the main form). Called from any thread; an
/// implementation posts to the message thread and returns at once.
class LogSink
{
public:
    virtual ~LogSink() = default;
    /// A line for the application log; `timed` prefixes the milliseconds since start.
    virtual void AddLogLine(const std::string& text, bool timed) = 0;
    /// A text for the status line; empty clears it.
    virtual void ShowStatusText(const std::string& text) = 0;
};

/// The kinematics registry as the settings record sees it: entry ids, names
/// and current parameter values.
class KinematicsCatalog
{
public:
    struct Param { std::string name; double value; };
    struct Entry { int id; std::string name; std::vector<Param> params; };
    virtual ~KinematicsCatalog() = default;
    /// The entries in id order.
    virtual std::vector<Entry> GetEntries() const = 0;
    /// The parameter values a new object of entry `index` (GetEntries order)
    /// starts with; empty for an index out of range.
    virtual std::vector<double> GetDefaults(size_t index) const { (void) index; return {}; }
    /// Keeps `values` as entry `index`'s parameter values (one per parameter
    /// name; extra values ignored) and hands them to an object of its class.
    virtual void AdoptParams(size_t index, const std::vector<double>& values) { (void) index; (void) values; }
};

/// The MDI line's history and the command table as the settings store keeps
/// them (the G-code panel implements it). Message thread only.
class MdiHistoryPanel
{
public:
    virtual ~MdiHistoryPanel() = default;
    virtual void ClearHistory() = 0;
    virtual int GetHistoryCount() const = 0;
    /// Line i's text and command id (0: typed G-code); false outside the history.
    virtual bool GetHistoryLine(int i, std::string& text, int& commandId) const = 0;
    /// A typed line; the panel skips one equal to the last line.
    virtual void AddHistoryLine(const std::string& text) = 0;
    /// A line that stands for command `commandId`.
    virtual void AddHistoryEntry(const std::string& text, int commandId) = 0;
    /// The display text of command `commandId`; false when there is no such command.
    virtual bool GetCommandText(int commandId, std::string& text) const = 0;
};

/// The main form's log and status lines; null: both go to standard output.
extern LogSink* LogSinkInstance;
/// The kinematics registry; null: only the trivial kinematics (id 1) exists.
extern KinematicsCatalog* KinematicsCatalogInstance;
/// The G-code panel's MDI history; null: the history is neither loaded nor saved.
extern MdiHistoryPanel* MdiHistoryPanelInstance;
