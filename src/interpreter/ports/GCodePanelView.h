#pragma once
// What the interpreter reads of the main window's G-code panel: the selected
// line or simulation point, behind the system parameters _selected_gcode*.
// The panel installs itself behind this interface; while none is installed
// nothing is selected.
//
// Threads: Install runs on the message thread; reads come from whatever
// thread runs an interpreter, without a lock.

#include "core/AxisVec.h"

class GCodePanelView
{
public:
    virtual ~GCodePanelView() = default;
    /// The position of the selected line or simulation point; unset values
    /// when nothing is selected.
    virtual AxisVec GetSelectedPosition() const = 0;
    /// The selected row of the G-code list, -1 when none.
    virtual int GetSelectedRow() const = 0;

    /// The installed view, or the "nothing selected" view.
    static const GCodePanelView& Current();
    /// Installs a view (null removes it); the caller keeps ownership.
    static void Install(const GCodePanelView* view);
};
