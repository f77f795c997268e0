#pragma once
// The user's own commands: up to 100 G-code files "Scripts/UD<n>.gcode" in
// the profile, each an entry of "Machine/User Defined", named by a header
// line "(name,<name>,<mode>)" and either run as a script or loaded as the
// program. Built-in templates fill free slots so a new profile has examples.
// The command object gives them its items, the program and its refresh.
// Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class Command;

/// An entry of the user-defined script list ("Machine/User Defined").
struct UserDefinedScript
{
    int slot = 0;        ///< 0..99: file "Scripts/UD<slot+1>.gcode", command 1020 + slot
    juce::String name;
    int mode = 0;        ///< 1: loaded as the program; anything else: run as a script
};

class UserDefinedHandlers
{
public:
    explicit UserDefinedHandlers(Command& command) : command(command) {}
    ~UserDefinedHandlers();
    /// The rows of the user-defined entries and "Reload".
    void AddHandlers(CommandHandlerTable& table);

    static constexpr int slots = 100;
    /// The slot's file in the profile's "Scripts" folder; a default File
    /// without a profile or for a slot outside 0..99.
    static juce::File FileOf(int slot);
    /// Rebuilds the list from the slots' files, then adds each built-in
    /// template no entry is named after. A file that exists but cannot be
    /// read gets no entry and is logged.
    void Reload();
    /// Reads the slot's file and appends its entry; false when it gave none
    /// (missing, empty or unreadable).
    bool Load(int slot);
    /// Writes `text` into the first slot without a file and loads it; false
    /// when every slot is taken or the write failed.
    bool AddTemplate(const juce::String& text);
    /// Command 1020 + slot: runs the slot's file as a script, or loads it as
    /// the program (mode 1 or Ctrl held); ends with RefreshAll.
    void Run(int slot);
    /// Reads the name and mode of a header line "(name,...)"; false for
    /// other lines. `line` is trimmed.
    static bool ParseHeader(const juce::String& line, juce::String& name, int& mode);
    int Count() const { return (int) entries.size(); }
    /// Null when `index` is outside the list.
    UserDefinedScript* Get(int index) const;

private:
    Command& command;
    std::vector<std::unique_ptr<UserDefinedScript>> entries;
};
