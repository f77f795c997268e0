#pragma once
// What the interpreter reads of the main window's G-code panel: the selected
// line or simulation point, behind the system parameters _selected_gcode*.
// The panel implements it; start-up publishes it as GCodePanelViewInstance
// (InterpreterInstances.h); while that is null nothing is selected.
//
// Threads: published on the message thread; reads come from whatever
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

    /// The published view, or the "nothing selected" view.
    static const GCodePanelView& Current();
};
