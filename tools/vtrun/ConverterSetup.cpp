/*
 * Brings up the machine side and the global settings record for a converter command, and ties
 * their lifetime to one object. Start installs the log sink, starts the machine, lays the
 * overrides over a settings store, loads the record from it, and only then hands the settings out
 * and prepares the interpreter. The destructor takes the machine down again, so the object must
 * outlive the work that relies on it. WriteOutput needs none of this state.
 */
#include "ConverterSetup.h"
#include "core/FileUtil.h"
#include "command/settings/SettingsHandOut.h"
#include "app/startup/MachineStartup.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include <cstdio>
#include <cwchar>
#include <memory>

namespace vtrun
{
namespace
{
/// Log lines to standard error: standard output carries the generated program.
struct StderrLog final : LogSink
{
    void AddLogLine(const std::string& text, bool) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowStatusText(const std::string&) override {}
};
StderrLog stderrLog;
}

ConverterSetup::~ConverterSetup()
{
    // `started` is set right after the machine starts, so a Start that fails later is still
    // undone, while an object never started stops nothing.
    if (!started) return;
    MachineStartup::Stop();
    // Cleared after Stop, so lines logged while stopping still have a sink.
    LogSinkInstance = nullptr;
}

bool ConverterSetup::Start(const char* command, const char* profile, const std::vector<std::string>& overrides)
{
    LogSinkInstance = &stderrLog;
    MachineStartup::Start();
    started = true;
    const juce::File folder = profile != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(profile)
                                                 : juce::File();
    // Without a profile the store points at a file that is never written.
    const juce::File file = profile != nullptr ? folder.getChildFile("Settings.settings")
                                               : juce::File::getSpecialLocation(juce::File::tempDirectory)
                                                     .getChildFile("vtrun-no-profile").getChildFile("Settings.settings");
    auto store = std::make_unique<MySettings>(file, "Settings");
    if (!store->loadedOk)
    {
        std::fprintf(stderr, "vtrun %s: %s: the settings file cannot be read: %s\n", command, profile,
                     store->readError.toRawUTF8());
        return false;
    }
    // The overrides are for this run only: never written into the file.
    store->saveDelay = -1;
    store->doNotSave = true;
    for (const std::string& o : overrides)
    {
        // The first '=' splits, so "A=B=C" sets A to "B=C". An empty value is accepted, an empty
        // key is not.
        const size_t eq = o.find('=');
        if (eq == std::string::npos || eq == 0)
        {
            std::fprintf(stderr, "vtrun %s: option '%s' is not KEY=VALUE\n", command, o.c_str());
            return false;
        }
        store->setValue(juce::String::fromUTF8(o.substr(0, eq).c_str()), juce::String::fromUTF8(o.substr(eq + 1).c_str()));
    }
    // The global points at the store just for the duration of Load. The store dies when Start
    // returns, so leaving the pointer set would let it dangle.
    MySettingsInstance = store.get();
    SettingsData::Load();
    MySettingsInstance = nullptr;
    if (profile != nullptr)
    {
        // The record keeps the folder in two parts, the first ending in a slash: "/cfg/Mill"
        // becomes "/cfg/" and "Mill".
        const juce::String parent = folder.getParentDirectory().getFullPathName() + "/";
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, folder.getFileName().toWideCharPointer(), 4096);
    }
    // Comes after the profile names are filled in, so the record is complete when it is handed
    // out.
    SettingsHandOut::HandOut();
    MachineStartup::PrepareInterpreter(folder);
    return true;
}

bool WriteOutput(const char* path, const std::string& text)
{
    if (path == nullptr)
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path));
    // Replaced only by a whole new file: an output cut short fails the command.
    return FileUtil::ReplaceFileContent(target.getFullPathName().toStdString(), text.data(), text.size());
}
}
