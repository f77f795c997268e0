#pragma once
// The keys that stop the machine (the emergency stop, Stop and Pause) act on
// their first press wherever the keyboard is: the main window, a dialog, a
// message box or prompt, an open menu, the G-code editor, a value box. Every
// other window would take the key for itself first (Escape closes a menu or
// a box, an editor keeps it), and the machine would go on moving.
//
// While the machine moves (a run, a script, a jog, or a run held by Pause)
// the key runs its command before the control that has the keyboard sees
// it. At rest each window keeps its own meaning of the key (Escape is a
// dialog's Cancel); the main window then runs the bound command as always.
// Inside a text field, Stop and Pause keys that type or edit text (Backspace
// is Pause by default) stay the field's; the emergency-stop key never does.
//
// The listener is put in front of the keys of every component that takes the
// keyboard (through the desktop's focus changes), and onto every message box,
// dialog window and menu window when it is made, since those receive the
// keys while they are modal.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

class StopKeys final : public juce::KeyListener, private juce::FocusChangeListener
{
public:
    /// The command (emergency stop, Stop or Pause) bound to `key`, also with
    /// more modifiers held than its binding names (Escape with the Ctrl of a
    /// held jog key); 0 when the key stops nothing or another command is
    /// bound to exactly this combination.
    static int CommandOf(const juce::KeyPress& key);
    /// Whether a program, a script or a jog moves the machine, or a run is held.
    static bool MachineMoves();
    /// Runs the stop command bound to `key` when the machine moves; true when
    /// the key was taken for it. An emergency stop also closes the open menus
    /// and presses the Cancel of the dialog that had the key.
    static bool Act(const juce::KeyPress& key, juce::Component* target);
    /// Whether `c` is (inside) a toolbar button of a stop command: a modal
    /// window lets those take clicks.
    static bool IsStopButton(const juce::Component* c);

    /// Puts the listener in front of `c`'s own key handling.
    static void Attach(juce::Component& c);
    /// Follows the keyboard focus from now on (the main window's start-up).
    static void Install();
    static void Uninstall();

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    void globalFocusChanged(juce::Component* focused) override;
    static StopKeys& Instance();
    bool installed = false;
};
