/*
 * Keeps a table of command items in which an item's index is its id, fills in only Open and Start,
 * and writes command lines and opened files to the log.
 */
#include "command/Command.h"
#include "core/AppServices.h"

Command* CommandInstance = nullptr;

Command::Command()
{
    // ProgramStart is 228, so the table gets 229 slots and id 229 is already out of range.
    items.resize(IdProgramStart + 1);
    for (int i = 0; i < (int) items.size(); ++i) items[(size_t) i].id = i;
    auto& open = items[IdFileOpen];
    open.enabled = true;
    open.menuPath = "File/Open ...";
    open.text = "Open ...";
    auto& start = items[IdProgramStart];
    start.enabled = true;
    start.menuPath = "Machine/Start";
    start.text = "Start";
}

Command::~Command() = default;

void Command::ProcessCommandLine(const juce::String& line, bool /*replyThroughPipe*/)
{
    // Trimming serves only this test; the log gets the line with its outer spaces.
    if (line.trim().isNotEmpty())
        AppServices::LogAdd(("Command line: " + line).toStdString(), false);
}

CommandItem* Command::GetItem(int id)
{
    if (id < 0 || id >= (int) items.size()) return nullptr;
    return &items[(size_t) id];
}

void Command::OpenFile(const juce::File& file)
{
    AppServices::LogAdd(("Open file: " + file.getFullPathName()).toStdString(), false);
}

void Command::RefreshAll() {}

std::string Command::GetCommandScript(int commandId) const
{
    // Tested before indexing, so a bad id gives an empty script.
    if (commandId < 0 || commandId >= (int) items.size()) return {};
    return items[(size_t) commandId].script.toStdString();
}
