#pragma once
// The application window. This start-up version builds the objects that exist
// so far (kinematics registry hooks, the current kinematics, the controller
// state, the motion engine, the command object, the main form), opens the
// controller the settings name and shows an empty main form titled with the
// product name; the full start-up sequence replaces it as the subsystems land.
//
// Threads: constructed, used and deleted on the message thread; IsReady is read
// from any thread.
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

    /// The one main window, or null.
    static MainWindow* GetInstance();

private:
    void StartMachine();
    void StopMachine();

    std::unique_ptr<Command> command;
    std::atomic<bool> ready { false };
};
