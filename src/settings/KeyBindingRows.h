#pragma once
// The binding rows of the settings dialog: built from the command table when
// the dialog opens, edited by the shortcuts page, written to the profile's
// "Keys.txt" and back into the command table on OK.
//
// Contract of Write: the file is written to a temporary file beside it and
// renamed into place, so a failed write leaves the old "Keys.txt" and the
// command table's bindings exactly as they were (false, with the reason in
// `error`). A field flagged duplicate is left out of its row, and only that
// field: the row's other bindings are kept.
//
// Threads: message thread only.
#include "settings/KeyBindingRow.h"
#include "settings/SettingsInstances.h"
#include <vector>

class KeyBindingRows
{
public:
    /// Rows for commands 1..1199 of `table` (none without a table), leaving
    /// out the groups that never take a binding, hidden commands and unnamed
    /// user-defined commands.
    void Build(const CommandBindingTable* table);

    int GetCount() const { return (int) rows.size(); }
    /// Null outside 0 .. count - 1.
    KeyBindingRow* Get(int index);

    /// The text of "Keys.txt" for the rows (UTF-8, one line per bound row).
    std::string FormatFile() const;
    /// Writes `keysFile` and, when that succeeded, gives `table` (may be null)
    /// the rows' bindings and has it rebuild what depends on them.
    bool Write(const juce::File& keysFile, CommandBindingTable* table, juce::String& error) const;

    /// Whether command `id` is of a group that never gets a row.
    static bool IsExcludedId(int id);
    /// "Keys.txt" in the live settings' profile folder.
    static juce::File KeysFileOfProfile();

private:
    void ApplyToTable(CommandBindingTable& table) const;
    std::vector<KeyBindingRow> rows;
};
