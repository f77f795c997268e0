#pragma once
// The program-wide settings record. Every subsystem reads its fields directly
// by name; the record is loaded from and saved to the profile's settings store
// (MySettingsInstance), one key per field named after the field. The fields,
// their defaults and load rules are listed in SettingsFields.def.
//
// Threads: Load, Save and Shutdown run on the message thread. Workers read
// fields without locks; Load builds the new values aside and stores each
// number field once and whole (StoreFields), so a reader sees either the old
// or the new value of a number; a text changing under a reader may show a mix
// of old and new characters, always terminated. Whoever replaces the whole
// record (settings dialog, profile reload) does so on the message thread,
// through StoreFields.
//
// Text fields hold wide characters (UTF-32 on Linux) and are always
// zero-terminated: a text longer than a field's capacity is cut.
#include "core/CoreInstances.h"
#include <juce_core/juce_core.h>
#include <cstdint>
#include <type_traits>

struct SettingsData
{
    /// 1 after the settings were loaded from another file with the request to
    /// leave the profile's own file untouched; Save then never writes it.
    int loadedFromOtherFile;
    /// The profile folder is profilesFolder (with a trailing "/") + profileName.
    wchar_t profileName[4096 + 1];
    wchar_t profilesFolder[4096 + 1];

#define VT_INT(name, ...)                   int name;
#define VT_INTS(name, count, ...)           int name[count];
#define VT_DBL(name, ...)                   double name;
#define VT_DBLS(name, count, ...)           double name[count];
#define VT_TEXT(name, capacity, maxChars)   wchar_t name[(capacity) + 1];
#define VT_COLOUR(name, dflt)               uint32_t name;
#define VT_NOKEY_INT(name)                  int name;
#define VT_DERIVED_INT(name, ...)           int name;
#define VT_DERIVED_DBL(name, ...)           double name;
#define VT_KINEMATICS(name, key)            int name;
#include "core/SettingsFields.def"

    /// Selects and prepares the profile and loads the record (start-up).
    static void InitProfile();
    /// Fills SettingsDataInstance and RecentFilesList from MySettingsInstance,
    /// applying each key's default and range (all defaults without a store).
    static void Load();
    /// Writes SettingsDataInstance, RecentFilesList and the parameters of every
    /// registered kinematics into MySettingsInstance and lets it write its file
    /// (unless loadedFromOtherFile is set). Adds the minutes run since the
    /// previous save (or the start) to `tim`. False when the file had to be
    /// written and could not be (the old file is kept).
    static bool Save();
    /// Reads the parameter values of every registered kinematics from the
    /// store into the registry: a missing or non-numeric key gives the
    /// class's own default. Without a store every entry takes its defaults.
    static void LoadKinematics();
    /// Refills the MDI history from the store; nothing without a panel.
    static void LoadMdiHistory();
    /// Puts the MDI history into the store without writing the file (the
    /// settings save writes it); nothing without a panel or a store.
    static void SaveMdiHistory();
    /// Writes the whole store to `path` (temporary file renamed into place);
    /// the store's own file is untouched. False for an empty path, without a
    /// store, or when the write failed.
    static bool SaveToFile(const wchar_t* path);
    /// Adds the keys of the settings file `path` to the store (keys present
    /// are replaced, others kept). False for an empty path, without a store,
    /// or when the file is not a readable settings file (nothing changed).
    static bool LoadFromFile(const wchar_t* path);
    /// Saves, then deletes the settings store and the translation table;
    /// what Save answered.
    static bool Shutdown();
    /// Copies every field of `from` into `to`, each number with one whole
    /// store: the way to replace the live record while workers read it.
    static void StoreFields(SettingsData& to, const SettingsData& from);

    /// One field read on a thread while another may store it (the overrides,
    /// or a settings file loaded while the simulator runs): the old or the new
    /// value, never a mix of their bytes.
    template <typename T>
    static T LoadShared(const T& field)
    {
        T v;
        __atomic_load(&field, &v, __ATOMIC_RELAXED);
        return v;
    }
    /// One field stored while other threads may read it.
    template <typename T>
    static void StoreShared(T& field, T value)
    {
        __atomic_store(&field, &value, __ATOMIC_RELAXED);
    }
};

static_assert(std::is_trivially_copyable<SettingsData>::value, "the record is copied whole");

/// Recently used file paths, in the order the command table keeps them.
extern juce::StringArray RecentFilesList;
/// Wall-clock milliseconds since 1970 at which the profile preparation started.
extern int64_t AppStartTime;
/// Ticks per second of the log window's high-resolution clock.
extern int64_t LogTickRate;
