#pragma once
// The main window's program-wide objects. As everywhere (core/CoreInstances.h):
// declared here, defined in this subsystem, set and cleared only by the
// application's start-up and shut-down sequence (src/app).
//
// Threads: set and cleared on the message thread; other threads only test
// them for null.

namespace juce { class Component; class String; class StringArray; }
class Comp_GCode;
class MainForm;
class MainWindow;
class UIStateManager;

/// The application window; null until start-up has built it.
extern MainWindow* MainWindowInstance;
/// The main form inside it; null until start-up has built the window.
extern MainForm* MainFormInstance;
/// The G-code panel (line list, simulation bar, MDI line); null until
/// start-up has built it.
extern Comp_GCode* CompGCodeInstance;
/// The one state manager of the commands' enabled and checked states and of
/// the input bindings; built with the program, its timer runs while the main
/// window exists.
extern UIStateManager UIStateManagerInstance;

/// Makes the contents of the main form's dialog windows, which live in the
/// dialogs library above the main form. Message thread.
class MainFormDialogs
{
public:
    virtual ~MainFormDialogs() = default;
    /// A new form for FormDlgEnum value `which` (0..7), owned by the caller;
    /// its component name ends the window's title. Null for other values.
    virtual juce::Component* CreateDialog(int which) = 0;
    /// A new G-code editor, owned by the caller.
    virtual juce::Component* CreateEditor() = 0;
    /// Loads the program store's text into an editor CreateEditor made.
    virtual void LoadProgram(juce::Component& editor) = 0;
    /// A new log view showing `lines`, owned by the caller.
    virtual juce::Component* CreateLog(const juce::StringArray& lines) = 0;
    /// Appends one line to a log view CreateLog made.
    virtual void AddLogLine(juce::Component& log, const juce::String& line) = 0;
    /// Empties a log view CreateLog made.
    virtual void ClearLog(juce::Component& log) = 0;
};

/// The dialog maker; null: the main form opens no dialog or editor.
extern MainFormDialogs* MainFormDialogsInstance;
