// The user's own commands: up to 100 G-code files "Scripts/UD<n>.gcode" in
// the profile, each an entry of "Machine/User Defined", named by a header
// line "(name,<name>,<mode>)" and either run as a script or loaded as the
// program. Built-in templates fill free slots so a new profile has examples.
#include "command/scripts/UserDefinedHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/scripts/ItemScripts.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/ProgramFiles.h"
#include "command/file/UnsavedProgram.h"
#include "command/scripts/ScriptFiles.h"
#include "command/scripts/UserDefinedTemplates.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

using Translation::Tr;

namespace
{

// The box is asynchronous: this returns at once, so Run goes on to its refresh while the message
// is still showing.
void ShowError(const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Error in G-Code"), text,
                                           Tr("OK"));
}
}

UserDefinedHandlers::~UserDefinedHandlers()
{
    while (!entries.empty()) entries.pop_back();
}

void UserDefinedHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    // Ids and slots run in parallel, so the distance from the first id is the slot: the first id
    // runs slot 0, which is file UD1.gcode.
    t.Add(C::UserDefinedFirst, C::UserDefinedLast, [this](const CommandCall& c) { Run(c.id - C::UserDefinedFirst); });
    t.Add(C::UserDefinedReload, [this](const CommandCall&) { Reload(); });
}

juce::File UserDefinedHandlers::FileOf(int slot)
{
    const juce::File profile = Command::GetProfileFolder();
    // Callers recognise "no file" by comparing with a default File. File names count from 1, so
    // slot 99 is UD100.gcode.
    if (profile == juce::File() || slot < 0 || slot >= slots) return {};
    return profile.getChildFile("Scripts").getChildFile("UD" + juce::String(slot + 1) + ".gcode");
}

bool UserDefinedHandlers::ParseHeader(const juce::String& line, juce::String& name, int& mode)
{
    // "(name,Probe Z,1)" loses its six-character prefix and the closing bracket, leaving "Probe
    // Z,1", which splits into the name "Probe Z" and mode 1. "(name,Park)" has no second comma and
    // takes the other branch: name "Park", mode 0.
    if (!line.startsWithIgnoreCase("(name,")) return false;
    juce::String rest = line.substring(6);
    while (rest.endsWithChar(')')) rest = rest.dropLastCharacters(1);
    juce::StringArray tokens;
    tokens.addTokens(rest, ",", "\"");
    if (tokens.size() >= 2)
    {
        name = tokens[0];
        // Text that is not a number gives 0, so such an entry is run as a script.
        mode = tokens[1].trimStart().getIntValue();
    }
    else
    {
        name = rest;
        mode = 0;
    }
    return true;
}

bool UserDefinedHandlers::Load(int slot)
{
    const juce::File file = FileOf(slot);
    if (file == juce::File()) return false;
    const ScriptFiles::ReadResult read = ScriptFiles::Read(file);
    if (read.state == ScriptFiles::ReadState::Unreadable)
    {
        // The user's own file: say so rather than let the command vanish from
        // the menu without a word.
        AppServices::LogAdd(("User command file cannot be read: " + file.getFullPathName()
                             + (read.why.isEmpty() ? juce::String() : " (" + read.why + ")")).toStdString(), true);
        return false;
    }
    // Leaves without a log line, unlike the unreadable case above: an unused slot is normal.
    if (read.text.isEmpty()) return false;

    auto entry = std::make_unique<UserDefinedScript>();
    entry->slot = slot;
    juce::StringArray lines;
    lines.addLines(read.text);
    for (const juce::String& raw : lines)
    {
        const juce::String line = raw.trim();
        if (line.isEmpty() || line.startsWithChar(';')) continue;
        // The header must stand before the first line of real code; only blank lines and ";"
        // comments may precede it. Of several name lines in a row the last one wins.
        if (!ParseHeader(line, entry->name, entry->mode)) break;
    }
    if (entry->name.isEmpty()) entry->name = "User Defined " + juce::String(slot + 1);
    // The star marks mode 0 in the menu text only. The entry keeps the plain name, which Reload
    // compares with the template names.
    command.SetItemText(CommandId::UserDefinedFirst + slot, entry->mode == 0 ? "*" + entry->name : entry->name);
    entries.push_back(std::move(entry));
    return true;
}

