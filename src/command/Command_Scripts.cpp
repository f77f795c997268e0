// The script files of the machine commands and their built-in defaults.
#include "command/Command.h"
#include "command/DefaultScripts.h"
#include "command/ScriptFiles.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The two settings are joined as they stand, so the separator has to be part of one of them. A
// path that is not absolute gives an empty File, which the script methods below take as having no
// profile.
juce::File Command::GetProfileFolder()
{
    const juce::String path = juce::String(SettingsDataInstance.profilesFolder) + juce::String(SettingsDataInstance.profileName);
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

juce::File Command::GetScriptFile(const CommandItem* item) const
{
    if (item == nullptr) return {};
    const juce::File profile = GetProfileFolder();
    // Without a profile there is no "Scripts" folder to read or write.
    if (profile == juce::File()) return {};
    return ScriptFiles::FileOf(profile, item->path);
}

// Only the text is handed on and the read state is dropped, so a caller that must tell an
// unreadable file apart asks ScriptFiles::Read itself, as FindScript does.
juce::String Command::ReadScriptFile(const juce::File& file)
{
    if (file == juce::File()) return {};
    return ScriptFiles::Read(file).text;
}

juce::String Command::GetScriptText(const CommandItem* item) const
{
    if (item == nullptr) return {};
    return ReadScriptFile(GetScriptFile(item));
}

bool Command::WriteScriptFile(const juce::File& file, const juce::String& text, bool overwrite)
{
    if (file == juce::File()) return false;
    juce::String error;
    if (ScriptFiles::Write(file, text, overwrite, &error)) return true;
    AppServices::LogAdd(("Script file not written: " + error).toStdString(), false);
    return false;
}

bool Command::SaveScriptText(const CommandItem* item, const juce::String& text, bool overwrite) const
{
    if (item == nullptr) return false;
    return WriteScriptFile(GetScriptFile(item), text, overwrite);
}

// The text is returned even when saving it fails; WriteScriptFile then only logs the error. An id
// without a default gives an empty string and writes nothing.
juce::String Command::GetDefaultScript(const CommandItem* item, bool overwrite) const
{
    if (item == nullptr) return {};
    const juce::String text = juce::String::fromUTF8(DefaultScripts::TextOf(item->id).c_str());
    if (text.isNotEmpty()) SaveScriptText(item, text, overwrite);
    return text;
}

// False means that the script file could not be read, with the reason in error. True may still
// come with an empty text: for a null item, or when neither the file nor the defaults hold
// anything.
bool Command::FindScript(const CommandItem* item, juce::String& text, juce::String& error) const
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
            return false;
        }
        text = read.text;
    }
    // Overwriting is allowed because the file may exist with nothing in it. Without a profile the
    // default is still returned, just not saved.
    if (text.isEmpty()) text = GetDefaultScript(item, true);
    return true;
}

// True means the file was handed to the system to be opened, so the caller must not run it as
// well; RunUserDefined relies on this.
bool Command::OpenScriptFileIfRequested(const juce::File& file)
{
    const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiersRealtime();
    if (!keys.isCtrlDown() || !keys.isAltDown() || !file.existsAsFile()) return false;
    juce::Process::openDocument("file:" + file.getFullPathName(), {});
    return true;
}

bool Command::OpenItemScriptIfRequested(const CommandItem* item) const
{
    if (item == nullptr) return false;
    return OpenScriptFileIfRequested(GetScriptFile(item));
}

std::string Command::GetCommandScript(int commandId) const
{
    return GetScriptText(GetItem(commandId)).toStdString();
}
