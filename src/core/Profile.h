#pragma once
// Profile selection and preparation: which profile folder the command line
// selects, carrying an old flat layout into it, and preparing the settings
// store, the settings record and the language before any window exists.
//
// Threads: message thread, once per start (before any worker exists).
#include <juce_core/juce_core.h>

namespace Profile
{
    /// The profile argument chosen by the command-line arguments (after the
    /// program name); empty when none selects a profile. `settingsFile`, when
    /// given, receives the existing settings file that made the choice, or a
    /// null file when a switch, a missing file or nothing made it.
    juce::String SelectProfileArgument(const juce::StringArray& args, juce::File* settingsFile = nullptr);

    struct Paths
    {
        juce::String profileName;     // folder name of the profile
        juce::String profilesFolder;  // with a trailing "/"
        juce::String oldBase;         // old flat layout: base path the suffixes are appended to
        juce::File ProfileFolder() const { return juce::File(profilesFolder + profileName); }
    };

    /// The profile name, profiles folder and old-layout base for a profile
    /// argument, with `exe` the host executable.
    Paths DerivePaths(const juce::String& arg, const juce::File& exe);

    /// Moves the old flat files at `oldBase` + suffix into `folder` under their
    /// new names, deleting the stale backups. Not `firstTime` (the folder
    /// existed already), nothing is moved or deleted: each old file found is
    /// named in the log notes (TakeNotes) as not migrated. Returns the number
    /// of rows that failed (each is a start-up problem, see TakeProblems).
    int MigrateOldFiles(const juce::String& oldBase, const juce::File& folder, bool firstTime = true);

    /// The whole preparation for the host executable `exe` and `args`: selects
    /// and migrates the profile, creates the translation table and the settings
    /// store, loads the settings record and the language. A settings file that
    /// exists but does not parse is moved aside (and said so), never overwritten.
    /// A settings file named on the command line that lies outside the profile
    /// it selects is copied in when that profile has no settings file yet;
    /// otherwise it is left alone and said so.
    void Prepare(const juce::File& exe, const juce::StringArray& args);

    /// The file an unreadable settings file was moved to during the last
    /// Prepare, or a null file.
    juce::File LastSettingsBackup();

    /// The problems of the last Prepare the user must learn of (a settings
    /// file kept aside, a migration that failed, a folder that could not be
    /// made), each saying what was kept and where; the list empties. They are
    /// on standard output already; the window shows them once it is up.
    juce::StringArray TakeProblems();
    /// What the last Prepare did that only the log needs (stale temporary
    /// files removed); the list empties.
    juce::StringArray TakeNotes();
}
