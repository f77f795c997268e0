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
    /// The program's clearance height before the selected point: the higher
    /// end (Z, as the selected position gives it) of its last rapid move
    /// before the point; NaN when it has made none or nothing is selected.
    virtual double GetSelectedClearance() const { return AxisVec::Nan(); }
    /// The feed (mm/min) at which the program goes down into the work by the
    /// selected point: its last plunge up to there, else the feed in force
    /// there; NaN when neither is known or nothing is selected.
    virtual double GetSelectedPlungeFeed() const { return AxisVec::Nan(); }
    /// The tool the program has in the spindle at the selected point and the
    /// tool length (mm) in force there, with which the point's Z was
    /// placed; false when not known or nothing is selected.
    virtual bool GetSelectedTool(int& tool, double& length) const
    {
        (void)tool;
        (void)length;
        return false;
    }

    /// The published view, or the "nothing selected" view.
    static const GCodePanelView& Current();
};
