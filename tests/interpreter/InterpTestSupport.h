#pragma once
// Shared by the interpreter tests: a heap interpreter ready to read lines, and
// temporary files that clean up after themselves.

#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "core/SettingsData.h"
#include "interpreter/state/InterpSettings.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <string>

namespace InterpTest
{
/// Hands the settings record's values to the interpreter, as the application
/// does after a change: a test that changes a setting calls this before the
/// interpreter reads it.
inline void HandInSettings()
{
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
}

/// Loads the settings record's defaults once per test process. Anything that
/// changes a setting for one test calls this first, so that the later load of
/// a run fixture cannot overwrite the change.
inline void LoadSettingsDefaults()
{
    static const bool loaded = (SettingsData::Load(), true);
    (void)loaded;
    HandInSettings();
}

inline std::unique_ptr<Interpreter::InterpCls> MakeInterp()
{
    InitCodeTables();
    HandInSettings();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(nullptr, nullptr, nullptr);
    interp->state.readingState = 1;
    return interp;
}

/// The error message of the last failure, empty when none.
inline std::string Message(const Interpreter::InterpCls& interp)
{
    return interp.error.message;
}

/// A file in a fresh temporary folder, deleted with the folder.
struct TempDir
{
    juce::TemporaryFile folder;
    TempDir() { folder.getFile().createDirectory(); }
    ~TempDir() { folder.getFile().deleteRecursively(); }
    juce::File File(const char* name) const { return folder.getFile().getChildFile(name); }
    static std::wstring Wide(const juce::File& f)
    {
        const juce::String p = f.getFullPathName();
        return std::wstring(reinterpret_cast<const wchar_t*>(p.toUTF32().getAddress()));
    }
};
}
