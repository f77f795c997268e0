#pragma once
// The program-wide objects of the 3D view, and the one thing it reaches above
// itself. Set and cleared only by the start-up and shut-down sequence;
// readers check for null.
//
// Threads: message thread.

class Comp_OpenGL;

/// The main window's 3D view; null while there is none.
extern Comp_OpenGL* Comp_OpenGLInstance;

/// The G-code line list as the 3D view sees it: a double-click on the path
/// selects the line that drew it.
class LineListSelection
{
public:
    virtual ~LineListSelection() = default;
    /// Selects row `row` (0-based program line) and moves the simulated tool
    /// there, as a click on the row does. Message thread.
    virtual void SelectRow(int row) = 0;
};

/// The line list; null: a double-click in the view selects nothing.
extern LineListSelection* LineListSelectionInstance;
