#pragma once
// The script files of the command items ("Scripts/<path>.gcode" in the
// profile) and their built-in defaults. They keep no state: the profile
// folder comes from the settings record. Message thread.
#include <juce_core/juce_core.h>

struct CommandItem;

class ItemScripts
{
public:
    /// The item's script file; a default File for null or without a profile.
    static juce::File GetScriptFile(const CommandItem* item);
    /// The file's text; empty when it is missing, a folder or unreadable.
    static juce::String ReadScriptFile(const juce::File& file);
    static juce::String GetScriptText(const CommandItem* item);
    /// See ScriptFiles::Write; a failure is logged.
    static bool WriteScriptFile(const juce::File& file, const juce::String& text, bool overwrite);
    static bool SaveScriptText(const CommandItem* item, const juce::String& text, bool overwrite);
    /// The built-in script of the item; a non-empty one is saved first (into a
    /// missing file, or always with `overwrite`). Empty for null.
    static juce::String GetDefaultScript(const CommandItem* item, bool overwrite);
    /// Finds the text a script command runs: the user's file when it holds
    /// text, otherwise the built-in default, written into the file. False with
    /// `error` set when the user's file exists but cannot be read: it is then
    /// neither run nor replaced.
    static bool FindScript(const CommandItem* item, juce::String& text, juce::String& error);
    /// With Ctrl and Alt held and the file present, hands "file:" + its path to
    /// the desktop and answers true; otherwise false.
    static bool OpenScriptFileIfRequested(const juce::File& file);
    static bool OpenItemScriptIfRequested(const CommandItem* item);
};
