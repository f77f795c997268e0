#pragma once
// A command object on the real engine with the recording controller, its
// profile in the machine's temporary folder ("Profile"). The settings record
// is put back after each test.
#include "CommandTest.h"
#include "command/settings/SettingsHandOut.h"
#include <cwchar>

class ProfileCommandTest : public CommandTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        const juce::String parent = m.dir.getFullPathName() + "/";
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, L"Profile", 4096);
        SettingsHandOut::HandOut();
        OpenController();
        stopRunOnTearDown = false;
        MakeCommand();
    }
    /// The machine's controller: the recording one unless a test needs another.
    virtual void OpenController() { m.OpenRecorder(); }
};
