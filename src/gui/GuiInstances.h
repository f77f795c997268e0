#pragma once
// The main window's program-wide objects. As everywhere (core/CoreInstances.h):
// declared here, defined in this subsystem, set and cleared only by the
// application's start-up and shut-down sequence (src/app).
//
// Threads: set and cleared on the message thread; other threads only test
// them for null.

class Comp_GCode;
class MainForm;
class MainWindow;

/// The application window; null until start-up has built it.
extern MainWindow* MainWindowInstance;
/// The main form inside it; null until start-up has built the window.
extern MainForm* MainFormInstance;
/// The G-code panel (line list, simulation bar, MDI line); null until
/// start-up has built it.
extern Comp_GCode* CompGCodeInstance;
