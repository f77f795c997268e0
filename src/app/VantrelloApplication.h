#pragma once
// The application object: fixes the start-up and shutdown order of the whole
// program and handles command lines, its own and forwarded ones.
//
// Threads: every operation runs on the message thread.
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class InstanceLock;

class VantrelloApplication : public juce::JUCEApplication
{
public:
    VantrelloApplication();
    ~VantrelloApplication() override;

    const juce::String getApplicationName() override { return "Vantrello"; }
    const juce::String getApplicationVersion() override { return "3001.18.424.1"; }
    // The framework's own guard is one lock for the whole machine, so one
    // user's instance would stop every other user's start. The guard is
    // this user's lock beside the command pipe instead (InstanceLock).
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /// True when this process found another instance running and handed over.
    static bool WasSecondInstance();

private:
    bool initialised = false;
    std::unique_ptr<InstanceLock> instanceLock;
};
