// The user's own commands: up to 100 G-code files "Scripts/UD<n>.gcode" in
// the profile, each an entry of "Machine/User Defined", named by a header
// line "(name,<name>,<mode>)" and either run as a script or loaded as the
// program. Built-in templates fill free slots so a new profile has examples.
#include "command/Command.h"
#include "command/CommandInstances.h"
#include "command/ScriptFiles.h"
#include "command/UserDefinedTemplates.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Slot 0 is command 1020 and file UD1.gcode, so slot 4 is command 1024 and UD5.gcode. Ids count
// from the slot, file names from the slot plus one.
constexpr int firstUserId = 1020;

juce::String Tr(const char* text)
{
    return TranslationTableInstance != nullptr ? TranslationTableInstance->Translate(text) : juce::String(text);
}

// The box is asynchronous: this returns at once, and RunUserDefined goes on to refresh the
// commands while the message is still open.
void ShowError(const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Error in G-Code"), text,
                                           Tr("OK"));
}
}

juce::File Command::GetUserDefinedFile(int slot)
{
    const juce::File profile = GetProfileFolder();
    if (profile == juce::File() || slot < 0 || slot >= userDefinedSlots) return {};
    return profile.getChildFile("Scripts").getChildFile("UD" + juce::String(slot + 1) + ".gcode");
}

// "(name,Probe Z,1)" loses its first six characters and the closing bracket, then splits into the
// name "Probe Z" and mode 1. "(name,Park)" has no second part and gets mode 0. Commas inside
// double quotes do not split. For any other line the result is false, and name and mode stay
// untouched.
bool Command::ParseUserDefinedHeader(const juce::String& line, juce::String& name, int& mode)
{
    if (!line.startsWithIgnoreCase("(name,")) return false;
    juce::String rest = line.substring(6);
    while (rest.endsWithChar(')')) rest = rest.dropLastCharacters(1);
    juce::StringArray tokens;
    tokens.addTokens(rest, ",", "\"");
    if (tokens.size() >= 2)
    {
        name = tokens[0];
        mode = tokens[1].trimStart().getIntValue();
    }
    else
    {
        name = rest;
        mode = 0;
    }
    return true;
}

// Adds an entry without looking for an older one of the same slot, so the list must not hold that
// slot yet; ReloadUserDefined empties it first.
bool Command::LoadUserDefined(int slot)
{
    const juce::File file = GetUserDefinedFile(slot);
    if (file == juce::File()) return false;
    const ScriptFiles::ReadResult read = ScriptFiles::Read(file);
    if (read.state == ScriptFiles::ReadState::Unreadable)
    {
        // The user's own file: say so rather than let the command vanish from
        // the menu without a word.
        AppServices::LogAdd(("User command file cannot be read: " + file.getFullPathName()).toStdString(), true);
        return false;
    }
    if (read.text.isEmpty()) return false;

    auto entry = std::make_unique<UserDefinedScript>();
    entry->slot = slot;
    juce::StringArray lines;
    lines.addLines(read.text);
    for (const juce::String& raw : lines)
    {
        const juce::String line = raw.trim();
        if (line.isEmpty() || line.startsWithChar(';')) continue;
        // Headers count only at the top of the file: blank lines and ';' comments are skipped, and
        // the first other line ends the search. If several headers follow each other, the last one
        // wins.
        if (!ParseUserDefinedHeader(line, entry->name, entry->mode)) break;
    }
    if (entry->name.isEmpty()) entry->name = "User Defined " + juce::String(slot + 1);
    // The asterisk in the menu marks the entries with mode 0, which run as a script instead of
    // being loaded as the program.
    SetItemText(firstUserId + slot, entry->mode == 0 ? "*" + entry->name : entry->name);
    userDefined.push_back(std::move(entry));
    return true;
}

bool Command::AddUserDefinedTemplate(const juce::String& text)
{
    for (int slot = 0; slot < userDefinedSlots; ++slot)
    {
        const juce::File file = GetUserDefinedFile(slot);
        if (file == juce::File()) return false;
        // An empty file still holds its slot: it is the user's.
        if (file.exists()) continue;
        // Overwriting stays off, and a failed write ends the search instead of trying the next
        // slot.
        if (!WriteScriptFile(file, text, false)) return false;
        LoadUserDefined(slot);
        return true;
    }
    return false;
}

// The files are loaded before the templates, so that each template can be compared by name with
// what the profile already has. A template whose file was deleted, or whose header name was
// changed, is therefore added again on the next reload if a slot is free.
void Command::ReloadUserDefined()
{
    while (!userDefined.empty()) userDefined.pop_back();
    userDefined.shrink_to_fit();
    for (int slot = 0; slot < userDefinedSlots; ++slot) LoadUserDefined(slot);
    for (const UserDefinedTemplates::Template& t : UserDefinedTemplates::templates)
    {
        bool present = false;
        for (const auto& entry : userDefined) present = present || entry->name == t.name;
        if (!present) AddUserDefinedTemplate(juce::String::fromUTF8(t.text));
    }
}

void Command::RunUserDefined(int slot)
{
    const CommandItem* item = GetItem(firstUserId + slot);
    const UserDefinedScript* entry = nullptr;
    for (const auto& e : userDefined)
        if (e->slot == slot) entry = e.get();
    const bool blocked = MainWindowControlInstance != nullptr && MainWindowControlInstance->IsUserInterfaceBlocked();
    const juce::File file = GetUserDefinedFile(slot);
    // OpenScriptFileIfRequested must stay last: it opens the file as a side effect, which may
    // happen only once every other test has passed. When it returns true, nothing is run or
    // loaded.
    if (slot >= 0 && slot < userDefinedSlots && item != nullptr && item->enabled && !blocked && entry != nullptr
        && !OpenScriptFileIfRequested(file))
    {
        const ScriptFiles::ReadResult read = ScriptFiles::Read(file);
        if (read.state != ScriptFiles::ReadState::Read)
        {
            // Gone or unreadable since the last reload: neither run nothing
            // in silence nor load an empty program over the user's.
            ShowError("The file " + file.getFullPathName() + " cannot be read.");
        }
        else if (entry->mode == 1 || juce::ModifierKeys::getCurrentModifiersRealtime().isCtrlDown())
        {
            // Holding Ctrl loads a mode 0 script as the program too. While the machine is busy the
            // request is dropped without a message.
            if (!IsMachineBusy()) LoadProgramText(read.text);
        }
        else if (MotionEngineInstance != nullptr && MotionEngineInstance->CanRunCode()
                 && !MotionEngineInstance->RunCode(read.text, &Command::MotionEngineDone))
        {
            // Reached only when CanRunCode allowed the run and RunCode then refused the text; an
            // engine that cannot run code now shows no error.
            juce::String text;
            if (Interpreter::InterpreterInstance != nullptr) text = Interpreter::InterpreterInstance->GetErrorText();
            ShowError(text.isNotEmpty() ? text : juce::String("Unknown error!"));
        }
    }
    RefreshAll();
}
