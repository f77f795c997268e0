#pragma once
// "File/Backup Profile ...": the profile and the loaded program in one zip
// file, for diagnosis and for moving a profile to another computer.
// Message thread.
#include "command/dispatch/CommandHandlerTable.h"
#include <juce_core/juce_core.h>

class BackupHandlers
{
public:
    /// The row of "File/Backup Profile ...".
    void AddHandlers(CommandHandlerTable& table);

    /// Asks for a zip file and writes the backup behind the busy overlay; a
    /// failure is shown and leaves no partial file.
    void BackupProfile();
    /// Writes the backup of the current profile, program file and program
    /// text to `target` (".zip" appended to a name without "."). False with
    /// `error` set when it could not be written.
    bool BackupProfileTo(const juce::File& target, juce::String& error);
};
