/*
 * Fills the global settings record for a command. Start-up runs first, then a temporary store is
 * lent to SettingsData::Load through MySettingsInstance, and last the profile's location is
 * written into the record.
 */
#include "ProfileSettings.h"
#include "app/startup/MachineStartup.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include <cstdio>
#include <cwchar>
#include <memory>

namespace vtrun
{
bool LoadProfileSettings(const char* command, const char* profile)
{
    // The record names its kinematics from the registry that start-up publishes.
    MachineStartup::Start();
    std::unique_ptr<MySettings> store;
    const juce::File folder = profile != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(profile)
                                                 : juce::File();
    if (profile != nullptr)
    {
        store = std::make_unique<MySettings>(folder.getChildFile("Settings.settings"), "Settings");
        if (!store->loadedOk)
        {
            std::fprintf(stderr, "vtrun %s: %s: the settings file cannot be read\n", command, profile);
            return false;
        }
        store->saveDelay = -1;
        MySettingsInstance = store.get();
    }
    SettingsData::Load();
    // The store is destroyed when this function returns, so the global pointer is cleared first
    // and cannot dangle.
    MySettingsInstance = nullptr;
    if (profile != nullptr)
    {
        // Written after the load, so these values replace whatever it left there: /home/mill/P1
        // gives "/home/mill/" and "P1".
        const juce::String parent = folder.getParentDirectory().getFullPathName() + "/";
        const juce::String name = folder.getFileName();
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, name.toWideCharPointer(), 4096);
    }
    return true;
}
}
