// The dispatcher from a command id to its handler, the lookups that keys and
// the MDI line use, and the two exported functions of the command object.
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandExports.h"
#include "command/controller/ControllerHandlers.h"
#include "command/file/BackupHandlers.h"
#include "command/file/ExportHandlers.h"
#include "command/file/FileHandlers.h"
#include "command/file/LanguageHandlers.h"
#include "command/file/RecentFiles.h"
#include "command/file/SettingsHandlers.h"
#include "command/help/HelpHandlers.h"
#include "command/jog/JogHandlers.h"
#include "command/machine/CameraHandlers.h"
#include "command/machine/CoordDialogHandlers.h"
#include "command/machine/MachineHandlers.h"
#include "command/pipe/PipeHandlers.h"
#include "command/program/ProgramHandlers.h"
#include "command/scripts/ScriptHandlers.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "command/view/ViewHandlers.h"

// Creates the handler table first, then the role objects that enter their handlers in it.
// ExecuteCommand uses the table without a null test, so this must run before the first command.
void Command::BuildHandlers()
{
    handlers = std::make_unique<CommandHandlerTable>(GetCount());
    CommandHandlerTable& t = *handlers;
    // File, import, export, languages, settings files and the profile
    // backup (command/file).
    files = std::make_unique<FileHandlers>(*this);
    files->AddHandlers(t);
    exports = std::make_unique<ExportHandlers>(*this);
    exports->AddHandlers(t);
    // Takes a reference to *files, so the file handlers must be created before this line.
    recent = std::make_unique<RecentFiles>(*this, *files);
    recent->AddHandlers(t);
    languages = std::make_unique<LanguageHandlers>(*this);
    languages->AddHandlers(t);
    settings = std::make_unique<SettingsHandlers>(*this);
    settings->AddHandlers(t);
    backup = std::make_unique<BackupHandlers>();
    backup->AddHandlers(t);

    // Help (command/help).
    HelpHandlers::AddHandlers(t);

    program = std::make_unique<ProgramHandlers>(*this);
    program->AddHandlers(t);
    view = std::make_unique<ViewHandlers>(*this);
    view->AddHandlers(t);
    machine = std::make_unique<MachineHandlers>(*this);
    machine->AddHandlers(t);
    coordDialogs = std::make_unique<CoordDialogHandlers>(*this);
    coordDialogs->AddHandlers(t);
    camera = std::make_unique<CameraHandlers>();
    camera->AddHandlers(t);
    scripts = std::make_unique<ScriptHandlers>(*this);
    scripts->AddHandlers(t);
    userDefined = std::make_unique<UserDefinedHandlers>(*this);
    userDefined->AddHandlers(t);
    JogHandlers::AddHandlers(t);
    ControllerHandlers::AddHandlers(t);
    // The pipe's lines run through the roles above; it has no menu rows.
    pipe = std::make_unique<PipeHandlers>(*this);
}

// Returns 1 when a handler was found, whatever came of it, and 0 otherwise. The item's enabled
// flag is not tested here; that is left to the caller.
int Command::ExecuteCommand(int id, const void* value, int state)
{
    const CommandHandlerTable::Handler* handler = handlers->Find(id);
    if (handler != nullptr) (*handler)(CommandCall { id, value, state });
    // Called after the handler has returned, and also for ids that have no handler.
    if (executeHook != nullptr) executeHook(id);
    return handler != nullptr ? 1 : 0;
}

// Changes the shown text only; the path, and so the key binding, stays. Returns null for an
// unknown id.
CommandItem* Command::SetItemText(int id, const juce::String& text)
{
    CommandItem* item = GetItem(id);
    if (item != nullptr) item->displayText = text;
    return item;
}

juce::String Command::GetItemFullText(int id, const juce::String& separator) const
{
    const CommandItem* item = GetItem(id);
    if (item == nullptr) return {};
    juce::String text = item->displayText;
    // Bounded by the table size, so a parent loop in the table cannot hang us.
    int guard = GetCount();
    // Puts each parent's text in front until a parent id of 0. With "/" as separator,
    // PanelPosition gives "Panel/Position"; "View" is absent because PanelMenu has parent 0.
    for (const CommandItem* up = GetItem(item->parentId); item->parentId != 0 && up != nullptr && guard-- > 0;
         item = up, up = GetItem(up->parentId))
        text = up->displayText + separator + text;
    return text;
}

// Searches only the shortcut list, so an item missing from it gives 0 even if its keyCode is set.
int64_t Command::GetKeyForCommand(int id) const
{
    for (const CommandItem* item : shortcuts)
        if (item->id == id) return item->keyCode;
    return 0;
}

int Command::FindByKey(int64_t key) const
{
    // Without this test, key 0 would match the first listed item that has no key.
    if (key == 0) return 0;
    // Compares all 64 bits, modifiers included; of two equal bindings the first in the list wins.
    for (const CommandItem* item : shortcuts)
        if (item->keyCode == key) return item->id;
    return 0;
}

// The whole line must match, including upper and lower case. Returns 0 when nothing does.
int Command::FindByMDIText(const juce::String& text) const
{
    if (text.isEmpty()) return 0;
    for (const CommandItem* item : shortcuts)
        if (item->mdiText.isNotEmpty() && item->mdiText == text) return item->id;
    return 0;
}

// Without a command object the hook is dropped, not kept for later, so register after the object
// exists.
void cmd_RegisterCallback(void (*hook)(int))
{
    if (CommandInstance != nullptr) CommandInstance->SetExecuteHook(hook);
}

// Does nothing while there is no command object.
void cmd_Refresh()
{
    if (CommandInstance != nullptr) CommandInstance->RefreshASync();
}
