#pragma once
// The command object. This is the start-up version: it knows the commands the
// application core needs ("File/Open ..." and the program start), logs the
// external command lines it is given and opens files by logging them. The
// command table, dispatcher and pipe protocol replace it.
//
// Threads: created and used on the message thread; ProcessCommandLine may be
// called from the command thread later, so it only logs.
#include "command/CommandInstances.h"
#include "interpreter/InterpreterInstances.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

struct CommandItem
{
    int id = 0;
    bool enabled = false;
    juce::String text;      // translated display text
    juce::String menuPath;  // untranslated menu path
    juce::String script;    // G-code script text; empty when none
};

class Command final : public CommandScripts
{
public:
    Command();
    ~Command() override;

    /// Runs the keywords of one external command line; unknown words are ignored.
    void ProcessCommandLine(const juce::String& line, bool replyThroughPipe);
    /// The command's record, or null when the id is not below the number of commands.
    CommandItem* GetItem(int id);
    /// Opens a file by its type. Message thread only.
    void OpenFile(const juce::File& file);
    /// Recomputes enabled and ticked states.
    void RefreshAll();
    /// The interpreter's view of the scripts: command `commandId`'s script in
    /// UTF-8, empty when it has none or there is no such command.
    std::string GetCommandScript(int commandId) const override;

    int GetCount() const { return (int) items.size(); }

    enum Ids { IdFileOpen = 3, IdProgramStart = 228 };

private:
    std::vector<CommandItem> items;
};
