/*
 * Builds the command items, indexed by id, and derives from them what menus and shortcuts show.
 * The constructors chain: a Setup yields the key bindings, the bindings go into the items,
 * BuildHandlers follows once every item is in place, and only then are the script files written
 * and the pipe opened. `items` owns the item objects, while the shortcut list holds plain pointers
 * to them. The shared `alive` cell tells a posted refresh whether the object still exists.
 */
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandTable.h"
#include "command/machine/CameraHandlers.h"
#include "command/machine/CoordDialogHandlers.h"
#include "command/machine/MachineHandlers.h"
#include "command/file/ExportHandlers.h"
#include "command/file/FileHandlers.h"
#include "command/file/LanguageHandlers.h"
#include "command/file/BackupHandlers.h"
#include "command/file/RecentFiles.h"
#include "command/file/SettingsHandlers.h"
#include "command/pipe/CommandPipe.h"
#include "command/pipe/PipeHandlers.h"
#include "command/program/ProgramHandlers.h"
#include "command/scripts/ItemScripts.h"
#include "command/scripts/ScriptHandlers.h"
#include "command/scripts/UserDefinedHandlers.h"
#include "command/view/ViewHandlers.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TextUtil.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>

Command* CommandInstance = nullptr;
MainWindowControl* MainWindowControlInstance = nullptr;
SystemReportSource* SystemReportSourceInstance = nullptr;
ViewCameraControl* ViewCameraControlInstance = nullptr;
GCodePanelControl* GCodePanelControlInstance = nullptr;

Command::Command(const KeyMap& keys) : alive(std::make_shared<Command*>(this))
{
    items.reserve((size_t) CommandTable::Count);
    for (int id = 0; id < CommandTable::Count; ++id)
    {
        items.push_back(CreateItem(id, RecentFilesList, TranslationTableInstance));
        CommandItem* item = items.back().get();
        // A hidden entry takes its path without the first character as its text and skips the
        // rest: no binding, no translation, no place in the shortcut list.
        if (item->IsHidden())
        {
            item->displayText = item->path.substring(1);
            continue;
        }
        const auto found = keys.find(item->path);
        if (found != keys.end())
        {
            item->keyCode = found->second.keyCode;
            item->mdiText = found->second.mdiText;
            item->inputPin = found->second.inputPin;
        }
        if (item->keyCode != 0 || item->mdiText.isNotEmpty()) shortcuts.push_back(item);
        UpdateItemText(item);
    }
    BuildHandlers();
}

namespace
{
// Loads the bindings within the initializer list below, because the constructor delegated to needs
// them before it builds the items.
Command::KeyMap KeysOf(const Command::Setup& setup)
{
    Command::KeyMap map;
    Command::LoadKeys(setup.profileFolder, map);
    return map;
}
}

Command::Setup Command::ApplicationSetup()
{
    return { GetProfileFolder(), CommandPipe::DefaultFolder() };
}

Command::Command() : Command(ApplicationSetup()) {}

Command::Command(const Setup& setup) : Command(KeysOf(setup))
{
    // Set before the loop, since the scripts are written into this profile; `false` keeps a script
    // file that already exists.
    profile = setup.profileFolder;
    for (int n = 2; n <= 6; ++n)
        WriteDefaultMCodeScript(n, false);
    // Opened last, so that a line arriving at once finds items and handlers in place.
    pipe->Open(setup.pipeFolder);
}

Command::~Command()
{
    // The command thread goes first: its lines reach the items.
    pipe->StopPipe();
    *alive = nullptr;
    items.clear();
    shortcuts.clear();
}

std::unique_ptr<CommandItem> Command::CreateItem(int id, const juce::StringArray& recentFiles,
                                                 const TranslationTable* languages)
{
    auto item = std::make_unique<CommandItem>();
    item->id = id;
    const CommandTable::Place place = CommandTable::PathOf(id, recentFiles, languages);
    item->path = place.path;
    item->parentId = place.parentId;
    // For a language entry this tick is replaced below when there is a translation table:
    // LanguageFirst + 2 is ticked just when InUse returns 2.
    item->ticked = CommandTable::InitialTick(id, SettingsDataInstance);
    // The language menu ticks the language in use, as the other switches do.
    if (id >= CommandId::LanguageFirst && id <= CommandId::LanguageLast && languages != nullptr)
        item->ticked = id - CommandId::LanguageFirst
                       == LanguageHandlers::InUse(*languages, juce::String(SettingsDataInstance.lang));
    return item;
}