bool UserDefinedHandlers::AddTemplate(const juce::String& text)
{
    for (int slot = 0; slot < slots; ++slot)
    {
        const juce::File file = FileOf(slot);
        // Without a profile no slot has a file, so trying the remaining ones is pointless.
        if (file == juce::File()) return false;
        // An empty file still holds its slot: it is the user's.
        if (file.exists()) continue;
        if (!ItemScripts::WriteScriptFile(file, text, false)) return false;
        Load(slot);
        return true;
    }
    return false;
}

// Destroys every entry, so a pointer obtained from Get must not be kept across a reload. The
// user's files are loaded before the templates, because the names found there decide which
// templates are still needed.
void UserDefinedHandlers::Reload()
{
    while (!entries.empty()) entries.pop_back();
    entries.shrink_to_fit();
    for (int slot = 0; slot < slots; ++slot) Load(slot);
    for (const UserDefinedTemplates::Template& t : UserDefinedTemplates::templates)
    {
        bool present = false;
        // The match is on the exact name: a template whose file was deleted or given another name
        // is written again into the next free slot.
        for (const auto& entry : entries) present = present || entry->name == t.name;
        if (!present) AddTemplate(juce::String::fromUTF8(t.text));
    }
}

void UserDefinedHandlers::Run(int slot)
{
    const CommandItem* item = command.GetItem(CommandId::UserDefinedFirst + slot);
    const UserDefinedScript* entry = nullptr;
    // List position is not the slot: with UD1 and UD3 present, a template written to UD2 is
    // appended last, giving slots 0, 2, 1.
    for (const auto& e : entries)
        if (e->slot == slot) entry = e.get();
    const bool blocked = MainWindowControlInstance != nullptr && MainWindowControlInstance->IsUserInterfaceBlocked();
    const juce::File file = FileOf(slot);
    // The request to open the script file is tested last, because it acts as well as answers: a
    // blocked or disabled command must not get that far.
    if (slot >= 0 && slot < slots && item != nullptr && item->enabled && !blocked && entry != nullptr
        && !ItemScripts::OpenScriptFileIfRequested(file))
    {
        // The text is read afresh, so edits to the G-code count at once, while name and mode stay
        // as of the last reload.
        const ScriptFiles::ReadResult read = ScriptFiles::Read(file);
        if (read.state != ScriptFiles::ReadState::Read)
        {
            // Gone or unreadable since the last reload: neither run nothing
            // in silence nor load an empty program over the user's.
            ShowError("The file " + file.getFullPathName() + " cannot be read.");
        }
        else if (entry->mode == 1 || juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown())
        {
            if (!Command::IsMachineBusy())
            {
                // The lambda owns a copy of the text, as it may be called after this function has
                // returned. It tests for a busy machine again, since a run may have started while
                // the question was open.
                const juce::String text = read.text;
                UnsavedProgram::AskBeforeReplacing(Translation::Tr("Loading") + " " + file.getFileName(), [text] {
                    if (!Command::IsMachineBusy()) ProgramFiles::LoadProgramText(text);
                });
            }
        }
        else if (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode()
                 && !MotionEngineInstance->RunCode(read.text, &Command::MotionEngineDone))
        {
            // Reached only when RunCode itself refused the script; the interpreter's message is
            // preferred if it has one.
            juce::String text;
            if (Interpreter::InterpreterInstance != nullptr) text = Interpreter::InterpreterInstance->GetErrorText();
            ShowError(text.isNotEmpty() ? text : juce::String("Unknown error!"));
        }
    }
    command.RefreshAll();
}

UserDefinedScript* UserDefinedHandlers::Get(int index) const
{
    // `index` is a position in the list, not a slot number.
    if (index < 0 || index >= (int) entries.size()) return nullptr;
    return entries[(size_t) index].get();
}
