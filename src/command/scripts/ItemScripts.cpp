// The script files of the machine commands and their built-in defaults.
#include "command/scripts/ItemScripts.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandItem.h"
#include "command/scripts/DefaultScripts.h"
#include "command/scripts/ScriptFiles.h"
#include "core/AppServices.h"
#include <juce_gui_basics/juce_gui_basics.h>

juce::File ItemScripts::GetScriptFile(const CommandItem* item)
{
    if (item == nullptr) return {};
    const juce::File profile = Command::GetProfileFolder();
    // Without a profile there is no "Scripts" folder to read or write.
    if (profile == juce::File()) return {};
    return ScriptFiles::FileOf(profile, item->path);
}

juce::String ItemScripts::ReadScriptFile(const juce::File& file)
{
    if (file == juce::File()) return {};
    return ScriptFiles::Read(file).text;
}

juce::String ItemScripts::GetScriptText(const CommandItem* item)
{
    if (item == nullptr) return {};
    return ReadScriptFile(GetScriptFile(item));
}

bool ItemScripts::WriteScriptFile(const juce::File& file, const juce::String& text, bool overwrite)
{
    if (file == juce::File()) return false;
    juce::String error;
    if (ScriptFiles::Write(file, text, overwrite, &error)) return true;
    AppServices::LogAdd(("Script file not written: " + error).toStdString(), false);
    return false;
}

bool ItemScripts::SaveScriptText(const CommandItem* item, const juce::String& text, bool overwrite)
{
    if (item == nullptr) return false;
    return WriteScriptFile(GetScriptFile(item), text, overwrite);
}

juce::String ItemScripts::GetDefaultScript(const CommandItem* item, bool overwrite)
{
    if (item == nullptr) return {};
    const juce::String text = juce::String::fromUTF8(DefaultScripts::TextOf(item->id).c_str());
    if (text.isNotEmpty()) SaveScriptText(item, text, overwrite);
    return text;
}

bool ItemScripts::FindScript(const CommandItem* item, juce::String& text, juce::String& error)
{
    text.clear();
    error.clear();
    if (item == nullptr) return true;
    const juce::File file = GetScriptFile(item);
    if (file != juce::File())
    {
        const ScriptFiles::ReadResult read = ScriptFiles::Read(file);
        if (read.state == ScriptFiles::ReadState::Unreadable)
        {
            // The user's own text may be in there: running the default in its
            // place, or writing over it, would lose it without a word.
            error = "The script file " + file.getFullPathName() + " cannot be read";
            if (read.why.isNotEmpty()) error << " (" << read.why << ")";
            return false;
        }
        text = read.text;
    }
    // A copy of an earlier built-in text that has since been mended is
    // replaced by the current one; the user's own texts are never touched.
    if (text.isEmpty() || DefaultScripts::IsSupersededText(item->id, text.toStdString()))
        text = GetDefaultScript(item, true);
    return true;
}

bool ItemScripts::OpenScriptFileIfRequested(const juce::File& file)
{
    const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiersRealtime();
    if (!keys.isCtrlDown() || !keys.isAltDown() || !file.existsAsFile()) return false;
    juce::Process::openDocument("file:" + file.getFullPathName(), {});
    return true;
}

bool ItemScripts::OpenItemScriptIfRequested(const CommandItem* item)
{
    if (item == nullptr) return false;
    return OpenScriptFileIfRequested(GetScriptFile(item));
}
