#pragma once
// The fixed part of the command table: which path and parent every id has,
// and which items start ticked from the settings. Menus, key bindings, script
// file names and outside callers all address commands by these numbers and
// paths, so they never change.
//
// Threads: pure functions over their arguments; any thread.
#include "core/CommandIds.h"
#include <juce_core/juce_core.h>

class SettingsData;
class TranslationTable;

namespace CommandTable
{
    /// Number of items; ids run 0 .. Count - 1.
    constexpr int Count = CommandId::LastId + 1;

    /// Path of every id that holds no command.
    extern const char* const NotImplementedPath;

    struct Place
    {
        juce::String path;
        int parentId = 0;
    };

    /// The path and parent of `id`. Recent-file entries (6..105) take their
    /// names from `recentFiles`, language entries (120..151) from `languages`
    /// (null: no languages). Ids outside the table give the placeholder.
    Place PathOf(int id, const juce::StringArray& recentFiles, const TranslationTable* languages);

    /// The check mark an item starts with, from the settings record.
    bool InitialTick(int id, const SettingsData& settings);
}