CommandItem* Command::GetItem(int id) const
{
    if (id < 0 || id >= (int) items.size()) return nullptr;
    return items[(size_t) id].get();
}

void Command::UpdateItemText(CommandItem* item)
{
    if (item == nullptr || item->IsHidden()) return;
    // The translation key has no leading "@" or "/": "@@Machine/Spindle" is looked up as
    // "Machine/Spindle" and shown as "Spindle", at depth 2. An empty translation keeps the
    // previous display text.
    const juce::String key = item->path.trimCharactersAtStart("@/");
    const juce::String translated = Translation::Tr(key);
    if (translated.isNotEmpty()) item->displayText = translated;
    // Translations cover whole paths; the menu shows only their last segment.
    item->displayText = item->displayText.fromLastOccurrenceOf("/", false, false);
    int depth = 0;
    while (depth < item->path.length() && item->path[depth] == '@') ++depth;
    item->depth = depth;
    juce::String shortcut;
    if (item->keyCode != 0) shortcut = juce::String::fromUTF8(TextUtil::KeyPressToText(item->keyCode).c_str());
    // Key text "F5" with MDI text "G28" gives "F5   /G28"; without a key it is just "G28".
    if (item->mdiText.isNotEmpty()) shortcut += (shortcut.isNotEmpty() ? "   /" : "") + item->mdiText;
    item->shortcutText = shortcut;
}

void Command::RebuildShortcutList()
{
    shortcuts.clear();
    // Must run after bindings change, as the list is not updated by itself. Both bounds count: the
    // loop ends at the shorter of the table and LastId.
    for (int id = CommandId::FileMenu; id < (int) items.size() && id <= CommandId::LastId; ++id)
    {
        CommandItem* item = items[(size_t) id].get();
        if (item->keyCode != 0 || item->mdiText.isNotEmpty()) shortcuts.push_back(item);
    }
}

void Command::AddMenuItem(int id, juce::PopupMenu& menu, int parentId) const
{
    const CommandItem* item = GetItem(id);
    if (item == nullptr) return;
    // Parent id 0 means no parent; an unknown parent also leaves the item's own text alone.
    const CommandItem* parent = parentId != 0 ? GetItem(parentId) : nullptr;
    juce::PopupMenu::Item entry(parent != nullptr ? parent->displayText + "/" + item->displayText : item->displayText);
    entry.itemID = id;
    entry.isEnabled = item->enabled;
    entry.isTicked = item->ticked;
    entry.shortcutKeyDescription = item->shortcutText;
    menu.addItem(std::move(entry));
}

void Command::AddSubMenu(int id, juce::PopupMenu& menu, const juce::PopupMenu& subMenu, bool withId) const
{
    const CommandItem* item = GetItem(id);
    if (item == nullptr) return;
    // A result id of 0 makes the entry only open its sub-menu; another id lets the entry itself be
    // chosen.
    menu.addSubMenu(item->displayText, subMenu, item->enabled, nullptr, item->ticked, withId ? id : 0);
}

void Command::RefreshASync()
{
    // The weak pointer does not prolong the cell's life. The lock fails once the object is gone,
    // and a null cell means its destructor has begun. Destruction happens on the message thread
    // too, so it cannot come between the check and RefreshAll.
    std::weak_ptr<Command*> target = alive;
    juce::MessageManager::callAsync([target] {
        if (auto self = target.lock())
            if (*self != nullptr) (*self)->RefreshAll();
    });
}

std::string Command::GetCommandScript(int commandId) const
{
    return ItemScripts::GetScriptText(GetItem(commandId)).toStdString();
}
