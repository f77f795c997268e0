// The profile folder, the key bindings of its "Keys.txt" and the default
// M-code script files written at start-up.
#include "command/dispatch/Command.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

juce::File Command::GetProfileFolder()
{
    return GetProfileFolder(SettingsDataInstance);
}

juce::File Command::GetProfileFolder(const SettingsData& s)
{
    // The two settings are joined as they stand, with no separator added, so profilesFolder has to
    // end with one: "C:/P/" and "Mill" give "C:/P/Mill".
    const juce::String path = juce::String(s.profilesFolder) + juce::String(s.profileName);
    // A path that is not absolute becomes an empty juce::File, which the load, save and script
    // methods below take as "no profile folder" and leave the disk alone.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void Command::LoadKeys(const juce::File& profileFolder, KeyMap& map)
{
    if (profileFolder == juce::File()) return;
    KeysFile::LoadAndReport(profileFolder.getChildFile(KeysFile::fileName), map);
}

// False means there is no profile folder or the save failed. The whole text is built in memory
// first, in the order of the items, and handed over in one call.
bool Command::SaveKeys(const juce::File& profileFolder) const
{
    if (profileFolder == juce::File()) return false;
    juce::String text;
    for (const auto& item : items)
    {
        KeyBinding binding { item->keyCode, item->mdiText, item->inputPin };
        if (KeysFile::IsWritten(binding)) text += KeysFile::LineOf(item->path, binding);
    }
    return KeysFile::Save(profileFolder.getChildFile(KeysFile::fileName), text);
}

const char* Command::DefaultMCodeScript(int n)
{
    switch (n)
    {
        case 2: return "M2";
        // The dwell depends on the parameter being above 0; at 0 the script does no more than the
        // M3 itself.
        case 3: return "M3\nO<Vantrello> if[#<_io_spindle_start> GT 0]\nG04 P#<_io_spindle_start>\nO<Vantrello> endif";
        case 4: return "M4\nO<Vantrello> if[#<_io_spindle_start> GT 0]\nG04 P#<_io_spindle_start>\nO<Vantrello> endif";
        case 5: return "M5\nO<Vantrello> if[#<_io_spindle_stop> GT 0]\nG04 P#<_io_spindle_stop>\nO<Vantrello> endif";
        case 6:
            // The spindle state has to be stored before the M5, which changes it, and is written
            // back only after the tool change.
            return "#<spindle> = #<_spindle> ;store spindle state\nM5; stop spindle\n"
                   "(msgdlg,Change tool #<_current_tool,0> to #<_selected_tool,0>)\nM6; toolchange\n"
                   "#<_spindle> = #<spindle> ;restore spindle state\n";
        default: return "";
    }
}

bool Command::WriteDefaultMCodeScript(const juce::File& profileFolder, int n, bool force)
{
    if (profileFolder == juce::File()) return false;
    const juce::File folder = profileFolder.getChildFile("Scripts");
    const juce::File file = folder.getChildFile("M" + juce::String(n) + ".gcode");
    // An existing script may hold the user's own edits, so only force replaces it. This false is
    // no error and is not logged.
    if (!force && file.exists()) return false;
    if (!folder.isDirectory() && !folder.createDirectory().wasOk()) return false;
    const char* text = DefaultMCodeScript(n);
    if (KeysFile::Save(file, juce::String(text))) return true;
    AppServices::LogAdd(("Script file not written: " + file.getFullPathName()).toStdString(), false);
    return false;
}

bool Command::WriteDefaultMCodeScript(int n, bool force) const
{
    return WriteDefaultMCodeScript(profile, n, force);
}
