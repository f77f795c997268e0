#pragma once
// A command object on the real engine with the recording controller, its
// profile in the machine's temporary folder ("Profile"). The settings record
// is put back after each test.
#include "../motion/EngineTestMachine.h"
#include "command/Command.h"
#include "command/CommandInstances.h"
#include "core/SettingsData.h"
#include <cwchar>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

class ProfileCommandTest : public ::testing::Test
{
protected:
    SavedSettings saved;
    EngineTestMachine m;
    std::unique_ptr<Command> command;

    void SetUp() override
    {
        ASSERT_TRUE(m.started);
        const juce::String parent = m.dir.getFullPathName() + "/";
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, L"Profile", 4096);
        m.OpenRecorder();
        command = std::make_unique<Command>(Command::KeyMap {});
        CommandInstance = command.get();
    }
    void TearDown() override
    {
        EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        Pump(50);
        CommandInstance = nullptr;
        command.reset();
    }
    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
};
