/*
 * Passes each call on to the global dispatcher or main form, testing the pointer every time and
 * keeping no state of its own.
 */
#include "gui/MainFormCommands.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "gui/MainForm.h"

int MainFormCommands::FindByMDIText(const juce::String& text)
{
    return CommandInstance != nullptr ? CommandInstance->FindByMDIText(text) : 0;
}

bool MainFormCommands::RefreshStates(int id)
{
    if (CommandInstance == nullptr) return false;
    // Comes before the read of `enabled` below, which could otherwise be out of date.
    CommandInstance->RefreshStates(id, id);
    const CommandItem* item = CommandInstance->GetItem(id);
    // An id without an item counts as disabled.
    return item != nullptr && item->enabled;
}

void MainFormCommands::ExecuteCommand(int id)
{
    if (CommandInstance != nullptr) CommandInstance->ExecuteCommand(id);
}

void MainFormCommands::RefreshAll()
{
    if (CommandInstance != nullptr) CommandInstance->RefreshAll();
}

void MainFormCommands::ApplySettings()
{
    // Needs only the form, so it works without a dispatcher too.
    if (MainFormInstance != nullptr) MainFormInstance->ApplySettings();
}
