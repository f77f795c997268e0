#pragma once
// The application's only top-level window: it hosts the main form, carries
// the menu bar with the five menus built from the command table inside its
// own title bar, turns key presses into commands, polls held keys for
// keyboard jogging and keeps its size, position and full-screen state in the
// settings record. The application's start-up sequence (src/app) builds it
// first and hands it the main form once the objects below it exist.
//
// Threads: constructed, used and deleted on the message thread; IsReady is
// read from any thread.
#include "gui/GuiInstances.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>

class MainForm;
class MyLookAndFeel;

class MainWindow : public juce::DocumentWindow, public juce::MenuBarModel, public juce::KeyListener
{
public:
    /// The window on the desktop, not yet visible nor ready: title, icon,
    /// look, border, limits and bounds from the settings.
    MainWindow();
    ~MainWindow() override;

    /// Takes the main form as content (not owned) and shows it.
    void SetMainForm(MainForm* form);
    /// The end of start-up: visible (unless started hidden), menu bar shown,
    /// ready, full screen as saved.
    void FinishStartup(bool hidden);
    /// The start of shut-down: saves the window state while it is shown and
    /// lets go of the content.
    void BeginShutdown();

    bool IsReady() const { return ready.load(); }
    /// Whether a main window is between the end of its start-up and the start
    /// of its shut-down; safe from any thread, since it reads no window (the
    /// exported queries are called from the host's threads while the window
    /// may be made or deleted).
    static bool AnyReady() { return anyReady.load(); }
    juce::Rectangle<int> GetMenuBarBounds() const { return menuBar.getBounds(); }
    void RefreshMenuBar();
    /// Icon, title-bar height and title again from the settings.
    void ApplyLook();
    /// Repaints the title bar when what it shows of the loaded program
    /// changed (another file, a text typed, a text saved). Message thread.
    void RefreshProgramTitle();
    /// Runs a command as the menu or a key does; true when it had a handler.
    /// With the command history setting on, a command that ran is recorded
    /// in the MDI history as "//" and its display text, so it can run again.
    bool RunCommand(int id, int state = 0);
    /// Keyboard jog from the keys held now; `step` is set when a step key is
    /// held. Keys the engine would not jog for (a hold, a run) get the reason
    /// in the status line and the log, once per press.
    void PollKeyboardJog(bool& step);

    // juce::DocumentWindow
    void closeButtonPressed() override;
    void resized() override;
    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int id, int topLevelMenuIndex) override;
    void menuBarActivated(bool active) override { menuBarActive = active; }
    // juce::KeyListener
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;

    /// The 64-bit key value of a key press: modifier flags high, key code low.
    static int64_t KeyValue(const juce::KeyPress& key);

private:
    juce::PopupMenu BuildMenu(int index);
    void RecordInHistory(int id);
    void SaveWindowState();
    /// The jog bits of the jog keys held now (with exactly their modifiers).
    static int32_t HeldJogBits(bool& step);
    /// Lets the engine go of a released key's step hold and stop latch once
    /// the keys are still up a moment later.
    void ConfirmJogKeysReleased();
    /// Takes the keys' refusal off the status line once the keys are let go.
    void ForgetStaleJogRefusal();
    static constexpr int jogReleaseConfirmMs = 100;

    std::atomic<bool> ready { false };
    static std::atomic<bool> anyReady;
    std::unique_ptr<MyLookAndFeel> lookAndFeel;
    juce::MenuBarComponent menuBar;
    std::unique_ptr<juce::ResizableBorderComponent> border;
    MainForm* mainForm = nullptr;
    bool menuBarActive = false;
    juce::String shownProgramTitle;
    // The jog keys whose refusal the status line told last: a key held down
    // repeats, and the reason is said once per press.
    int32_t refusedJogBits = 0;
    // That refusal, untranslated; empty once the keys are let go.
    juce::String shownJogRefusal;
    // Every jog key was let go, and stayed up, since the keys last asked for
    // a jog: a press now was held through no stop or pause.
    bool jogKeysUp = true;
};
