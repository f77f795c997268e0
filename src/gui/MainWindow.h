#pragma once
// The application window. This start-up version builds the objects of the
// user-interface side that exist so far (the command object and the main
// form) and shows an empty main form titled with the product name; the
// application's start-up (src/app) publishes them and builds the rest.
//
// Threads: constructed, used and deleted on the message thread; IsReady is read
// from any thread.
#include "gui/GuiInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

class Command;
class MainForm;

class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    /// True once the constructor has finished.
    bool IsReady() const { return ready.load(); }

    void closeButtonPressed() override;

    /// What the window owns, for start-up to publish.
    Command& GetCommand() { return *command; }
    MainForm& GetMainForm() { return *mainForm; }

private:
    std::unique_ptr<Command> command;
    MainForm* mainForm = nullptr;   // the window's content component; the window owns it
    std::atomic<bool> ready { false };
};
