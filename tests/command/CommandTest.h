#pragma once
// The command tests' fixture: a command object on the real engine, built
// without key bindings, and the settings record put back after each test.
// A test's own fixture derives from it, prepares the engine, the controller
// or the settings, then calls MakeCommand.
#include "../motion/EngineTestMachine.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <memory>

class CommandTest : public ::testing::Test
{
protected:
    SavedSettings saved;
    EngineTestMachine m;
    std::unique_ptr<Command> command;

    /// Builds the command object; with `global` it is also the program-wide one.
    void MakeCommand(bool global = true)
    {
        command = std::make_unique<Command>(Command::KeyMap {});
        if (global) CommandInstance = command.get();
    }
    /// Stops a run still going (it would post to a command object that is
    /// gone), lets the posted work run, then drops the command object.
    void TearDown() override
    {
        if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
        {
            if (stopRunOnTearDown) MotionEngineInstance->SetCtrlStopHardBegin();
            EngineTestMachine::WaitFor([] { return MotionEngineInstance->GetState() == 0; });
        }
        Pump(50);
        if (CommandInstance == command.get()) CommandInstance = nullptr;
        command.reset();
    }
    /// False: a run still going at the end is waited for, not stopped.
    bool stopRunOnTearDown = true;
    static void Pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
};
