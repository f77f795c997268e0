/*
 * Brings the machine side up without a window and takes it down again. Start runs MachineStartup,
 * fills the global settings record, then starts motion and prepares the interpreter; Open
 * afterwards hands a controller to the shared ControllerStateInstance. LoadProfileSettings goes
 * only as far as the settings.
 */
#include "HeadlessMachine.h"
#include <cstdio>
#include <cwchar>
#include <string>
#include "app/startup/MachineStartup.h"
#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"

namespace vtrun
{
juce::File ProfileFolder(const char* profile)
{
    return profile != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(profile) : juce::File();
}

bool LoadSettings(const char* profile, std::unique_ptr<MySettings>& store, const char* who)
{
    const juce::File folder = ProfileFolder(profile);
    if (profile != nullptr)
    {
        store = std::make_unique<MySettings>(folder.getChildFile("Settings.settings"), "Settings");
        if (!store->loadedOk)
        {
            std::fprintf(stderr, "%s: %s: the settings file cannot be read: %s\n", who, profile,
                         store->readError.toRawUTF8());
            return false;
        }
        store->saveDelay = -1;
        MySettingsInstance = store.get();
    }
    SettingsData::Load();
    // The global points at the store only while Load runs. LoadProfileSettings destroys its store
    // on return, so a pointer left here would dangle.
    MySettingsInstance = nullptr;
    if (profile != nullptr)
    {
        // The profile's "Logs" folder is where log and probe files of comment
        // commands may go, as in the application.
        const juce::String parent = folder.getParentDirectory().getFullPathName() + "/";
        // The path is split in two: /home/u/mill gives profilesFolder "/home/u/" and profileName
        // "mill".
        const juce::String name = folder.getFileName();
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, name.toWideCharPointer(), 4096);
    }
    SettingsHandOut::HandOut();
    return true;
}

bool LoadProfileSettings(const char* command, const char* profile)
{
    MachineStartup::Start();
    std::unique_ptr<MySettings> store;
    const std::string who = std::string("vtrun ") + command;
    return LoadSettings(profile, store, who.c_str());
}

bool HeadlessMachine::Start(const char* profile, const char* who)
{
    MachineStartup::Start();
    // Set before the settings load, which can fail: Stop, at the latest from the destructor, then
    // still undoes MachineStartup::Start.
    started = true;
    // The settings come before everything below: each of them reads them.
    if (!LoadSettings(profile, store, who))
        return false;
    MachineStartup::StartMotion();
    MachineStartup::PrepareInterpreter(ProfileFolder(profile));
    return true;
}

bool HeadlessMachine::Open(std::unique_ptr<ControllerBase> controller)
{
    ControllerStateInstance->OpenWith(std::move(controller));
    if (!ControllerStateInstance->IsConnected())
    {
        // An empty reason gets a general text, so the error line is never blank.
        const std::string why = ControllerStateInstance->GetOpenError();
        std::printf("error: %s\n", why.empty() ? "Controller disconnected!" : why.c_str());
        return false;
    }
    return true;
}

void HeadlessMachine::Stop()
{
    if (!started)
        return;
    // Cleared first, so the destructor's call after an explicit Stop does nothing.
    started = false;
    MachineStartup::Stop();
}
}
